// A record's text fields, and the encoding and decoding of MenuRecord to and from its 464 bytes.
#include "formats/menu_record.h"

#include <algorithm>
#include <cstring>

#include "formats/little_endian.h"

namespace menu {
namespace {

// The length byte, then all N characters: the text and the zeros after it, in one fixed copy.
template <std::size_t N>
void put_string(std::uint8_t* p, const BoundedString<N>& s) {
  p[0] = static_cast<std::uint8_t>(s.size());
  std::memcpy(p + 1, s.storage().data(), N);
}

template <std::size_t N>
void get_string(const std::uint8_t* p, BoundedString<N>& s) {
  const std::size_t size = std::min<std::size_t>(p[0], N);
  s.assign({reinterpret_cast<const char*>(p + 1), size});
}

}  // namespace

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

// Every byte is stored field by field, string tails included: nothing is cleared first.
void encode(const MenuRecord& r, std::uint8_t* bytes) {
  bytes[offset::function] = r.function;
  put_le16(bytes + offset::SEC, r.SEC);
  put_le16(bytes + offset::MSC, r.MSC);
  std::memcpy(bytes + offset::NF, r.NF.data(), r.NF.size());
  std::memcpy(bytes + offset::FL, r.FL.data(), r.FL.size());
  put_le16(bytes + offset::TLF, r.TLF);
  put_le16(bytes + offset::TUS, r.TUS);
  bytes[offset::AGE] = r.AGE;
  bytes[offset::TER] = r.TER;
  put_le32(bytes + offset::SPE, r.SPE);
  put_le32(bytes + offset::MSP, r.MSP);
  put_le32(bytes + offset::CRE, r.CRE);
  put_le32(bytes + offset::COS, r.COS);
  put_le32(bytes + offset::MNC, r.MNC);
  std::memcpy(bytes + offset::N, r.N.data(), r.N.size());
  std::memcpy(bytes + offset::G, r.G.data(), r.G.size());
  put_le16s(bytes + offset::ST, r.ST);
  put_le16s(bytes + offset::ET, r.ET);
  put_string(bytes + offset::text, r.text);
  put_string(bytes + offset::HOT, r.HOT);
  put_string(bytes + offset::MIS, r.MIS);
  bytes[offset::FGC] = r.FGC;
  bytes[offset::BGC] = r.BGC;
  std::memcpy(bytes + offset::reserved, r.reserved.data(), r.reserved.size());
}

void decode(const std::uint8_t* bytes, MenuRecord& r) {
  r.function = bytes[offset::function];
  r.SEC = get_le16(bytes + offset::SEC);
  r.MSC = get_le16(bytes + offset::MSC);
  std::memcpy(r.NF.data(), bytes + offset::NF, r.NF.size());
  std::memcpy(r.FL.data(), bytes + offset::FL, r.FL.size());
  r.TLF = get_le16(bytes + offset::TLF);
  r.TUS = get_le16(bytes + offset::TUS);
  r.AGE = bytes[offset::AGE];
  r.TER = bytes[offset::TER];
  r.SPE = get_le32(bytes + offset::SPE);
  r.MSP = get_le32(bytes + offset::MSP);
  r.CRE = get_le32(bytes + offset::CRE);
  r.COS = get_le32(bytes + offset::COS);
  r.MNC = get_le32(bytes + offset::MNC);
  std::memcpy(r.N.data(), bytes + offset::N, r.N.size());
  std::memcpy(r.G.data(), bytes + offset::G, r.G.size());
  get_le16s(bytes + offset::ST, r.ST);
  get_le16s(bytes + offset::ET, r.ET);
  get_string(bytes + offset::text, r.text);
  get_string(bytes + offset::HOT, r.HOT);
  get_string(bytes + offset::MIS, r.MIS);
  r.FGC = bytes[offset::FGC];
  r.BGC = bytes[offset::BGC];
  std::memcpy(r.reserved.data(), bytes + offset::reserved, r.reserved.size());
}

}  // namespace menu
