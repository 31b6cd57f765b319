// Preloaded into a program by the replacing tests. With NO_EXCHANGE set, renameat2() knows no
// RENAME_EXCHANGE, as on a file system that cannot exchange two entries (EINVAL). With
// FAIL_RENAME_OF set, a rename whose source name begins with it fails with EIO, as a device
// may; with FAIL_REMOVE_OF set, so does the removal of such a name (EPERM, as in an append-only
// directory). Every other rename and removal goes through.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fails(const char* from, const char* variable = "FAIL_RENAME_OF") {
  const char* prefix = std::getenv(variable);
  const char* slash = std::strrchr(from, '/');
  const char* name = slash != nullptr ? slash + 1 : from;
  return prefix != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

extern "C" int renameat2(int from_directory, const char* from, int to_directory, const char* to,
                         unsigned int flags) {
  if ((flags & RENAME_EXCHANGE) != 0 && std::getenv("NO_EXCHANGE") != nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (fails(from)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_renameat2, from_directory, from, to_directory, to, flags));
}

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  return renameat2(from_directory, from, to_directory, to, 0);
}

extern "C" int unlinkat(int directory, const char* name, int flags) {
  if (fails(name, "FAIL_REMOVE_OF")) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(syscall(SYS_unlinkat, directory, name, flags));
}
