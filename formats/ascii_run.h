// The length of a run of ASCII characters at the front of a Unicode file's bytes, the part of
// its text that decodes to itself: UTF-8's bytes below 128, or UTF-16's units below 128, up to
// the first other one or a Ctrl-Z (which ends the file). Eight bytes at a time, beside the
// unit-at-a-time form that a unit test and a fuzz target hold it to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace menu::ascii_run {

// How the bytes are units: one byte each, or two with the low byte first or second.
enum class Units : std::uint8_t { kUtf8, kUtf16LE, kUtf16BE };

namespace reference {

// One unit at a time.
inline std::size_t length(const std::uint8_t* bytes, std::size_t units, Units kind) {
  std::size_t count = 0;
  for (; count < units; ++count) {
    unsigned value = bytes[count];
    if (kind != Units::kUtf8) {
      const unsigned first = bytes[2 * count];
      const unsigned second = bytes[2 * count + 1];
      value = kind == Units::kUtf16LE ? first | second << 8 : first << 8 | second;
    }
    if (value >= 0x80 || value == 0x1A) {
      break;
    }
  }
  return count;
}

}  // namespace reference

// Eight bytes as a word, as they lie in memory.
inline std::uint64_t load(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}
// The word whose bytes in memory are `even`, `odd`, `even`, ...: a mask that tests those places
// of a loaded word whatever the machine's byte order.
inline std::uint64_t alternating(std::uint8_t even, std::uint8_t odd) {
  const std::uint8_t bytes[8] = {even, odd, even, odd, even, odd, even, odd};
  return load(bytes);
}

// True when a byte of `word` is 00.
constexpr bool has_zero_byte(std::uint64_t word) {
  return ((word - 0x0101010101010101U) & ~word & 0x8080808080808080U) != 0;
}

// The run's length in units, eight bytes at a time while all of them are in the run, then a
// unit at a time. In a word of the run every byte under the `high` mask is 0 (a UTF-16
// unit's high byte, a UTF-8 byte's top bit); XORed with `ctrl_z`, no low byte is 0 (a low
// byte of 1A), while a high byte is FF (its 00 XOR FF) and cannot look like one.
inline std::size_t length(const std::uint8_t* bytes, std::size_t units, Units kind) {
  std::uint64_t high = alternating(0x80, 0x80);
  std::uint64_t ctrl_z = alternating(0x1A, 0x1A);
  std::size_t width = 1;
  if (kind == Units::kUtf16LE) {
    high = alternating(0x80, 0xFF);
    ctrl_z = alternating(0x1A, 0xFF);
    width = 2;
  } else if (kind == Units::kUtf16BE) {
    high = alternating(0xFF, 0x80);
    ctrl_z = alternating(0xFF, 0x1A);
    width = 2;
  }
  const std::size_t per_word = 8 / width;
  std::size_t count = 0;
  for (; count + per_word <= units; count += per_word) {
    const std::uint64_t word = load(bytes + count * width);
    if ((word & high) != 0 || has_zero_byte(word ^ ctrl_z)) {
      break;
    }
  }
  return count + reference::length(bytes + count * width, units - count, kind);
}

}  // namespace menu::ascii_run
