// Preloaded into a program by the fault tests: a write to any stream but the standard ones
// stores nothing and names no reason (0, errno untouched), as a device may.
#include <dlfcn.h>

#include <cstdio>

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t n,
                              std::FILE* stream) {
  if (fileno(stream) > 2) {
    return 0;
  }
  using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
  static const auto real = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
  return real(data, size, n, stream);
}
