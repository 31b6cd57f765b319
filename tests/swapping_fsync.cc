// Preloaded into a program by the replacing tests: at the first fsync(), once the output has
// been opened and written, moves the file SWAP_FROM onto the entry SWAP_ONTO, as another user
// who swaps the output's entry before it is replaced would. Then syncs as usual.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" int fsync(int fd) {
  static bool swapped = false;
  const char* from = std::getenv("SWAP_FROM");
  const char* onto = std::getenv("SWAP_ONTO");
  if (!swapped && from != nullptr && onto != nullptr) {
    swapped = true;
    if (std::rename(from, onto) != 0) {
      std::perror("swapping_fsync");
    }
  }
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
