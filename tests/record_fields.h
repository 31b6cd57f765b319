// MenuRecord, a menu file's record with its fields by name, and its encoding to and decoding
// from the 464 bytes, written from the offsets the programs use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/bounded_string.h"
#include "formats/little_endian.h"
#include "formats/menu_record.h"

namespace menu {

// MenuRecord: a record decoded, field by field, for the tests and fuzz targets to make records
// and compare them by name; the programs work on the record's bytes. A field it does not name
// lies in `reserved`, so a record decodes and encodes back to its bytes whatever the option
// table holds.
// Default member initialisers are the reset defaults: `MenuRecord record;` is a reset record.
// Arrays are 0-based here; the 1-based index of the text forms (/ET1=) lives at the text boundary.
struct MenuRecord {
  std::uint8_t function = 0;
  std::uint16_t SEC = 0;
  std::uint16_t MSC = 0;
  std::array<std::uint8_t, 4> NF{};
  std::array<std::uint8_t, 4> FL{};
  std::uint16_t TLF = 0;
  std::uint16_t TUS = 0;
  std::uint8_t AGE = 0;
  std::uint8_t TER = 0;
  std::int32_t SPE = 0;
  std::int32_t MSP = 0;
  std::int32_t CRE = 0;
  std::int32_t COS = 0;
  std::int32_t MNC = 0;
  std::array<std::uint8_t, 32> N = filled<std::uint8_t, 32>(kDefaultIndexValue);
  std::array<std::uint8_t, 32> G = filled<std::uint8_t, 32>(kDefaultIndexValue);
  std::array<std::uint16_t, 7> ST{};
  std::array<std::uint16_t, 7> ET = filled<std::uint16_t, 7>(kDefaultEndTime);
  BoundedString<kTextCapacity> text;
  BoundedString<kHotCapacity> HOT;
  BoundedString<kTextCapacity> MIS;
  std::uint8_t FGC = kDefaultForeground;
  std::uint8_t BGC = 0;
  std::array<std::uint8_t, 50> reserved{};

  friend bool operator==(const MenuRecord&, const MenuRecord&) = default;

 private:
  template <typename T, std::size_t n>
  static constexpr std::array<T, n> filled(T value) {
    std::array<T, n> a{};
    a.fill(value);
    return a;
  }
};

// Bytes past a string's length are 0; the reserved bytes are written as the record holds them.
inline void encode(const MenuRecord& record, std::uint8_t* bytes);

// A length byte above the field's capacity is taken as the capacity: nothing is read from
// beyond the field, and so nothing from beyond the record. Every field of `record` is
// overwritten, so one record can take each record of a file in turn.
inline void decode(const std::uint8_t* bytes, MenuRecord& record);
inline MenuRecord decode(const std::uint8_t* bytes) {
  MenuRecord record;
  decode(bytes, record);
  return record;
}

namespace record_fields {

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

}  // namespace record_fields

// Every byte is stored field by field, string tails included: nothing is cleared first.
inline void encode(const MenuRecord& r, std::uint8_t* bytes) {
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
  record_fields::put_string(bytes + offset::text, r.text);
  record_fields::put_string(bytes + offset::HOT, r.HOT);
  record_fields::put_string(bytes + offset::MIS, r.MIS);
  bytes[offset::FGC] = r.FGC;
  bytes[offset::BGC] = r.BGC;
  std::memcpy(bytes + offset::reserved, r.reserved.data(), r.reserved.size());
}

inline void decode(const std::uint8_t* bytes, MenuRecord& r) {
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
  record_fields::get_string(bytes + offset::text, r.text);
  record_fields::get_string(bytes + offset::HOT, r.HOT);
  record_fields::get_string(bytes + offset::MIS, r.MIS);
  r.FGC = bytes[offset::FGC];
  r.BGC = bytes[offset::BGC];
  std::memcpy(r.reserved.data(), bytes + offset::reserved, r.reserved.size());
}

}  // namespace menu
