// measure: runs a command once and prints its wall time and peak resident memory.
//
//   measure [--out FILE] COMMAND [ARG...]   prints "<wall nanoseconds> <peak RSS KiB>"
//
// The command's standard output goes to /dev/null, or with --out to FILE (made empty first);
// its standard error is measure's own. The kernel counts the memory a process
// held before it called exec into its peak, so the runner is linked statically and kept small:
// a bigger parent (a script interpreter) would show its own size as every command's peak.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
  const char* out = "/dev/null";
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--out") == 0) {
    out = argv[2];
    first = 3;
  }
  if (argc <= first) {
    std::fputs("usage: measure [--out FILE] COMMAND [ARG...]\n", stderr);
    return 2;
  }
  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    const int output = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || dup2(output, 1) < 0) {
      _exit(126);
    }
    execv(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long long wall = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  std::printf("%lld %ld\n", wall, usage.ru_maxrss);
  if (!WIFEXITED(status)) {
    return 125;
  }
  return WEXITSTATUS(status);
}
