// Preloaded into a program by the fault tests: every fsync() fails with the error number in
// FAILING_FSYNC_ERRNO, as on a device that loses written data or a network file system that
// finds no room at the sync.
#include <cerrno>
#include <cstdlib>

extern "C" int fsync(int) {
  const char* number = std::getenv("FAILING_FSYNC_ERRNO");
  errno = number != nullptr ? std::atoi(number) : EIO;
  return -1;
}
