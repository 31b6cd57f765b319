// Helpers for the tests: temporary directories, whole-file reads and writes, running a program.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"

namespace menu_test {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "menu-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines joined with CR LF after each, as the programs write and read them.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// Where two byte strings first differ, with a little context, for readable failures.
inline std::string first_difference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) {
    ++i;
  }
  if (i == a.size() && i == b.size()) {
    return "equal";
  }
  const std::size_t from = i < 40 ? 0 : i - 40;
  return "first difference at byte " + std::to_string(i) + " (sizes " + std::to_string(a.size()) +
         " and " + std::to_string(b.size()) + "):\n  '" + std::string(a.substr(from, 80)) +
         "'\n  '" + std::string(b.substr(from, 80)) + "'";
}

// The names in a directory, sorted, separated by blanks; a directory's name ends in "/".
inline std::string directory_listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string() +
                    (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) {
    listing += (listing.empty() ? "" : " ") + name;
  }
  return listing;
}

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

inline std::string shell_quote(std::string_view s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Runs `program` with `args` in `dir`; `prefix` is shell text put before the command (a ulimit).
inline RunResult run(const fs::path& dir, std::string_view program, const std::vector<std::string>& args,
               std::string_view prefix = "") {
  const fs::path out = dir / ".stdout";
  const fs::path err = dir / ".stderr";
  // Composed by appending only: GCC 12 warns falsely (-Wrestrict) of `"text" + std::string&&`.
  std::string command = "cd ";
  const auto quoted = [&command](std::string_view word) { command += shell_quote(word); };
  quoted(dir.string());
  command += " && ";
  command += prefix;
  command += ' ';
  quoted(program);
  for (const std::string& arg : args) {
    command += ' ';
    quoted(arg);
  }
  command += " >";
  quoted(out.string());
  command += " 2>";
  quoted(err.string());
  command += " </dev/null";
  const int raw = std::system(command.c_str());
  RunResult result;
  if (WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    result.status = 128 + WTERMSIG(raw);
  }
  result.out = read_file(out);
  result.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  return result;
}

}  // namespace menu_test
