// Shared pieces of the end-to-end tests: the programs, their fixed lines, records as bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/record_fields.h"
#include "tests/test_support.h"

namespace menu_test {

inline constexpr const char* kPageweld = PAGEWELD_PATH;
inline constexpr const char* kPagesnip = PAGESNIP_PATH;
// The program to run with a library preloaded (LD_PRELOAD, or valgrind's allocator): the
// shipped programs may be static (static-pie), and a static program loads none, so these tests
// run copies built from the same objects and linked to the shared C library.
inline const char* preloadable(std::string_view program) {
  return program == kPageweld ? PRELOADABLE_PAGEWELD_PATH : PRELOADABLE_PAGESNIP_PATH;
}
inline const std::string kWeldBanner = "PAGEWELD version 0.2\n";
inline const std::string kSnipBanner = "PAGESNIP version 0.2\n";
inline const std::string kDone = "Few, its done.\n";

// The 464 bytes of a reset record changed by `set`.
inline std::string record(const std::function<void(menu::MenuRecord&)>& set = {}) {
  menu::MenuRecord r;
  if (set) {
    set(r);
  }
  menu::RecordBytes bytes;
  menu::encode(r, bytes.data());
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Record i (0-based) of a menu file's bytes, decoded.
// The header record the joiner makes of the header line "FGC BGC text".
inline std::string header(int fgc, int bgc, std::string_view text = "") {
  return record([&](menu::MenuRecord& r) {
    r.function = r.FGC = static_cast<std::uint8_t>(fgc);
    r.BGC = static_cast<std::uint8_t>(bgc);
    r.text.assign(text);
  });
}

// An entry record: a function number, a text, and whatever `set` changes.
inline std::string entry(int function, std::string_view text,
                         const std::function<void(menu::MenuRecord&)>& set = {}) {
  return record([&](menu::MenuRecord& r) {
    r.function = static_cast<std::uint8_t>(function);
    r.text.assign(text);
    if (set) {
      set(r);
    }
  });
}

// The joiner's warning for a file with a bare LF.
inline std::string bare_lf_warning(std::string_view path) {
  return "WARNING : " + std::string(path) + " has a bare LF. Only CR ends a line.\n";
}

inline menu::MenuRecord record_at(const std::string& menu, std::size_t i) {
  return menu::decode(reinterpret_cast<const std::uint8_t*>(menu.data()) + i * menu::kRecordSize);
}

}  // namespace menu_test
