// floor: the least a converter of these files must do, as the benchmark's floor row.
//
//   floor INPUT... -- OUTPUT BYTES [OUTPUT BYTES...]
//
// Reads every input to its end in reads of 256 KiB and writes each output, created or
// truncated, with BYTES bytes in writes of up to 256 KiB, reads and writes taking turns as a
// streaming converter's do. What it writes is whatever the last read left in the buffer: the
// floor is the cost of moving the bytes, not of making them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kChunk = 256 * 1024;

struct Output {
  int fd;
  unsigned long long left;
};

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  std::vector<int> inputs;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const int fd = open(argv[i], O_RDONLY);
    if (fd < 0) {
      fail(argv[i]);
    }
    inputs.push_back(fd);
  }
  std::vector<Output> outputs;
  for (++i; i + 1 < argc; i += 2) {
    const int fd = open(argv[i], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
      fail(argv[i]);
    }
    outputs.push_back({fd, std::strtoull(argv[i + 1], nullptr, 10)});
  }
  if (inputs.empty() || i != argc) {
    std::fputs("usage: floor INPUT... -- OUTPUT BYTES [OUTPUT BYTES...]\n", stderr);
    return 2;
  }
  static char buffer[kChunk];
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < inputs.size() || out < outputs.size()) {
    if (in < inputs.size()) {
      const ssize_t n = read(inputs[in], buffer, kChunk);
      if (n < 0) {
        fail("read");
      }
      if (n == 0) {
        close(inputs[in++]);
      }
    }
    if (out < outputs.size()) {
      Output& o = outputs[out];
      const std::size_t n = o.left < kChunk ? static_cast<std::size_t>(o.left) : kChunk;
      if (n > 0 && write(o.fd, buffer, n) != static_cast<ssize_t>(n)) {
        fail("write");
      }
      o.left -= n;
      if (o.left == 0) {
        if (close(o.fd) != 0) {
          fail("close");
        }
        ++out;
      }
    }
  }
  return 0;
}
