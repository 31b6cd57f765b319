// The programs' operating-system side on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/platform.h"

namespace menu::platform {
namespace {

// --- Temporary outputs ----------------------------------------------------------------------
// An output is replaced in the directory that holds the entry of the file the system opened
// for it, through a handle on that directory opened once: the temporary file is made and
// renamed relative to it, so neither a link swapped meanwhile nor the length of the whole path
// changes where it goes. The signal handler removes what a failed run must not leave, so every
// slot lives in a fixed array it can read at any time: a slot is complete before its state says
// that a file exists.

constexpr std::size_t kNameRoom = 256;  // a name in a directory, with its terminating zero

enum class Route {
  kRenamed,  // a temporary file beside the target, renamed onto it
  kCopied,   // a temporary file elsewhere, copied into the target in place once complete
};

struct TemporaryOutput {
  Route route;
  int directory;         // kRenamed: the directory that holds the target's entry
  char name[kNameRoom];  // kRenamed: that entry
  char temporary[kNameRoom];
  // The file the system opened for the output, held open so that no other file can take its
  // device and inode numbers.
  int target;
  dev_t device;
  ino_t inode;
  int copy;  // kCopied: the complete output, to be read back (its name is gone)
  volatile std::sig_atomic_t exists;   // kRenamed: the temporary file exists, not yet renamed
  volatile std::sig_atomic_t created;  // the target is new, made by this run: removed again
                                       // when the run fails
};

// In the order they were opened; a slot is used once. The splitter uses two.
std::array<TemporaryOutput, 8> outputs{};
std::size_t outputs_used = 0;

// Whether `directory`'s entry `name` is the file `output` replaces. Safe in a signal handler.
bool names_target(int directory, const char* name, const TemporaryOutput& output) {
  struct stat status;
  return fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == output.device && status.st_ino == output.inode;
}

// Removes the temporary file of one output if not yet renamed, and its target if this run
// created it and it still holds nothing. Only calls that are safe in a signal handler.
void remove_temporary(TemporaryOutput& output) {
  if (output.exists != 0) {
    unlinkat(output.directory, output.temporary, 0);
    output.exists = 0;
  }
  if (output.created != 0) {
    struct stat status;
    if (names_target(output.directory, output.name, output) && fstat(output.target, &status) == 0 &&
        status.st_size == 0) {
      unlinkat(output.directory, output.name, 0);
    }
    output.created = 0;
  }
}

void remove_temporary_outputs() {
  for (TemporaryOutput& output : outputs) {
    remove_temporary(output);
  }
}

// The signals that end the program once its temporary files are gone: a keyboard break with
// status 255, the others by their default action, so that the caller sees the signal.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void on_signal(int number) {
  remove_temporary_outputs();
  if (number == SIGINT) {
    _exit(255);
  }
  signal(number, SIG_DFL);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, number);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(number);
  _exit(128 + number);  // not reached: the default action of every one ends the program
}

// Holds back the ending signals while a file a failed run must not leave is made and recorded,
// or while the outputs are replaced: they come once the block ends. Let go for a wait that may
// last (opening a FIFO).
class SignalsHeld {
 public:
  SignalsHeld() { hold(); }
  ~SignalsHeld() { let_go(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  void hold() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : kEndingSignals) {
      sigaddset(&held, number);
    }
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  void let_go() {
    const int saved = errno;
    sigprocmask(SIG_SETMASK, &before_, nullptr);
    errno = saved;
  }

 private:
  sigset_t before_;
};

bool copy_name(const std::string& name, char (&room)[kNameRoom]) {
  if (name.empty() || name.size() >= kNameRoom) {
    return false;
  }
  std::memcpy(room, name.c_str(), name.size() + 1);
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

// A handle on a directory, for making, renaming and removing entries relative to it. A
// directory that may be searched but not read gives one too, though it cannot be synced.
int open_directory(int at, const char* path) {
  const int directory = openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0 || errno != EACCES) {
    return directory;
  }
#ifdef O_PATH
  return openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  return -1;
#endif
}

// A name no one can guess: "." + the target's name + "." + 12 random letters and digits.
std::string temporary_name(const std::string& target) {
  unsigned char random[12];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No random source: the time to the nanosecond and the process stand in for one.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                             static_cast<unsigned long long>(now.tv_sec) ^
                             static_cast<unsigned long long>(getpid()) << 32;
    for (unsigned char& byte : random) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(mix >> 56);
    }
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Composed by appending: GCC 12 warns falsely (-Wrestrict) of `"text" + std::string&&`.
  std::string name = ".";
  name.append(target, 0, 200);
  name += '.';
  for (const unsigned char byte : random) {
    name += kLetters[byte % 36];
  }
  return name;
}

// Makes a new temporary file in `directory` under a fresh unpredictable name, retried while
// the name is taken; its descriptor, or -1 with errno set. The name is recorded in `room`
// before the file exists.
int create_temporary(int directory, const std::string& target, mode_t mode,
                     char (&room)[kNameRoom]) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!copy_name(temporary_name(target), room)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = openat(directory, room, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;  // EEXIST
}

