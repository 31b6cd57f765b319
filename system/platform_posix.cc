// The programs' operating-system side on POSIX systems.
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/kcmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/console_lines.h"
#include "system/output_steps.h"
#include "system/platform.h"

namespace menu::platform {
namespace {

// --- Temporary outputs ----------------------------------------------------------------------
// An output is replaced in the directory that holds the entry of the file the system opened
// for it, through a handle on that directory opened once: the temporary file is made and
// exchanged relative to it, so neither a link swapped meanwhile nor the length of the whole
// path changes where it goes. The signal handler removes what a failed run must not leave, so
// every slot lives in a fixed array it can read at any time: a slot is complete before its
// state says that a file exists.

constexpr std::size_t kNameRoom = 256;  // a name in a directory, with its terminating zero

using step::Route;

// How a renamed output's old file is kept until every output is replaced.
enum class Kept {
  kNone,
  kExchanged,  // the temporary's name holds the old file (renameat2's RENAME_EXCHANGE)
  kBackup,     // the old file is under the name `backup`, the new one in the target's entry
};

// Whether a regular output's new bytes are those of the file it replaces, once compared.
enum class Bytes { kNotCompared, kSame, kDifferent };

struct TemporaryOutput {
  Route route;
  int directory;         // kRenamed: the directory that holds the target's entry
  char name[kNameRoom];  // kRenamed: that entry
  char temporary[kNameRoom];
  char backup[kNameRoom];  // Kept::kBackup: the old file's second name
  Kept kept;
  // The file the system opened for the output, held open so that no other file can take its
  // device and inode numbers; its state then.
  int target;
  struct stat old;
  int reader;  // the target open for reading, or -1 where it cannot be read
  int copy;    // kCopied: the complete output, to be read back (its name is gone)
  int saved;   // kCopied, during the commit: the old bytes, in the temporary directory
  int saved_directory;
  char saved_name[kNameRoom];
  bool guarded;  // keep_edits(): not replaced when modified after `source_time`
  Bytes bytes;
  timespec source_time;
  std::FILE* stream;
  std::string where;  // the directory that holds the entry, as a path to show the user
  volatile std::sig_atomic_t exists;   // the temporary file (or the old file kept) exists
  volatile std::sig_atomic_t created;  // the target is new, made by this run: removed again
                                       // when the run fails
  volatile std::sig_atomic_t saved_exists;
};

// In the order they were opened; a slot is used once. The splitter uses two.
std::array<TemporaryOutput, 8> outputs{};
std::size_t outputs_used = 0;

// The first file discard_outputs() could not remove: its name in its directory.
char left_name[kNameRoom];
std::size_t left_slot = 0;
volatile std::sig_atomic_t left_error = 0;

std::string failed_tmpdir;

// Whether `directory`'s entry `name` is the file `output` replaces. Safe in a signal handler.
bool names_target(int directory, const char* name, const TemporaryOutput& output) {
  struct stat status;
  return fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
         status.st_dev == output.old.st_dev && status.st_ino == output.old.st_ino;
}

void remove_entry(std::size_t slot, int directory, char* name) {
  if (unlinkat(directory, name, 0) != 0 && errno != ENOENT && left_error == 0) {
    left_error = errno;
    left_slot = slot;
    std::memcpy(left_name, name, kNameRoom);
  }
}

// Removes the temporary file of one output if not yet renamed, and its target if this run
// created it and it still holds nothing. Only calls that are safe in a signal handler.
void remove_temporary(std::size_t slot) {
  TemporaryOutput& output = outputs[slot];
  if (output.exists != 0) {
    remove_entry(slot, output.directory, output.temporary);
    output.exists = 0;
  }
  if (output.saved_exists != 0) {
    unlinkat(output.saved_directory, output.saved_name, 0);
    output.saved_exists = 0;
  }
  if (output.created != 0) {
    struct stat status;
    if (names_target(output.directory, output.name, output) && fstat(output.target, &status) == 0 &&
        status.st_size == 0) {
      remove_entry(slot, output.directory, output.name);
    }
    output.created = 0;
  }
}

void remove_temporary_outputs() {
  for (std::size_t i = 0; i < outputs_used; ++i) {
    remove_temporary(i);
  }
}

// The signals that end the program once its temporary files are gone: a keyboard break with
// status 255, the others by their default action, so that the caller sees the signal.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The whole console lines said and not yet written, as they would have been had each been
// written as it ended. write() only: safe in a signal handler.
void write_held_lines_at_signal() {
  for (int i = 0; i < 2; ++i) {
    const HeldLines held = held_lines(i);
    std::size_t done = 0;
    while (done < held.size) {
      const ssize_t n = write(held.descriptor, held.bytes + done, held.size - done);
      if (n <= 0 && errno != EINTR) {
        break;
      }
      done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }
}

extern "C" void on_signal(int number) {
  remove_temporary_outputs();
  write_held_lines_at_signal();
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

// A descriptor closed when the object goes, unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      const int saved = errno;
      close(fd_);
      errno = saved;
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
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

// "dir/name", or "name" in the working directory.
std::string shown_path(const std::string& directory, const char* name) {
  return directory == "." ? std::string(name) : directory + "/" + name;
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
// opened. Returns the directory's handle and sets `found` (and `where`, the directory as a
// path to show), or -1 when no entry names it (a link changed meanwhile).
int entry_of(int directory, std::string name, const struct stat& target, std::string& found,
             std::string& where) {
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
    if (to.find('/') != std::string::npos) {
      where = to[0] == '/' || where == "." ? directory_of(to) : where + "/" + directory_of(to);
    }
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

void close_fd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

void close_slot(TemporaryOutput& output) {
  close_fd(output.copy);
  close_fd(output.reader);
  close_fd(output.saved);
  close_fd(output.target);
  close_fd(output.saved_directory);
  close_fd(output.directory);
}

// Whether this user may not replace the entry `name` of `directory` by another file though
// the directory takes new files: a directory with the sticky bit whose entry belongs to
// another user (unless the directory is the user's, or the user may act as any owner), an
// append-only directory, or an entry that is a mount point. Such an output is copied in place
// from the start.
bool entry_not_replaceable(int directory, const char* name) {
  struct stat folder;
  struct stat entry;
  if (fstat(directory, &folder) != 0 ||
      fstatat(directory, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
#ifdef FS_IOC_GETFLAGS
  int flags = 0;
  if (ioctl(directory, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0) {
    return true;
  }
#endif
  const uid_t user = geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && entry.st_uid != user && folder.st_uid != user &&
      user != 0) {
    return true;
  }
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx found;
  if (statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &found) == 0 &&
      (found.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (found.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    return true;
  }
#endif
  return folder.st_dev != entry.st_dev;
}

// Reads exactly the bytes at `at` to fill `n`, or fewer at the end; -1 with errno on failure.
ssize_t read_at(int fd, char* buffer, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, buffer + done, n - done, at + static_cast<off_t>(done));
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Copies the bytes [from_offset, end) of `from` to the same offsets of `to`; 0 or the error
// number (a write that stores nothing and names no reason is ENOSPC).
int copy_range(int from, int to, off_t begin, off_t end) {
  static char buffer[64 * 1024];
  for (off_t at = begin; at < end;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(sizeof buffer), end - at));
    const ssize_t n = read_at(from, buffer, want, at);
    if (n <= 0) {
      return n < 0 ? errno : EIO;
    }
    for (ssize_t done = 0; done < n;) {
      errno = 0;
      const ssize_t wrote =
          pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
      if (wrote <= 0) {
        return wrote < 0 && errno != 0 ? errno : ENOSPC;
      }
      done += wrote;
    }
    at += n;
  }
  return 0;
}

// Whether two files hold the same bytes.
bool same_bytes(int a, int b) {
  struct stat sa;
  struct stat sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0 || sa.st_size != sb.st_size) {
    return false;
  }
  static char one[32 * 1024];
  static char two[32 * 1024];
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t n = read_at(a, one, sizeof one, at);
    if (n <= 0 || read_at(b, two, static_cast<std::size_t>(n), at) != n ||
        std::memcmp(one, two, static_cast<std::size_t>(n)) != 0) {
      return false;
    }
    at += n;
  }
  return true;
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

// The directory refuses a new file (or no entry names the file any more, or its entry may not
// be replaced): the whole output is first made in the system's temporary directory, whose file
// has no name once opened, and written over the target only once it is complete. So a regular
// file is never written in place before the run has succeeded. Returns the made file's
// descriptor, or -1 with `error` set.
int open_copied(TemporaryOutput& output, const std::string& name, int& error) {
  const std::string tmpdir = temporary_directory();
  const Descriptor tmp(open_directory(AT_FDCWD, tmpdir.c_str()));
  char room[kNameRoom];
  Descriptor fd(tmp.get() >= 0 ? create_temporary(tmp.get(), name, 0600, room) : -1);
  error = errno;
  if (fd.get() < 0) {
    failed_tmpdir = tmpdir;
    return -1;
  }
  unlinkat(tmp.get(), room, 0);
  output.copy = dup(fd.get());
  if (output.copy < 0) {
    error = errno;
    return -1;
  }
  output.route = Route::kCopied;
  return fd.release();
}

// The target open for reading, to compare and keep its bytes: through the descriptor already
// open on it, so that it is the same file; -1 where the user may not read it.
int open_reader(int target, const struct stat& old) {
  const std::string self = "/proc/self/fd/" + std::to_string(target);
  const int fd = open(self.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  struct stat status;
  if (fd >= 0 &&
      (fstat(fd, &status) != 0 || status.st_dev != old.st_dev || status.st_ino != old.st_ino)) {
    close(fd);
    return -1;
  }
  return fd;
}

// A slot given up on a failed open: its files removed, its descriptors closed.
class SlotGuard {
 public:
  explicit SlotGuard(std::size_t slot) : slot_(slot) {}
  ~SlotGuard() {
    if (!kept_) {
      remove_temporary(slot_);
      close_slot(outputs[slot_]);
      outputs[slot_].route = Route::kInPlace;
    }
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;
  void keep() { kept_ = true; }

 private:
  std::size_t slot_;
  bool kept_ = false;
};

// Opens the temporary file of a regular output whose target `output.target` is open: beside
// it where its directory allows and its entry may be replaced, else in the system's temporary
// directory. Its descriptor, or -1 with `error` set.
int open_temporary(TemporaryOutput& output, const std::string& name, int& error) {
  if (output.directory >= 0 && !entry_not_replaceable(output.directory, output.name)) {
    const int fd = create_temporary(output.directory, output.name, 0600, output.temporary);
    // A directory that refuses new files (ENOENT: one of the system's own, as /proc) sends
    // the output the copy route; any other failure (no descriptor left) is the open's.
    if (fd < 0 && errno != EACCES && errno != EPERM && errno != EROFS && errno != ENOENT) {
      error = errno;
      return -1;
    }
    if (fd >= 0) {
      output.route = Route::kRenamed;
      output.exists = 1;
      if (!take_mode(fd, output.old)) {
        error = errno;
        close(fd);
        return -1;
      }
      return fd;
    }
  }
  return open_copied(output, name, error);
}

// Compares the new bytes, read through `written`, with those of the file they replace.
void compare_bytes(TemporaryOutput& output, int written) {
  const bool same = output.created == 0 && output.reader >= 0 && written >= 0 &&
                    same_bytes(output.reader, written);
  output.bytes = same ? Bytes::kSame : Bytes::kDifferent;
}

// The slot of the output whose temporary file `file` writes, or nullptr.
TemporaryOutput* slot_of(std::FILE* file) {
  for (std::size_t i = 0; i < outputs_used; ++i) {
    if (outputs[i].stream == file && outputs[i].route != Route::kInPlace) {
      return &outputs[i];
    }
  }
  return nullptr;
}

// What a comparison needs of the new bytes: the temporary file, open for reading.
int new_bytes(const TemporaryOutput& output) {
  if (output.route == Route::kCopied) {
    return dup(output.copy);
  }
  return openat(output.directory, output.temporary, O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

// Puts back the old file's modification and access times.
void restore_times(const TemporaryOutput& output) {
  const timespec times[2] = {output.old.st_atim, output.old.st_mtim};
  futimens(output.target, times);
}

// Writes the old bytes kept in `saved` back over the target: its bytes, size and times as they
// were. 0, or the error number with `kept` naming the file that holds them, which is then left.
int write_back(TemporaryOutput& output, std::string& kept) {
  int error =
      output.saved >= 0 ? copy_range(output.saved, output.target, 0, output.old.st_size) : 0;
  if (error == 0 &&
      (ftruncate(output.target, output.old.st_size) != 0 || fsync(output.target) != 0)) {
    error = errno;
  }
  restore_times(output);
  if (error != 0 && output.saved_exists != 0) {
    kept = shown_path(temporary_directory(), output.saved_name);
    output.saved_exists = 0;  // left for the user
  }
  return error;
}

// Keeps the old bytes of a copied output in the system's temporary directory.
int save_old_bytes(TemporaryOutput& output) {
  if (output.reader < 0) {
    return 0;  // a target the user may write but not read: its bytes cannot be kept
  }
  output.saved_directory = open_directory(AT_FDCWD, temporary_directory().c_str());
  if (output.saved_directory < 0) {
    return errno;
  }
  output.saved =
      create_temporary(output.saved_directory, output.name[0] != '\0' ? output.name : "old", 0600,
                       output.saved_name);
  if (output.saved < 0) {
    return errno;
  }
  output.saved_exists = 1;
  int error = copy_range(output.reader, output.saved, 0, output.old.st_size);
  if (error == 0 && fsync(output.saved) != 0) {
    error = errno;
  }
  return error;
}

// Makes room for `size` bytes in the target before any old byte changes: reserved where the
// file system can, else the part past the old size written first. On failure the target is
// as it was: its size, the blocks it holds and its times.
int make_room(TemporaryOutput& output, off_t size, bool& tail_written) {
  const off_t old_size = output.old.st_size;
  tail_written = false;
  if (size <= old_size) {
    return 0;
  }
  int error = 0;
#ifdef FALLOC_FL_KEEP_SIZE
  if (fallocate(output.target, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
    return 0;
  }
  error = errno;
  const bool unsupported = error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
#else
  const bool unsupported = true;
#endif
  if (unsupported) {
    error = copy_range(output.copy, output.target, old_size, size);
    if (error == 0) {
      tail_written = true;
      return 0;
    }
  }
  // Blocks reserved or written past the old end are given back.
  if (ftruncate(output.target, old_size) != 0 && error == 0) {
    error = errno;
  }
  restore_times(output);
  return error;
}

}  // namespace

namespace step {

int entry_changed_error() { return ESTALE; }

namespace {
sigset_t before_commit;
}  // namespace

Held::Held() {
  sigset_t held;
  sigemptyset(&held);
  for (const int number : kEndingSignals) {
    sigaddset(&held, number);
  }
  sigprocmask(SIG_BLOCK, &held, &before_commit);
}
Held::~Held() { sigprocmask(SIG_SETMASK, &before_commit, nullptr); }

std::size_t count() { return outputs_used; }
Route route(std::size_t output) { return outputs[output].route; }

bool entry_unchanged(std::size_t i) {
  const TemporaryOutput& output = outputs[i];
  return output.route != Route::kRenamed || names_target(output.directory, output.name, output);
}

bool modified_after_source(std::size_t i) {
  const TemporaryOutput& output = outputs[i];
  if (!output.guarded || output.created != 0) {
    return false;
  }
  const timespec& t = output.old.st_mtim;
  return t.tv_sec > output.source_time.tv_sec ||
         (t.tv_sec == output.source_time.tv_sec && t.tv_nsec > output.source_time.tv_nsec);
}

bool holds_new_bytes(std::size_t i) {
  TemporaryOutput& output = outputs[i];
  if (output.bytes == Bytes::kNotCompared) {
    const Descriptor written(new_bytes(output));
    compare_bytes(output, written.get());
  }
  return output.bytes == Bytes::kSame;
}

int exchange(std::size_t i) {
  TemporaryOutput& output = outputs[i];
  const int at = output.directory;
  if (renameat2(at, output.temporary, at, output.name, RENAME_EXCHANGE) == 0) {
    output.kept = Kept::kExchanged;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return errno;
  }
  // No exchange on this file system: the old file gets a second name first, a link where the
  // file system has them (so that the entry never goes missing), else the entry itself.
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!copy_name(temporary_name(output.name), output.backup)) {
      return ENAMETOOLONG;
    }
    if (linkat(at, output.name, at, output.backup, 0) == 0 ||
        (errno != EEXIST && renameat2(at, output.name, at, output.backup, RENAME_NOREPLACE) == 0)) {
      error = 0;
      break;
    }
    error = errno;
    if (error != EEXIST) {
      return error;
    }
  }
  if (error != 0) {
    return error;
  }
  if (renameat(at, output.temporary, at, output.name) != 0) {
    error = errno;
    renameat(at, output.backup, at, output.name);  // the old file back under its name
    unlinkat(at, output.backup, 0);
    return error;
  }
  output.exists = 0;
  output.kept = Kept::kBackup;
  return 0;
}

int exchange_back(std::size_t i, std::string& kept) {
  TemporaryOutput& output = outputs[i];
  const int at = output.directory;
  if (output.kept == Kept::kExchanged) {
    if (renameat2(at, output.temporary, at, output.name, RENAME_EXCHANGE) != 0) {
      kept = shown_path(output.where, output.temporary);
      output.exists = 0;  // it holds the old file: left for the user
      return errno;
    }
  } else if (renameat(at, output.backup, at, output.name) != 0) {
    kept = shown_path(output.where, output.backup);
    return errno;
  }
  output.kept = Kept::kNone;
  return 0;
}

int copy_over(std::size_t i, std::string& kept) {
  TemporaryOutput& output = outputs[i];
  struct stat status;
  if (fstat(output.copy, &status) != 0) {
    return errno;
  }
  int error = save_old_bytes(output);
  if (error == 0) {
    bool tail_written = false;
    error = make_room(output, status.st_size, tail_written);
    if (error != 0) {
      return error;
    }
    const off_t end = tail_written ? output.old.st_size : status.st_size;
    error = copy_range(output.copy, output.target, 0, end);
    if (error == 0 &&
        (ftruncate(output.target, status.st_size) != 0 || fsync(output.target) != 0)) {
      error = errno;
    }
    if (error != 0) {
      write_back(output, kept);
    }
  }
  output.created = 0;
  return error;
}

int copy_back(std::size_t i, std::string& kept) { return write_back(outputs[i], kept); }

void mark_remade(std::size_t i) {
  const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};  // both: all a writer may set
  futimens(outputs[i].target, times);
}

void finish(std::size_t i, std::string& left, int& left_error, std::string& unsynced,
            int& unsynced_error) {
  TemporaryOutput& output = outputs[i];
  output.created = 0;
  if (output.route == Route::kCopied) {
    return;  // the saved bytes go with the other temporary files
  }
  char* old = output.kept == Kept::kExchanged ? output.temporary : output.backup;
  if (unlinkat(output.directory, old, 0) != 0 && left.empty()) {
    left_error = errno;
    left = shown_path(output.where, old);
  }
  output.exists = 0;
  output.kept = Kept::kNone;
  // The new entry made durable. A handle that may only search the directory cannot sync it:
  // the directory is opened for reading for that, where the user may read it.
  if (fsync(output.directory) == 0) {
    return;
  }
  int error = errno;
  if (error == EBADF) {
    const Descriptor readable(openat(output.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error = readable.get() >= 0 && fsync(readable.get()) == 0 ? 0 : errno;
  }
  if (error != 0 && error != EINVAL && unsynced.empty()) {
    unsynced_error = error;
    unsynced = output.where;
  }
}

void close_all() {
  for (std::size_t i = 0; i < outputs_used; ++i) {
    close_slot(outputs[i]);
  }
  outputs_used = 0;  // every output is done with: a later one starts afresh
}

}  // namespace step

namespace {}  // namespace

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
  failed_tmpdir.clear();
  if (outputs_used == outputs.size()) {
    error = EMFILE;
    return nullptr;
  }
  const std::size_t slot = outputs_used;
  TemporaryOutput& output = outputs[slot];
  output = TemporaryOutput{};
  output.route = Route::kInPlace;
  output.directory = output.target = output.copy = output.reader = output.saved = -1;
  output.saved_directory = -1;
  const std::string name = last_component(path);
  Descriptor directory(open_directory(AT_FDCWD, directory_of(path).c_str()));
  if (directory.get() < 0) {
    error = errno;
    return nullptr;
  }
  bool created = false;
  Descriptor target(open_target(directory.get(), name.c_str(), created, held));
  if (target.get() < 0 || fstat(target.get(), &output.old) != 0) {
    error = errno;
    return nullptr;
  }
  ++outputs_used;
  if (!S_ISREG(output.old.st_mode)) {
    return open_in_place(target.release(), error);  // its slot stays kInPlace
  }
  SlotGuard guard(slot);
  output.target = target.release();
  output.where = directory_of(path);
  // The entry that names the opened file: the one asked for, or the end of its links.
  std::string entry = name;
  if (names_target(directory.get(), name.c_str(), output)) {
    output.directory = directory.release();
  } else {
    output.directory = entry_of(directory.get(), name, output.old, entry, output.where);
  }
  if (output.directory >= 0 && !copy_name(entry, output.name)) {
    close_fd(output.directory);
  }
  output.created = created && output.directory >= 0 ? 1 : 0;
  output.reader = open_reader(output.target, output.old);
  const int fd = open_temporary(output, name, error);
  if (fd < 0) {
    return nullptr;
  }
  output.stream = fdopen(fd, "wb");
  if (output.stream == nullptr) {
    error = errno;
    close(fd);
    return nullptr;
  }
  guard.keep();
  error = 0;
  return output.stream;
}

FileIdentity identity_of(std::FILE* file) {
  if (const TemporaryOutput* output = slot_of(file); output != nullptr) {
    return {static_cast<std::uint64_t>(output->old.st_dev),
            static_cast<std::uint64_t>(output->old.st_ino), true};
  }
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {};
  }
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          true};
}

void keep_edits(std::FILE* output, std::FILE* source) {
  struct stat status;
  if (fstat(fileno(source), &status) != 0) {
    return;
  }
  if (TemporaryOutput* slot = slot_of(output); slot != nullptr) {
    slot->guarded = true;
    slot->source_time = status.st_mtim;
  }
}

std::string left_after_discard(int& error) {
  error = left_error;
  if (left_error == 0) {
    return {};
  }
  left_error = 0;
  return shown_path(outputs[left_slot].where, left_name);
}

std::string failed_temporary_directory() { return failed_tmpdir; }

std::size_t write_bytes(std::FILE* file, const void* data, std::size_t n, int& error) {
  errno = 0;
  const std::size_t done = std::fwrite(data, 1, n, file);
  error = done < n ? errno : 0;
  return done;
}

int sync_output(std::FILE* file) {
  const int fd = fileno(file);
  // New bytes equal to the old ones leave the old file in place: nothing to make durable.
  if (TemporaryOutput* output = slot_of(file); output != nullptr) {
    compare_bytes(*output, fd);
    if (output->bytes == Bytes::kSame) {
      return 0;
    }
  }
  if (fd < 0 || fsync(fd) == 0 || errno == EINVAL || errno == EROFS) {
    return 0;  // no descriptor: a stream of the program's own; EINVAL, EROFS: a device or a pipe
  }
  return errno;
}

void discard_outputs() { remove_temporary_outputs(); }

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

Sharing standard_streams_sharing() {
  struct stat out = {};
  struct stat err = {};
  if (fstat(1, &out) != 0 || fstat(2, &err) != 0) {
    return Sharing::kSameFile;  // not known: the order is kept
  }
  if (out.st_dev != err.st_dev || out.st_ino != err.st_ino) {
    return Sharing::kApart;
  }
  if (!S_ISREG(out.st_mode) && !S_ISBLK(out.st_mode)) {
    return Sharing::kOneOffset;  // a pipe, a FIFO, a socket, a terminal: no offset
  }
  const int out_flags = fcntl(1, F_GETFL);
  const int err_flags = fcntl(2, F_GETFL);
  if (out_flags != -1 && err_flags != -1 && (out_flags & O_APPEND) != 0 &&
      (err_flags & O_APPEND) != 0) {
    return Sharing::kOneOffset;  // every write at the file's end
  }
  // One open file (2>&1): one offset. A system without kcmp (or one that refuses it) keeps
  // the streams' lines apart, in order.
  const pid_t self = getpid();
  if (syscall(SYS_kcmp, self, self, KCMP_FILE, 1, 2) == 0) {
    return Sharing::kOneOffset;
  }
  return Sharing::kSameFile;
}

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
