// The manual page's table of options and the README's list of them say what the option table
// holds: every row, in its order, with its kind, count, width and left-out value. The Windows
// README.txt, the manual Windows users read, names every command-line option, every line the
// programs print on their own account and every exit status.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/option_table.h"
#include "gtest/gtest.h"
#include "system/command_line.h"
#include "system/diagnostics.h"
#include "system/fatal.h"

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

// The lines of README.txt from the heading `title` to the next heading (a line of dashes under
// a line).
std::vector<std::string> windows_readme_section(const std::string& title) {
  std::istringstream text(file_text(WINDOWS_README_PATH));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  std::vector<std::string> section;
  bool in_section = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const bool heading = !lines[i].empty() && lines[i + 1].starts_with("---");
    if (heading) {
      in_section = lines[i] == title;
    }
    if (in_section) {
      section.push_back(lines[i]);
    }
  }
  return section;
}

// The spellings a line of the options' list starts with: "  -q, --quiet    leave ..." gives -q
// and --quiet.
std::set<std::string> listed_spellings(const std::vector<std::string>& section) {
  std::set<std::string> spellings;
  for (const std::string& line : section) {
    if (!line.starts_with("  -") && !line.starts_with("  /")) {
      continue;
    }
    const std::string term = line.substr(2, line.find("  ", 2) - 2);
    for (std::string spelling : split(term, ',')) {
      spelling.erase(0, spelling.find_first_not_of(' '));
      spellings.insert(spelling.substr(0, spelling.find(' ')));
    }
  }
  return spellings;
}

TEST(WindowsReadme, ListsEveryOptionAndRequest) {
  const std::set<std::string> listed = listed_spellings(windows_readme_section("THE COMMAND LINE"));
  std::vector<std::string> wanted = {"--", "--help", "-h", "/?", "--version"};
  for (const OptionSpelling& option : kOptionSpellings) {
    wanted.emplace_back(option.spelling);
  }
  for (const std::string& spelling : wanted) {
    EXPECT_TRUE(listed.contains(spelling)) << spelling;
  }
}

// The text with every run of blanks and line ends as one blank.
std::string flowing(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (!blank) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// Whether pieces[1] on stand in `text` from `at` on, each a few words at most after the one
// before.
bool shows_rest(const std::string& text, std::size_t at, const std::vector<std::string>& pieces) {
  constexpr std::size_t kMostForAPart = 40;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t found = text.find(pieces[i], at);
    if (found == std::string::npos || found > at + kMostForAPart) {
      return false;
    }
    at = found + pieces[i].size();
  }
  return true;
}

// Whether `text` shows the message form, each "{}" standing for a word or a few.
bool shows(const std::string& text, std::string_view form) {
  std::vector<std::string> pieces;
  for (std::size_t part = form.find("{}");; part = form.find("{}")) {
    std::string piece = flowing(form.substr(0, part));
    if (!piece.empty()) {
      pieces.push_back(std::move(piece));
    }
    if (part == std::string_view::npos) {
      break;
    }
    form.remove_prefix(part + 2);
  }
  for (std::size_t start = text.find(pieces[0]); start != std::string::npos;
       start = text.find(pieces[0], start + 1)) {
    if (shows_rest(text, start + pieces[0].size(), pieces)) {
      return true;
    }
  }
  return false;
}

TEST(WindowsReadme, ShowsEveryLineThatIsNotAboutAPlaceInAFile) {
  const std::string readme = flowing(file_text(WINDOWS_README_PATH));
  for (const MessageForm& message : kMessages) {
    // Standard output, and the programs' own lines on standard error; the lines about a place
    // in a text or menu file, from kHeaderNotANumber on in the table, are the manual pages'.
    const bool own = message.stream == Stream::kOut || message.id < Message::kHeaderNotANumber;
    if (own) {
      EXPECT_TRUE(shows(readme, message.form)) << message.form;
    }
  }
}

TEST(WindowsReadme, ListsEveryExitStatus) {
  const std::vector<std::string> section = windows_readme_section("EXIT STATUS");
  // ENOENT, EACCES and EISDIR as the Windows C runtime numbers them, and its EILSEQ; the entry
  // changed under an output; a keyboard break.
  const int statuses[] = {0,           kUsageErrorStatus, 2,   13, 21, 42, kShortRead,
                          kShortWrite, kBadFunction,      116, 255};
  for (const int status : statuses) {
    const std::string start = "  " + std::to_string(status) + " ";
    bool listed = false;
    for (const std::string& line : section) {
      listed = listed || line.starts_with(start);
    }
    EXPECT_TRUE(listed) << status;
  }
}

}  // namespace
}  // namespace menu