// Finds the directory entry that names the opened file `target` when it is not `name` in
// `directory` itself: the links from there are read one by one, each step found by the
// system relative to the directory of the link before it, and the end must be the very file
// opened. Returns the directory's handle and sets `found`, or -1 when no entry names it (a
// link changed meanwhile).
int entry_of(int directory, std::string name, const struct stat& target, std::string& found) {
  int at = dup(directory);
  for (int links = 0; links < 40 && at >= 0; ++links) {
    struct stat status;
    if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      break;
    }
    if (S_ISREG(status.st_mode) && status.st_dev == target.st_dev &&
        status.st_ino == target.st_ino) {
      found = name;
      return at;
    }
    if (!S_ISLNK(status.st_mode)) {
      break;
    }
    char text[4096];
    const ssize_t n = readlinkat(at, name.c_str(), text, sizeof text);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) {
      break;
    }
    const std::string to(text, static_cast<std::size_t>(n));
    const int next =
        to.find('/') == std::string::npos ? dup(at) : open_directory(at, directory_of(to).c_str());
    close(at);
    at = next;
    name = last_component(to);
  }
  if (at >= 0) {
    close(at);
  }
  return -1;
}

// The system's temporary directory: TMPDIR, else /tmp.
std::string temporary_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
}

// Gives the temporary file the permission bits, and where the process may the owner and
// group, of the file it replaces.
bool take_mode(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= ~mode_t{S_ISUID};
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      mode &= ~mode_t{S_ISGID};
    }
  }
  return fchmod(fd, mode) == 0;
}

// Opens the output `name` in `directory` as the system finds it, through links, for writing
// and never truncated, asking to create it so that the system applies its checks for files
// and links in shared directories: a missing file, or the missing end of a link, is created
// by the system. `created` tells whether it was. Called with the signals held; they are let
// go while an existing file opens, which may wait (a FIFO).
int open_target(int directory, const char* name, bool& created, SignalsHeld& held) {
  created = false;
  int fd = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0 || errno != EEXIST) {
    created = fd >= 0;
    return fd;
  }
  // The entry exists: a file, or a link, whose end may be missing.
  struct stat status;
  const bool dangling = fstatat(directory, name, &status, 0) != 0 && errno == ENOENT;
  if (!dangling) {
    held.let_go();
  }
  fd = openat(directory, name, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (!dangling) {
    const int saved = errno;
    held.hold();
    errno = saved;
  }
  created = dangling && fd >= 0;
  return fd;
}

void close_slot(TemporaryOutput& output) {
  if (output.copy >= 0) {
    close(output.copy);
  }
  if (output.target >= 0) {
    close(output.target);
  }
  if (output.directory >= 0) {
    close(output.directory);
  }
  output.copy = output.target = output.directory = -1;
}

// Writes the complete output held in `from` over the file `to`, in place: room for it is
// reserved first where the system can, so that a lack of room is found before anything changed.
int copy_in_place(int from, int to) {
  struct stat status;
  if (fstat(from, &status) != 0) {
    return errno;
  }
  const off_t size = status.st_size;
#ifdef FALLOC_FL_KEEP_SIZE
  if (size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    return errno;
  }
#endif
  static char buffer[64 * 1024];
  for (off_t at = 0; at < size;) {
    const ssize_t n = pread(from, buffer, sizeof buffer, at);
    if (n <= 0) {
      return n < 0 ? errno : EIO;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t wrote =
          pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
      if (wrote <= 0) {
        return wrote < 0 ? errno : ENOSPC;
      }
      done += wrote;
    }
    at += n;
  }
  if (ftruncate(to, size) != 0 || fsync(to) != 0) {
    return errno;
  }
  return 0;
}

// A device or a FIFO is written in place, as it always was: `target` becomes the stream.
std::FILE* open_in_place(int target, int& error) {
  std::FILE* file = fdopen(target, "wb");
  error = file == nullptr ? errno : 0;
  if (file == nullptr) {
    close(target);
  }
  return file;
}

