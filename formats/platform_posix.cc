// The programs' operating-system side on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "formats/platform.h"

namespace menu::platform {
namespace {

// --- Temporary outputs ----------------------------------------------------------------------
// The break handler removes them, so their paths live in fixed arrays it can read at any time:
// a slot's path is complete before its state says that the file exists.

constexpr std::size_t kPathRoom = 4096;

struct TemporaryOutput {
  char temporary[kPathRoom];
  char target[kPathRoom];
  volatile std::sig_atomic_t exists;  // the temporary file exists and is not yet renamed
};

// In the order they were opened; a slot is used once. The splitter uses two.
std::array<TemporaryOutput, 8> outputs{};
std::size_t outputs_used = 0;

void remove_temporary_outputs() {
  for (TemporaryOutput& output : outputs) {
    if (output.exists != 0) {
      unlink(output.temporary);
      output.exists = 0;
    }
  }
}

extern "C" void on_break(int) {
  remove_temporary_outputs();
  _exit(255);
}

// Holds back a keyboard break while a temporary file is created and recorded, or while the
// outputs are renamed: it then comes once the block ends.
class BreakHeld {
 public:
  BreakHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~BreakHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  BreakHeld(const BreakHeld&) = delete;
  BreakHeld& operator=(const BreakHeld&) = delete;

 private:
  sigset_t before_;
};

bool copy_path(const std::string& path, char (&room)[kPathRoom]) {
  if (path.size() >= kPathRoom) {
    return false;
  }
  std::memcpy(room, path.c_str(), path.size() + 1);
  return true;
}

// The directory part of a path ("." when there is none) and its last component.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a chain of symbolic links starting at `path` ends at: `path` itself when it is no
// link. The end need not exist. Returns 0, or the error that stopped the walk.
int final_target(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0; links < 40; ++links) {
    struct stat status;
    if (lstat(target.c_str(), &status) != 0) {
      return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISLNK(status.st_mode)) {
      return 0;
    }
    char link[kPathRoom];
    const ssize_t n = readlink(target.c_str(), link, sizeof link);
    if (n < 0) {
      return errno;
    }
    if (static_cast<std::size_t>(n) >= sizeof link) {
      return ENAMETOOLONG;
    }
    const std::string to(link, static_cast<std::size_t>(n));
    target = to.front() == '/' || target.find('/') == std::string::npos
                 ? to
                 : directory_of(target) + "/" + to;
  }
  return ELOOP;
}

// A new temporary file in the directory of `target`, recorded for renaming onto it, with the
// permissions (and, where allowed, the owner) of `old` when the target exists. nullptr when
// the directory refuses one.
std::FILE* create_temporary(const std::string& target, const struct stat* old) {
  const std::string stem =
      directory_of(target) + "/." + last_component(target).substr(0, 80) + "." +
      std::to_string(getpid()) + "-";
  int fd = -1;
  TemporaryOutput* output = nullptr;
  {
    const BreakHeld held;
    if (outputs_used == outputs.size()) {
      return nullptr;
    }
    output = &outputs[outputs_used];
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const std::string name = stem + std::to_string(attempt);
      if (!copy_path(name, output->temporary) || !copy_path(target, output->target)) {
        return nullptr;
      }
      fd = open(output->temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                old != nullptr ? 0600 : 0666);
      if (fd < 0 && errno != EEXIST) {
        return nullptr;
      }
    }
    if (fd < 0) {
      return nullptr;
    }
    output->exists = 1;
    ++outputs_used;
  }
  bool usable = true;
  if (old != nullptr) {
    mode_t mode = old->st_mode & 07777;
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      mode &= ~mode_t{S_ISUID};
      if (fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
        mode &= ~mode_t{S_ISGID};
      }
    }
    usable = fchmod(fd, mode) == 0;
  }
  std::FILE* file = usable ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    close(fd);
    const BreakHeld held;
    unlink(output->temporary);
    output->exists = 0;
  }
  return file;
}

// Opens `path` itself, truncated, as the programs always have.
std::FILE* open_in_place(const std::string& path, int& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  error = file == nullptr ? errno : 0;
  return file;
}

}  // namespace

void start_up() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);  // the lowest free descriptor: this one
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction on_interrupt{};
  on_interrupt.sa_handler = on_break;
  sigemptyset(&on_interrupt.sa_mask);
  sigaction(SIGINT, &on_interrupt, nullptr);
}

void utf8_arguments(int&, char**&) {}

std::FILE* open_input(const std::string& path, int& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = errno;
    return nullptr;
  }
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    error = EISDIR;
    return nullptr;
  }
  error = 0;
  return file;
}

std::FILE* open_output(const std::string& path, int& error) {
  std::string target;
  if (final_target(path, target) != 0) {
    return open_in_place(path, error);  // fails as it always did: a loop, a search permission
  }
  struct stat old;
  if (stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      return open_in_place(path, error);
    }
    // A new file. A directory that refuses a temporary file refuses it too, with the error
    // creating it gives.
    std::FILE* file = create_temporary(target, nullptr);
    error = 0;
    return file != nullptr ? file : open_in_place(path, error);
  }
  if (!S_ISREG(old.st_mode)) {
    return open_in_place(path, error);
  }
  // The process must be able to write the file it replaces, whatever the directory allows.
  const int probe = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (probe < 0) {
    error = errno;
    return nullptr;
  }
  close(probe);
  std::FILE* file = create_temporary(target, &old);
  error = 0;
  return file != nullptr ? file : open_in_place(path, error);
}

std::size_t write_bytes(std::FILE* file, const void* data, std::size_t n, int& error) {
  errno = 0;
  const std::size_t done = std::fwrite(data, 1, n, file);
  error = done < n ? errno : 0;
  return done;
}

int sync_output(std::FILE* file) {
  const int fd = fileno(file);
  if (fd < 0 || fsync(fd) == 0 || errno == EINVAL || errno == EROFS) {
    return 0;  // no descriptor: a stream of the program's own; EINVAL, EROFS: a device or a pipe
  }
  return errno;
}

int commit_outputs() {
  int error = 0;
  const BreakHeld held;
  for (std::size_t i = 0; i < outputs_used && error == 0; ++i) {
    TemporaryOutput& output = outputs[i];
    if (output.exists == 0) {
      continue;
    }
    if (rename(output.temporary, output.target) != 0) {
      error = errno;
      break;
    }
    output.exists = 0;
    // The new name made durable too; a directory that cannot be synced keeps it all the same.
    const int directory = open(directory_of(output.target).c_str(), O_RDONLY | O_CLOEXEC);
    if (directory >= 0) {
      fsync(directory);
      close(directory);
    }
  }
  remove_temporary_outputs();
  return error;
}

void discard_outputs() { remove_temporary_outputs(); }

// A terminal takes bytes: the caller writes them as they are.
bool write_console_line(std::span<const LinePiece>) { return false; }

bool is_lack_of_room(int system_error) {
  return system_error == 0 || system_error == ENOSPC || system_error == EFBIG ||
         system_error == EDQUOT;
}

}  // namespace menu::platform
