// Helpers for the tests that run the built programs on a POSIX system; the portable ones come
// from temp_files.h.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_files.h"

namespace menu_test {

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