// The directory refuses a new file (or no entry names the file any more): the whole output is
// first made in the system's temporary directory, whose file has no name once opened, and
// written over the target only once it is complete. So a regular file is never written in place
// before the run has succeeded. Returns the made file's descriptor, or -1 with `error` set and
// the slot given up.
int open_copied(TemporaryOutput& output, const std::string& name, int& error) {
  const int tmp = open_directory(AT_FDCWD, temporary_directory().c_str());
  char room[kNameRoom];
  const int fd = tmp >= 0 ? create_temporary(tmp, name, 0600, room) : -1;
  error = errno;
  if (fd >= 0) {
    unlinkat(tmp, room, 0);
  }
  if (tmp >= 0) {
    close(tmp);
  }
  if (fd < 0) {
    remove_temporary(output);
    close_slot(output);
    return -1;
  }
  output.route = Route::kCopied;
  output.copy = dup(fd);
  if (output.copy < 0) {
    error = errno;
    close(fd);
    remove_temporary(output);
    close_slot(output);
    return -1;
  }
  return fd;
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
  struct sigaction ending = {};
  ending.sa_handler = on_signal;
  sigemptyset(&ending.sa_mask);
  for (const int number : kEndingSignals) {
    sigaddset(&ending.sa_mask, number);
  }
  for (const int number : kEndingSignals) {
    // A signal the caller had ignored (nohup) stays ignored; a keyboard break always ends.
    struct sigaction before = {};
    if (number != SIGINT && sigaction(number, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(number, &ending, nullptr);
  }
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

bool regular_file_size(std::FILE* file, std::uint64_t& size) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

std::FILE* open_output(const std::string& path, int& error) {
  SignalsHeld held;
  if (outputs_used == outputs.size()) {
    error = EMFILE;
    return nullptr;
  }
  TemporaryOutput& output = outputs[outputs_used];
  output = TemporaryOutput{};
  output.directory = output.target = output.copy = -1;
  const std::string name = last_component(path);
  int directory = open_directory(AT_FDCWD, directory_of(path).c_str());
  if (directory < 0) {
    error = errno;
    return nullptr;
  }
  bool created = false;
  const int target = open_target(directory, name.c_str(), created, held);
  struct stat status;
  if (target < 0 || fstat(target, &status) != 0) {
    error = errno;
    if (target >= 0) {
      close(target);
    }
    close(directory);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    close(directory);
    return open_in_place(target, error);
  }
  output.target = target;
  output.device = status.st_dev;
  output.inode = status.st_ino;
  std::string entry;
  output.directory = entry_of(directory, name, status, entry);
  close(directory);
  if (output.directory >= 0 && copy_name(entry, output.name)) {
    output.created = created ? 1 : 0;
  } else if (output.directory >= 0) {
    close(output.directory);
    output.directory = -1;
  }
  ++outputs_used;
  int fd = -1;
  if (output.directory >= 0) {
    fd = create_temporary(output.directory, entry, 0600, output.temporary);
    if (fd >= 0) {
      output.route = Route::kRenamed;
      output.exists = 1;
    }
  }
  if (fd < 0) {
    fd = open_copied(output, name, error);
    if (fd < 0) {
      return nullptr;
    }
  } else if (!take_mode(fd, status)) {
    error = errno;
    close(fd);
    remove_temporary(output);
    close_slot(output);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno;
    close(fd);
    remove_temporary(output);
    close_slot(output);
    return nullptr;
  }
  error = 0;
  return file;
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
  const SignalsHeld held;
  // Each entry must still name the file the system opened for it; else nothing is replaced.
  for (std::size_t i = 0; i < outputs_used && error == 0; ++i) {
    const TemporaryOutput& output = outputs[i];
    if (output.exists != 0 && !names_target(output.directory, output.name, output)) {
      error = ESTALE;
    }
  }
  // Outputs written in place first: a failure there leaves the renamed ones untouched.
  for (std::size_t i = 0; i < outputs_used && error == 0; ++i) {
    TemporaryOutput& output = outputs[i];
    if (output.route == Route::kCopied && output.copy >= 0) {
      error = copy_in_place(output.copy, output.target);
      output.created = 0;
    }
  }
  for (std::size_t i = 0; i < outputs_used && error == 0; ++i) {
    TemporaryOutput& output = outputs[i];
    if (output.exists == 0) {
      continue;
    }
    if (renameat(output.directory, output.temporary, output.directory, output.name) != 0) {
      error = errno;
      break;
    }
    output.exists = 0;
    output.created = 0;
    // The new name made durable too; a directory that cannot be synced keeps it all the same.
    fsync(output.directory);
  }
  remove_temporary_outputs();
  for (std::size_t i = 0; i < outputs_used; ++i) {
    close_slot(outputs[i]);
  }
  return error;
}

void discard_outputs() { remove_temporary_outputs(); }

// A terminal takes bytes: the caller writes them as they are.
bool write_console_line(std::FILE*, std::span<const LinePiece>) { return false; }

std::string error_text(int system_error) {
  const char* text = std::strerror(system_error);
  return text != nullptr ? text : "error " + std::to_string(system_error);
}

bool command_files_run() { return false; }

// A terminal window belongs to its shell, which stays.
void hold_own_window(std::string_view) {}

bool is_lack_of_room(int system_error) {
  return system_error == 0 || system_error == ENOSPC || system_error == EFBIG ||
         system_error == EDQUOT;
}

bool takes_colour_sequences(std::FILE* /*stream*/) { return true; }

bool write_console_coloured_line(std::FILE* /*stream*/, std::span<const ColouredPiece> /*pieces*/) {
  return false;
}

}  // namespace menu::platform
