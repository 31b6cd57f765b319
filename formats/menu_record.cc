// A record's text fields.
#include "formats/menu_record.h"

#include <algorithm>
#include <cstring>

namespace menu {

void store_text(std::uint8_t* field, std::size_t capacity, std::string_view text) {
  const std::size_t before = std::min<std::size_t>(field[0], capacity);
  const std::size_t size = std::min(text.size(), capacity);
  field[0] = static_cast<std::uint8_t>(size);
  if (size != 0) {  // an empty view may hold no pointer at all
    std::memcpy(field + 1, text.data(), size);
  }
  if (before > size) {
    std::memset(field + 1 + size, 0, before - size);
  }
}

}  // namespace menu
