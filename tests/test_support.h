// Helpers for the tests that run the built programs on a POSIX system; the portable ones come
// from temp_files.h.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_files.h"

namespace menu_test {

// The names in a directory, sorted, separated by blanks; a directory's name ends in "/".
inline std::string directory_listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    // The entry itself: a link is never followed (the system may refuse to).
    names.push_back(entry.path().filename().string() +
                    (entry.symlink_status().type() == fs::file_type::directory ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) {
    listing += (listing.empty() ? "" : " ") + name;
  }
  return listing;
}

// Makes a full device (every write fails for want of room, as on the machine's /dev/full) at
// `path`, inside the test's own directory: no program is ever handed a device of the machine
// that a fault could replace. Returns "" when it works, else why it cannot be had (making a
// device needs root, and the file system must allow devices).
inline std::string make_full_device(const fs::path& path) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    return "mknod of a full device refused (" + std::string(std::strerror(errno)) +
           (geteuid() != 0 ? "; it needs root)" : ")");
  }
  const int fd = open(path.c_str(), O_WRONLY);
  const bool full = fd >= 0 && write(fd, "x", 1) < 0 && errno == ENOSPC;
  if (fd >= 0) {
    close(fd);
  }
  return full ? ""
              : "a device made in " + path.parent_path().string() +
                    " does not work there (a file system mounted nodev)";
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
inline RunResult run(const fs::path& dir, std::string_view program,
                     const std::vector<std::string>& args, std::string_view prefix = "") {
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
