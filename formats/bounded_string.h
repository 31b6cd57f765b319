// BoundedString: a text of fixed capacity; storing a longer text keeps its first characters.
// The characters past the text are kept at zero, as a record's string fields hold them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace menu {

template <std::size_t N>
class BoundedString {
 public:
  constexpr BoundedString() = default;
  explicit constexpr BoundedString(std::string_view s) { assign(s); }

  constexpr void assign(std::string_view s) {
    const std::size_t before = size_;
    size_ = std::min(s.size(), N);
    std::copy_n(s.data(), size_, chars_.data());
    clear_from(before);
  }
  constexpr void clear() {
    const std::size_t before = size_;
    size_ = 0;
    clear_from(before);
  }
  // Lets `fill(chars, capacity)` store the text in place and return how many it stored; it
  // writes no character past those.
  template <typename Fill>
  constexpr void fill_with(Fill fill) {
    const std::size_t before = size_;
    size_ = std::min(fill(chars_.data(), N), N);
    clear_from(before);
  }

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), size_}; }
  // All N characters: the text, then zeros. A field of fixed width copies them at once.
  constexpr const std::array<char, N>& storage() const { return chars_; }
  constexpr char operator[](std::size_t i) const { return chars_[i]; }

  friend constexpr bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.view() == b.view();
  }

 private:
  // The characters that held the old text past the new one become zeros again.
  constexpr void clear_from(std::size_t before) {
    if (before > size_) {
      std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(size_),
                chars_.begin() + static_cast<std::ptrdiff_t>(before), '\0');
    }
  }

  std::array<char, N> chars_{};  // past size_, always zeros
  std::size_t size_ = 0;
};

}  // namespace menu
