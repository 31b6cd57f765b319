// The manual page's table of options and the README's list of them say what the option table
// holds: every row, in its order, with its kind, count, width and left-out value.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/option_table.h"
#include "gtest/gtest.h"

namespace menu {
namespace {

// A file that can't be opened gives an empty string, which the callers notice as a missing table
// or heading.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty parts between two separators are kept, but one after a last separator is dropped: "a||b"
// gives three parts, "a|b|" two.
std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, by);) {
    parts.push_back(part);
  }
  return parts;
}

std::string width_word(Width width) {
  switch (width) {
    case Width::kByte:
      return "byte";
    case Width::kWord:
      return "word";
    case Width::kLong:
      break;
  }
  return "long";
}

bool indexed(const OptionRow& row) {
  return row.kind == OptionKind::kDigitIndexed || row.kind == OptionKind::kNumberIndexed;
}

// The rows of the tbl table that follows the heading "Token|Field|Stored as|Left out when".
std::vector<std::vector<std::string>> man_page_rows() {
  std::istringstream page(file_text(DOCS_DIR "/pagemenu.5"));
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;
  for (std::string line; std::getline(page, line);) {
    // The heading must match to the byte, or no rows are collected and the size check in the test
    // fails.
    if (line == "Token|Field|Stored as|Left out when") {
      in_table = true;
    } else if (in_table && line == ".TE") {
      // A .TE met before the heading closes some other table and is passed over.
      break;
    } else if (in_table && line != "_") {
      // A lone "_" is a horizontal rule in tbl, not a row.
      rows.push_back(split(line, '|'));
    }
  }
  return rows;
}

TEST(OptionDocs, TheManPageTableListsEveryRowInTableOrder) {
  const auto rows = man_page_rows();
  // Stops the test on a mismatch, since the loop uses one index for both tables.
  ASSERT_EQ(rows.size(), std::size(kOptions));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const OptionRow& row = kOptions[r];
    const std::vector<std::string>& doc = rows[r];
    const std::string name(row.name);
    SCOPED_TRACE(name);
    // The columns are read by index below, so a short row must end the test here.
    ASSERT_EQ(doc.size(), 4u);
    // The "=" right after the name, or after the italic i, keeps a longer name with the same start
    // from passing.
    EXPECT_TRUE(doc[0].starts_with("/" + name + (indexed(row) ? "\\fIi\\fP=" : "="))) << doc[0];
    EXPECT_TRUE(doc[1].starts_with(name)) << doc[1];
    if (indexed(row)) {
      EXPECT_TRUE(doc[0].ends_with("= 1.." + std::to_string(row.count))) << doc[0];
    }
    if (row.is_number()) {
      EXPECT_EQ(doc[2], width_word(row.width));
      EXPECT_EQ(doc[3], row.has_left_out ? std::to_string(row.left_out) : "never");
    }
  }
}

TEST(OptionDocs, TheReadmeNamesEveryOptionWithItsIndexRange) {
  const std::string readme = file_text(README_PATH);
  const std::size_t from = readme.find("## The options in brief");
  ASSERT_NE(from, std::string::npos);
  // When no further "## " heading follows, find gives npos and substr runs to the end of the text.
  const std::string section = readme.substr(from, readme.find("\n## ", from + 1) - from);
  for (const OptionRow& row : kOptions) {
    const std::string name(row.name);
    const std::string shown =
        indexed(row) ? "`/" + name + "1=`..`/" + name + std::to_string(row.count) + "=`"
                     : "`/" + name + "=";
    // An indexed row ST with a count of 7 is looked for as `/ST1=`..`/ST7=`; a plain row's text
    // stops at the "=", so a value may follow.
    EXPECT_NE(section.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace menu
