// The eight-bytes-at-a-time length of an ASCII run gives what its unit-at-a-time reference
// gives.
#include "formats/ascii_run.h"

#include <cstdint>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace menu::ascii_run {
namespace {

constexpr Units kKinds[] = {Units::kUtf8, Units::kUtf16LE, Units::kUtf16BE};

std::size_t width(Units kind) { return kind == Units::kUtf8 ? 1 : 2; }

// `units` units of "a" in the file's form, with `stop` (a unit's value) at `at`.
std::vector<std::uint8_t> run_with(Units kind, std::size_t units, std::size_t at, unsigned stop) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned value = i == at ? stop : 'a';
    if (kind == Units::kUtf8) {
      bytes.push_back(static_cast<std::uint8_t>(value));
    } else if (kind == Units::kUtf16LE) {
      bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    } else {
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
      bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
  }
  return bytes;
}

// Each unit that ends a run, at every place of two words and the units after them: bytes
// above 127, Ctrl-Z, and for UTF-16 the units whose high byte is not 00 (1A, 7F, 80 and FF
// among them, beside low bytes below 128 and above).
TEST(AsciiRun, EndsAtEveryStopInEveryPlace) {
  for (const Units kind : kKinds) {
    const std::vector<unsigned> stops =
        kind == Units::kUtf8 ? std::vector<unsigned>{0x1A, 0x80, 0xC3, 0xFF}
                             : std::vector<unsigned>{0x1A,   0x80,   0xFF,  0x100,  0x1A00, 0x7F00,
                                                     0x8000, 0x8061, 0x161, 0xFFFE, 0x2591};
    for (const unsigned stop : stops) {
      for (std::size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << static_cast<int>(kind) << ", stop " << stop << " at " << at);
        const std::vector<std::uint8_t> bytes = run_with(kind, 20, at, stop);
        EXPECT_EQ(reference::length(bytes.data(), 20, kind), at);
        EXPECT_EQ(length(bytes.data(), 20, kind), at);
      }
    }
    // No stop: the run is every unit, at every count up to three words.
    for (std::size_t units = 0; units <= 24; ++units) {
      const std::vector<std::uint8_t> bytes = run_with(kind, units, units, 0);
      EXPECT_EQ(length(bytes.data(), units, kind), units);
    }
  }
}

// The characters that stay in the run: every one below 128 but Ctrl-Z, 00 and 7F included.
TEST(AsciiRun, TakesEveryCharacterBelow128ButCtrlZ) {
  for (const Units kind : kKinds) {
    std::vector<std::uint8_t> bytes;
    std::size_t units = 0;
    for (unsigned c = 0; c < 0x80; ++c) {
      if (c != 0x1A) {
        const std::vector<std::uint8_t> one = run_with(kind, 1, 0, c);
        bytes.insert(bytes.end(), one.begin(), one.end());
        ++units;
      }
    }
    EXPECT_EQ(length(bytes.data(), units, kind), units);
    EXPECT_EQ(bytes.size(), units * width(kind));
  }
}

// Random bytes, mostly ASCII, at every offset.
TEST(AsciiRun, AgreesWithTheReferenceOnRandomBytes) {
  std::mt19937 random(30);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> bytes(64);
    for (std::uint8_t& b : bytes) {
      const unsigned r = random() % 64;
      b = static_cast<std::uint8_t>(r == 0   ? 0x1A
                                    : r == 1 ? 0x80 | random()
                                    : r < 20 ? 0
                                             : 'a' + r % 26);
    }
    for (const Units kind : kKinds) {
      for (std::size_t at = 0; at < 16; ++at) {
        const std::size_t units = (bytes.size() - at) / width(kind);
        ASSERT_EQ(length(bytes.data() + at, units, kind),
                  reference::length(bytes.data() + at, units, kind));
      }
    }
  }
}

}  // namespace
}  // namespace menu::ascii_run
