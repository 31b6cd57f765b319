// Both programs against failing devices, short writes, fatal errors past the first buffer,
// FIFOs, a keyboard break and arbitrary bytes: no crash, no hang, no record lost that was
// promised, and no failure reported as success.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/byte_io.h"
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::kRecordSize;

std::string location(std::uint64_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(offset >> 16 & 0xFFFF),
                static_cast<unsigned>(offset & 0xFFFF));
  return text;
}

std::string fatal(int number, std::uint64_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %s.\n", number, location(offset).c_str());
  return text;
}

// A menu of `entries` entries with display lines of 30 to 70 characters and entry lines of
// several options, as text files.
struct TextMenu {
  std::string display;
  std::string command;
};
TextMenu generated_menu(int entries) {
  TextMenu m{"", "14 1 Generated menu\r\n"};
  for (int k = 1; k <= entries; ++k) {
    const std::string n = std::to_string(k);
    m.display += "\x1b[1;3" + std::to_string(k % 8) + "m" + n + "\x1b[0m  Door number " + n +
                 std::string(static_cast<std::size_t>(k % 40), '.') + "\r\n";
    m.command += std::to_string(k % 200 + 1) + " /SEC=" + n + " /N1=" + std::to_string(k % 256) +
                 " /ST1=480 /FGC=" + std::to_string(k % 16) +
                 " /HOT=" + static_cast<char>('A' + k % 26) + " /MIS=DOOR " + n + "\r\n";
  }
  return m;
}

// The files of one run, read back after it.
struct Files {
  RunResult run;
  std::string menu, display, command;
};

Files read_back(const TempDir& dir, RunResult run) {
  Files f{std::move(run), "", "", ""};
  for (auto [name, bytes] : {std::pair{"main.mnu", &f.menu}, std::pair{"main.dis", &f.display},
                             std::pair{"main.cmd", &f.command}}) {
    if (fs::is_regular_file(fs::symlink_status(dir / name))) {  // not a device linked in
      *bytes = read_file(dir / name);
    }
  }
  return f;
}

Files join(const TextMenu& m, std::string_view prefix = "") {
  TempDir dir;
  write_file(dir / "main.dis", m.display);
  write_file(dir / "main.cmd", m.command);
  return read_back(dir, run(dir.path(), kPageweld, {"main"}, prefix));
}

Files split(const std::string& menu, std::string_view prefix = "") {
  TempDir dir;
  write_file(dir / "main.mnu", menu);
  return read_back(dir, run(dir.path(), kPagesnip, {"main"}, prefix));
}

// A program started in `dir` with its standard output in dir/.out and its standard error in
// dir/.err, for tests that act while it runs (feeding a FIFO, sending a signal).
class Started {
 public:
  Started(const fs::path& dir, const char* program) : out_(dir / ".out"), err_(dir / ".err") {
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = open("/dev/null", O_RDWR);
      if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || null < 0 || dup2(null, 0) < 0 ||
          dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(120);
      }
      for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::signal(number, SIG_DFL);
      }
      const rlimit no_core{0, 0};  // SIGQUIT's default action leaves no core file
      setrlimit(RLIMIT_CORE, &no_core);
      execl(program, program, "main", static_cast<char*>(nullptr));
      _exit(121);
    }
  }
  ~Started() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  std::string out() const { return fs::exists(out_) ? read_file(out_) : ""; }
  std::string err() const { return fs::exists(err_) ? read_file(err_) : ""; }

  // Waits until standard output holds `text`; false after `seconds`.
  bool wait_for_output(std::string_view text, int seconds = 20) const {
    for (int i = 0; i < seconds * 100; ++i) {
      if (out() == text) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void signal(int number) const { kill(pid_, number); }

  // The exit status, 128 + the signal that ended it, or -1 when it is still running after
  // `seconds` (it is then killed).
  int wait(int seconds = 20) {
    for (int i = 0; i < seconds * 100; ++i) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  fs::path out_;
  fs::path err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// Writes `bytes` into the FIFO at `path`; blocks until the program opens it for reading.
void feed_fifo(const fs::path& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0) << path;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  close(fd);
}

void make_fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

// --- Full device and short writes -------------------------------------------------------------

// The full device is made in each test's directory and the output is a link to it: the
// device is written in place, and stays a device.
TEST(FullDevice, EveryOutputFileOnAFullDeviceIsFatal101AtItsStart) {
  const TextMenu example{read_file(fs::path(EXAMPLES_DIR) / "main.dis"),
                         read_file(fs::path(EXAMPLES_DIR) / "main.cmd")};
  const std::string example_menu = join(example).menu;
  ASSERT_FALSE(example_menu.empty());
  const std::tuple<const char*, const char*, std::string, std::string> cases[] = {
      {kPageweld, "main.mnu", kWeldBanner, "pageweld"},
      {kPagesnip, "main.dis", kSnipBanner, "pagesnip"},
      {kPagesnip, "main.cmd", kSnipBanner, "pagesnip"},
  };
  for (const auto& [program, output, banner, name] : cases) {
    SCOPED_TRACE(output);
    TempDir dir;
    write_file(dir / "main.dis", example.display);
    write_file(dir / "main.cmd", example.command);
    write_file(dir / "main.mnu", example_menu);
    fs::remove(dir / output);
    if (const std::string why = make_full_device(dir / "full"); !why.empty()) {
      GTEST_SKIP() << why;
    }
    fs::create_symlink("full", dir / output);
    const RunResult r = run(dir.path(), program, {"main"});
    EXPECT_EQ(r.out, banner + "Runtime error 101 at 0000:0000.\n");
    EXPECT_EQ(r.err, name + ": " + output + ": cannot write at byte 0: No space left on device\n");
    EXPECT_EQ(r.status, 101);
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir / "full")));
    EXPECT_TRUE(fs::is_symlink(dir / output));
  }
}

// A console that takes no output changes nothing: standard output closed, on a full device,
// or a pipe whose reader has gone (SIGPIPE left to its default, as a shell leaves it). The
// command file's unknown options give thousands of warnings, more than a pipe holds.
TEST(Console, OutputThatFailsLeavesTheConversionAsItWouldBe) {
  // A shell cannot restore a signal ignored when it started: the programs get SIGPIPE at its
  // default whatever this process was given.
  std::signal(SIGPIPE, SIG_DFL);
  std::string command = "7 0 \r\n";
  for (int k = 0; k < 4000; ++k) {
    command += "1 /SEC=1 /XYZ=" + std::to_string(k) + "\r\n";
  }
  const std::string display(4000 * 3, 'a');
  const std::string menu = join({display, command}).menu;
  ASSERT_EQ(menu.size(), 4001 * kRecordSize);
  const std::string text = split(menu).command;
  const std::tuple<const char*, std::string> consoles[] = {
      {"closed", "{ PROGRAM main >&-; echo $? >status; }"},
      {"a full device", "{ PROGRAM main >full; echo $? >status; }"},
      {"head -1", "{ PROGRAM main; echo $? >status; } | head -1 >/dev/null"},
  };
  for (const char* program : {kPageweld, kPagesnip}) {
    for (const auto& [console, shell] : consoles) {
      SCOPED_TRACE(testing::Message() << program << ", standard output " << console);
      TempDir dir;
      if (console == std::string("a full device") && !make_full_device(dir / "full").empty()) {
        continue;  // the full devices of the other tests say why
      }
      const bool joiner = program == std::string(kPageweld);
      if (joiner) {
        write_file(dir / "main.dis", display);
        write_file(dir / "main.cmd", command);
      } else {
        write_file(dir / "main.mnu", menu);
      }
      std::string line = shell;
      line.replace(line.find("PROGRAM"), 7, shell_quote(program));
      const int raw =
          std::system(("cd " + shell_quote(dir.path().string()) + " && " + line).c_str());
      ASSERT_TRUE(WIFEXITED(raw));
      EXPECT_EQ(read_file(dir / "status"), "0\n");
      const Files f = read_back(dir, {});
      if (joiner) {
        EXPECT_EQ(f.menu, menu) << first_difference(f.menu, menu);
      } else {
        EXPECT_EQ(f.command, text) << first_difference(f.command, text);
      }
    }
  }
}

// A standard descriptor closed at start-up is opened on the null device before any file, so
// that no file the program opens takes its place. Seen while the program waits to open a FIFO.
TEST(Console, ClosedStandardDescriptorsAreOpenedOnTheNullDevice) {
  if (!fs::exists("/proc/self/fd")) {
    GTEST_SKIP() << "no /proc/self/fd to look at another process's descriptors";
  }
  TempDir dir;
  make_fifo(dir / "main.dis");
  write_file(dir / "main.cmd", "7 0 \r\n");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) {
      _exit(120);
    }
    close(0);
    close(1);
    close(2);
    execl(kPageweld, kPageweld, "main", static_cast<char*>(nullptr));
    _exit(121);
  }
  ASSERT_GT(pid, 0);
  const fs::path process = fs::path("/proc") / std::to_string(pid);
  const fs::path fds = process / "fd";
  const fs::path program = fs::canonical(kPageweld);
  std::string targets;
  for (int i = 0; i < 2000 && targets.empty(); ++i) {  // until the program has the three open
    std::error_code ignored;
    if (fs::read_symlink(process / "exe", ignored) == program && fs::exists(fds / "2", ignored)) {
      targets = fs::read_symlink(fds / "0", ignored).string() + " " +
                fs::read_symlink(fds / "1", ignored).string() + " " +
                fs::read_symlink(fds / "2", ignored).string();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(targets, "/dev/null /dev/null /dev/null");
}

// /proc/self/mem opens for reading and writing, and every read or write at offset 0 fails
// with EIO: a device error that is not a lack of room.
TEST(DeviceError, ReadAndWriteFailuresCarryTheSystemErrorNumber) {
  if (!fs::exists("/proc/self/mem")) {
    GTEST_SKIP() << "no /proc/self/mem";
  }
  const TextMenu m = generated_menu(3);
  const Files joined = join(m);
  ASSERT_EQ(joined.run.status, 0);
  struct DeviceCase {
    const char* program;
    const char* file;
  };
  const DeviceCase cases[] = {
      {kPageweld, "main.cmd"}, {kPageweld, "main.dis"}, {kPageweld, "main.mnu"},
      {kPagesnip, "main.mnu"}, {kPagesnip, "main.dis"}, {kPagesnip, "main.cmd"},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " with " << c.file << " failing");
    TempDir dir;
    write_file(dir / "main.dis", m.display);
    write_file(dir / "main.cmd", m.command);
    write_file(dir / "main.mnu", joined.menu);
    fs::remove(dir / c.file);
    fs::create_symlink("/proc/self/mem", dir / c.file);
    const bool joiner = c.program == std::string(kPageweld);
    // The splitter is forced: /proc/self/mem is always modified later than the menu file.
    const Files f = read_back(dir, run(dir.path(), c.program,
                                       joiner ? std::vector<std::string>{"main"}
                                              : std::vector<std::string>{"-f", "main"}));
    EXPECT_EQ(f.run.out, (joiner ? kWeldBanner : kSnipBanner) + fatal(EIO, 0));
    EXPECT_EQ(f.run.status, EIO);
    // Every file but the failing one is left as it was.
    for (auto [name, bytes, old] : {std::tuple{"main.mnu", &f.menu, &joined.menu},
                                    std::tuple{"main.dis", &f.display, &m.display},
                                    std::tuple{"main.cmd", &f.command, &m.command}}) {
      if (name != std::string(c.file)) {
        EXPECT_EQ(*bytes, *old) << name;
      }
    }
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

// A file-size limit (ulimit -f), SIGXFSZ left as the shell leaves it: the write that crosses
// it stores part of its bytes, the next is refused with EFBIG, so 101, and the file written is
// removed. The limit is 1000 blocks: 512000 or 1024000 bytes, as the shell counts them; either
// lies past the first write buffer.
constexpr std::string_view kFileSizeLimit = "ulimit -f 1000;";
constexpr std::size_t kLimits[] = {512000, 1024000};

TEST(ShortWrite, JoinerStopsWith101AtTheRecordThatCrossesTheLimitAndLeavesNoMenu) {
  const TextMenu m = generated_menu(3000);  // 3001 records, past the limit
  const Files whole = join(m);
  ASSERT_EQ(whole.run.status, 0);
  ASSERT_GT(whole.menu.size(), kLimits[1]);
  TempDir dir;
  write_file(dir / "main.dis", m.display);
  write_file(dir / "main.cmd", m.command);
  const Files cut = read_back(dir, run(dir.path(), kPageweld, {"main"}, kFileSizeLimit));
  EXPECT_EQ(cut.run.status, 101);
  std::vector<std::string> expected;
  for (const std::size_t limit : kLimits) {
    ASSERT_NE(limit % kRecordSize, 0u) << "the limit falls inside a record";
    expected.push_back(kWeldBanner + fatal(101, limit / kRecordSize * kRecordSize));
  }
  EXPECT_NE(std::find(expected.begin(), expected.end(), cut.run.out), expected.end())
      << cut.run.out;
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis");
}

// 1160 blocks of 512 or 1024 bytes are 1280 or 2560 records exactly: the write that meets the
// limit stores whole records, and the first record it could not store is the one reported.
TEST(ShortWrite, LimitOnARecordBoundaryReportsTheFirstRecordNotStored) {
  const TextMenu m = generated_menu(3000);
  const Files whole = join(m);
  ASSERT_EQ(whole.run.status, 0);
  TempDir dir;
  write_file(dir / "main.dis", m.display);
  write_file(dir / "main.cmd", m.command);
  const Files cut = read_back(dir, run(dir.path(), kPageweld, {"main"}, "ulimit -f 1160;"));
  EXPECT_EQ(cut.run.status, 101);
  std::vector<std::string> expected;
  for (const std::size_t limit : {std::size_t{1160} * 512, std::size_t{1160} * 1024}) {
    ASSERT_GT(limit, menu::kWriteBufferSize) << "the limit falls after the first buffer";
    ASSERT_LT(limit, whole.menu.size());
    ASSERT_EQ(limit % kRecordSize, 0u) << "the limit falls on a record boundary";
    expected.push_back(kWeldBanner + fatal(101, limit));
  }
  EXPECT_NE(std::find(expected.begin(), expected.end(), cut.run.out), expected.end())
      << cut.run.out;
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis");
}

// Runs `program` on main in `dir` with the file-size limit at exactly `bytes` (the shells count
// ulimit -f in blocks of different sizes): set on this process for the child to inherit, then
// put back.
RunResult run_with_size_limit(const TempDir& dir, const char* program, std::size_t bytes) {
  rlimit old{};
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit cut = old;
  cut.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
  RunResult r = run(dir.path(), program, {"main"});
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  return r;
}

// The limit exactly at the end of the first write buffer: the buffer goes out whole, and the
// next write, the first of a new buffer, stores nothing. The record reported is the one that
// spans the two buffers, whose first bytes were stored.
TEST(ShortWrite, WriteRefusedAtTheStartOfABufferReportsTheRecordThatSpansTheTwo) {
  const TextMenu m = generated_menu(700);  // 701 records, past the first buffer
  TempDir dir;
  write_file(dir / "main.dis", m.display);
  write_file(dir / "main.cmd", m.command);
  ASSERT_NE(menu::kWriteBufferSize % kRecordSize, 0u) << "a record spans the two buffers";
  ASSERT_GT(701 * kRecordSize, menu::kWriteBufferSize);
  const RunResult r = run_with_size_limit(dir, kPageweld, menu::kWriteBufferSize);
  EXPECT_EQ(r.status, 101);
  // 0003:FE40: the record that starts 464 bytes before the end of the buffer.
  EXPECT_EQ(r.out, kWeldBanner + fatal(101, menu::kWriteBufferSize / kRecordSize * kRecordSize));
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis");
}

// When both text files fail as their held output goes out at a stop, the first failure is the
// one reported: the display file's, whose buffer goes out first (its lines are written before
// the entry lines that follow them). A menu whose last record is short (100), and a limit that
// both text files pass. The menu comes through a FIFO, whose size is not known at the start:
// a regular menu of that size is refused before anything is written.
TEST(ShortWrite, BothTextFilesFailingAtAStopReportTheFirstFailure) {
  const std::string menu = join(generated_menu(200)).menu + "xyz";
  const Files whole = split(menu.substr(0, menu.size() - 3));
  ASSERT_EQ(whole.run.status, 0);
  constexpr std::size_t kLimit = 1024;
  // The start of each file's line that holds its byte at the limit.
  std::size_t cuts[2] = {0, 0};
  const std::string* texts[2] = {&whole.display, &whole.command};
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(texts[i]->size(), kLimit);
    for (std::size_t end = texts[i]->find("\r\n"); end + 2 <= kLimit;
         end = texts[i]->find("\r\n", end + 2)) {
      cuts[i] = end + 2;
    }
  }
  ASSERT_NE(cuts[0], cuts[1]) << "the two failures are told apart";
  TempDir dir;
  make_fifo(dir / "main.mnu");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit cut = old;
  cut.rlim_cur = kLimit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);  // a FIFO's writes are not held to it
  Started program(dir.path(), kPagesnip);
  feed_fifo(dir / "main.mnu", menu);
  RunResult r;
  r.status = program.wait();
  r.out = program.out();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, kSnipBanner + fatal(101, cuts[0]));  // 0000:03F6
  EXPECT_EQ(directory_listing(dir.path()), ".err .out main.mnu");
}

TEST(ShortWrite, SplitterStopsAtTheLineThatDidNotFitAndLeavesTheTextFiles) {
  // Both text files run past the limit.
  const std::string menu = join(generated_menu(25000)).menu;
  const Files whole = split(menu);
  ASSERT_EQ(whole.run.status, 0);
  ASSERT_GT(std::min(whole.display.size(), whole.command.size()), kLimits[1]);
  TempDir dir;
  write_file(dir / "main.mnu", menu);
  write_file(dir / "main.dis", "old display\r\n");
  write_file(dir / "main.cmd", "7 0 old\r\n");
  const Files cut = read_back(dir, run(dir.path(), kPagesnip, {"main"}, kFileSizeLimit));
  EXPECT_EQ(cut.run.status, 101);
  // The location is the start of the line, in either file, that holds the limit's byte: the
  // file that met it first stops the split, and the other may meet it too as its buffer goes
  // out at the stop.
  std::vector<std::string> locations;
  for (const std::string* full : {&whole.display, &whole.command}) {
    for (const std::size_t limit : kLimits) {
      const std::size_t last_end = full->rfind("\r\n", limit - 2);
      const std::size_t line = last_end == std::string::npos ? 0 : last_end + 2;
      locations.push_back(kSnipBanner + fatal(101, line));
    }
  }
  EXPECT_NE(std::find(locations.begin(), locations.end(), cut.run.out), locations.end())
      << cut.run.out;
  EXPECT_EQ(cut.display, "old display\r\n");
  EXPECT_EQ(cut.command, "7 0 old\r\n");
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
}

// A sync that fails after every write succeeded is a fatal error at the end of the file, and
// the file is not replaced: EIO keeps its number, ENOSPC (a network file system that finds no
// room only then) is 101.
TEST(FailedSync, IsFatalAtTheEndOfTheFileAndReplacesNothing) {
  // Sanitizer runtimes insist on coming first among the libraries; the preloaded one comes
  // before them.
  const std::string preload =
      "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(FAILING_FSYNC_PATH) +
      " FAILING_FSYNC_ERRNO=";
  const TextMenu m = generated_menu(20);
  const std::string menu = join(m).menu;
  const std::pair<int, int> errors[] = {{EIO, EIO}, {ENOSPC, 101}};
  for (const auto& [error, number] : errors) {
    for (const char* program : {kPageweld, kPagesnip}) {
      SCOPED_TRACE(testing::Message() << program << ", fsync failing with " << error);
      TempDir dir;
      write_file(dir / "main.dis", "old display\r\n");
      write_file(dir / "main.cmd", "7 0 old\r\n");
      write_file(dir / "main.mnu", "old menu");
      const bool joiner = program == std::string(kPageweld);
      if (joiner) {
        write_file(dir / "main.dis", m.display);
        write_file(dir / "main.cmd", m.command);
      } else {
        write_file(dir / "main.mnu", menu);
      }
      const Files f = read_back(
          dir, run(dir.path(), preloadable(program), {"main"}, preload + std::to_string(error)));
      // The joiner's one output, the splitter's first: the display file.
      const std::uint64_t end = joiner ? menu.size() : split(menu).display.size();
      EXPECT_EQ(f.run.out, (joiner ? kWeldBanner : kSnipBanner) + fatal(number, end));
      EXPECT_EQ(f.run.err, std::string(joiner ? "pageweld: main.mnu" : "pagesnip: main.dis") +
                               ": cannot sync to its device: " + std::strerror(error) + "\n");
      EXPECT_EQ(f.run.status, number);
      EXPECT_EQ(joiner ? f.menu : f.display + f.command,
                joiner ? "old menu" : "old display\r\n7 0 old\r\n");
      EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
    }
  }
}

// A write that stores nothing and names no reason is a lack of room: 101, at the first byte,
// with the text that says so, and nothing replaced.
TEST(ShortWrite, WriteThatStoresNothingAndNamesNoReasonIs101) {
  const std::string preload =
      "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(SILENT_WRITE_PATH);
  const TextMenu m = generated_menu(3);
  for (const char* program : {kPageweld, kPagesnip}) {
    SCOPED_TRACE(program);
    TempDir dir;
    const bool joiner = program == std::string(kPageweld);
    write_file(dir / "main.dis", joiner ? m.display : "old display\r\n");
    write_file(dir / "main.cmd", joiner ? m.command : "7 0 old\r\n");
    write_file(dir / "main.mnu", joiner ? "old menu" : join(m).menu);
    const Files f = read_back(dir, run(dir.path(), preloadable(program), {"main"}, preload));
    EXPECT_EQ(f.run.out, (joiner ? kWeldBanner : kSnipBanner) + fatal(101, 0));
    EXPECT_EQ(f.run.err, std::string(joiner ? "pageweld: main.mnu" : "pagesnip: main.cmd") +
                             ": cannot write at byte 0: the file took only part of what was "
                             "written\n");
    EXPECT_EQ(f.run.status, 101);
    EXPECT_EQ(joiner ? f.menu : f.display + f.command,
              joiner ? "old menu" : "old display\r\n7 0 old\r\n");
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

// --- Fatal errors past the first buffer -------------------------------------------------------

TEST(FatalMidFile, BadFunctionNumberPastSeveralBuffersLeavesNoMenu) {
  // 10 entries: inside the first buffer and the first 64 KiB of the command file; 3000: the
  // menu has been flushed several times and the location's high word is not 0.
  for (const int entries_before : {10, 3000}) {
    SCOPED_TRACE(testing::Message() << entries_before << " entries before the bad one");
    const TextMenu before = generated_menu(entries_before);
    const TextMenu bad{before.display + before.display,
                       before.command + "\r\n   abc /SEC=5\r\n" +
                           before.command.substr(before.command.find("\r\n") + 2)};
    TempDir dir;
    write_file(dir / "main.dis", bad.display);
    write_file(dir / "main.cmd", bad.command);
    const RunResult stopped = run(dir.path(), kPageweld, {"main"});
    const std::size_t token = bad.command.find("abc /SEC=5");
    EXPECT_EQ(stopped.out, kWeldBanner + fatal(106, token));
    EXPECT_EQ(stopped.status, 106);
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis");
  }
}

TEST(FatalMidFile, ShortLastRecordPastSeveralBuffersLeavesTheTextFilesAsTheyWere) {
  const std::string menu = join(generated_menu(3000)).menu;
  // A header alone plus 1 byte (465 bytes), and 3001 records plus 1 byte, whose text files
  // have passed their first buffer.
  for (const std::size_t records : {std::size_t{1}, menu.size() / kRecordSize}) {
    SCOPED_TRACE(testing::Message() << records << " records and 1 byte");
    TempDir dir;
    write_file(dir / "main.mnu", menu.substr(0, records * kRecordSize) + "\x07");
    write_file(dir / "main.dis", "old display\r\n");
    write_file(dir / "main.cmd", "7 0 old\r\n");
    const Files stopped = read_back(dir, run(dir.path(), kPagesnip, {"main"}));
    EXPECT_EQ(stopped.run.out, kSnipBanner + fatal(100, records * kRecordSize));
    EXPECT_EQ(stopped.run.status, 100);
    EXPECT_EQ(stopped.display, "old display\r\n");
    EXPECT_EQ(stopped.command, "7 0 old\r\n");
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

// Output held in a write buffer comes before the stop: when a full device refuses it, that is
// the failure reported, at the first record or line it did not take.
// The splitter's menu is a FIFO: the size of a regular one is checked before anything is
// written.
TEST(FatalMidFile, HeldOutputThatDoesNotFitIsReportedBeforeALaterStop) {
  const TextMenu m = generated_menu(10);
  const std::string menu = join(m).menu;
  struct HeldCase {
    const char* program;
    const char* full;   // the output on a full device
    std::string after;  // what stops the run after the held output
  };
  const HeldCase cases[] = {
      {kPageweld, "main.mnu", "   abc /SEC=5\r\n"},  // a bad function number: 106 otherwise
      {kPagesnip, "main.dis", "\x07"},               // a short record: 100 otherwise
      {kPagesnip, "main.cmd", "\x07"},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " with " << c.full << " on a full device");
    TempDir dir;
    const bool joiner = c.program == std::string(kPageweld);
    write_file(dir / "main.dis", m.display);
    write_file(dir / "main.cmd", joiner ? m.command + c.after : m.command);
    fs::remove(dir / c.full);
    if (const std::string why = make_full_device(dir / c.full); !why.empty()) {
      GTEST_SKIP() << why;
    }
    Files f;
    if (joiner) {
      f = read_back(dir, run(dir.path(), c.program, {"main"}));
    } else {
      make_fifo(dir / "main.mnu");
      Started program(dir.path(), c.program);
      feed_fifo(dir / "main.mnu", menu + c.after);
      f.run.status = program.wait();
      f.run.out = program.out();
      f = read_back(dir, f.run);
    }
    EXPECT_EQ(f.run.out, (joiner ? kWeldBanner : kSnipBanner) + fatal(101, 0));
    EXPECT_EQ(f.run.status, 101);
    if (!joiner) {  // the other text file is left as it was
      EXPECT_EQ(c.full == std::string("main.dis") ? f.command : f.display,
                c.full == std::string("main.dis") ? m.command : m.display);
    }
  }
}

// --- FIFOs and the keyboard break -------------------------------------------------------------

TEST(Fifo, EachInputMayBeAFifo) {
  const TextMenu m = generated_menu(20);
  const Files expected_menu = join(m);
  const Files expected_text = split(expected_menu.menu);
  struct FifoCase {
    const char* program;
    std::vector<std::string> fifos;  // fed in this order, as the program opens them
  };
  const FifoCase cases[] = {
      {kPageweld, {"main.dis"}},
      {kPageweld, {"main.cmd"}},
      {kPageweld, {"main.dis", "main.cmd"}},
      {kPagesnip, {"main.mnu"}},
  };
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.program << " with FIFO " << c.fifos.front() << " of " << c.fifos.size());
    TempDir dir;
    const std::pair<const char*, const std::string*> inputs[] = {
        {"main.dis", &m.display}, {"main.cmd", &m.command}, {"main.mnu", &expected_menu.menu}};
    const bool joiner = c.program == std::string(kPageweld);
    for (const auto& [name, bytes] : inputs) {
      if (std::find(c.fifos.begin(), c.fifos.end(), name) != c.fifos.end()) {
        make_fifo(dir / name);
      } else if (joiner != (std::string(name) == "main.mnu")) {
        write_file(dir / name, *bytes);
      }
    }
    Started program(dir.path(), c.program);
    for (const std::string& fifo : c.fifos) {
      for (const auto& [name, bytes] : inputs) {
        if (fifo == name) {
          feed_fifo(dir / name, *bytes);
        }
      }
    }
    ASSERT_EQ(program.wait(), 0) << program.out();
    EXPECT_EQ(program.out(), (joiner ? kWeldBanner : kSnipBanner) + kDone);
    const Files f = read_back(dir, {});
    if (joiner) {
      EXPECT_EQ(f.menu, expected_menu.menu);
    } else {
      EXPECT_EQ(f.display, expected_text.display);
      EXPECT_EQ(f.command, expected_text.command);
    }
  }
}

// An output that is a FIFO is written in place: the reader gets every byte, and the FIFO stays.
TEST(Fifo, OutputThatIsAFifoIsWrittenInPlace) {
  const TextMenu m = generated_menu(20);
  const std::string menu = join(m).menu;
  const Files text = split(menu);
  const std::tuple<const char*, const char*, const std::string*> cases[] = {
      {kPageweld, "main.mnu", &menu},
      {kPagesnip, "main.dis", &text.display},
      {kPagesnip, "main.cmd", &text.command},
  };
  for (const auto& [program, output, expected] : cases) {
    SCOPED_TRACE(output);
    TempDir dir;
    if (program == std::string(kPageweld)) {
      write_file(dir / "main.dis", m.display);
      write_file(dir / "main.cmd", m.command);
    } else {
      write_file(dir / "main.mnu", menu);
    }
    make_fifo(dir / output);
    Started started(dir.path(), program);
    const int fd = open((dir / output).c_str(), O_RDONLY);  // until the program opens it
    ASSERT_GE(fd, 0);
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    EXPECT_EQ(started.wait(), 0) << started.out();
    EXPECT_TRUE(got == *expected) << first_difference(got, *expected);
    EXPECT_EQ(fs::status(dir / output).type(), fs::file_type::fifo);
  }
}

// Whether `dir` holds an entry whose name begins with `prefix`, within `seconds`.
bool wait_for_entry(const fs::path& dir, const std::string& prefix, int seconds = 20) {
  for (int i = 0; i < seconds * 100; ++i) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A keyboard break ends a program with 255; SIGTERM, SIGHUP and SIGQUIT end it by the signal,
// as their default action would. Either way nothing more is printed, the outputs are left as
// they were, and the temporary files of a program waiting in a read (they exist by then) are
// removed.
TEST(Break, SignalWhileWaitingOnAFifoRemovesTheTemporariesAndEndsTheProgram) {
  struct BreakCase {
    const char* program;
    const char* fifo;
    bool writer_open;  // a writer holds the FIFO open but writes nothing: the program reads
    int signal;
    int status;
  };
  const BreakCase cases[] = {
      {kPageweld, "main.dis", false, SIGINT, 255},
      {kPageweld, "main.dis", true, SIGINT, 255},
      {kPageweld, "main.cmd", false, SIGINT, 255},
      {kPageweld, "main.cmd", true, SIGINT, 255},
      {kPagesnip, "main.mnu", false, SIGINT, 255},
      {kPagesnip, "main.mnu", true, SIGINT, 255},
      {kPageweld, "main.cmd", true, SIGTERM, 128 + SIGTERM},
      {kPagesnip, "main.mnu", true, SIGTERM, 128 + SIGTERM},
      {kPageweld, "main.dis", true, SIGHUP, 128 + SIGHUP},
      {kPagesnip, "main.mnu", true, SIGHUP, 128 + SIGHUP},
      {kPageweld, "main.cmd", true, SIGQUIT, 128 + SIGQUIT},
      {kPagesnip, "main.mnu", true, SIGQUIT, 128 + SIGQUIT},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.program << " on FIFO " << c.fifo
                                    << (c.writer_open ? ", waiting in a read" : ", waiting to open")
                                    << ", signal " << c.signal);
    TempDir dir;
    const bool joiner = c.program == std::string(kPageweld);
    if (joiner) {
      write_file(dir / "main.dis", "a\r\n");
      write_file(dir / "main.cmd", "7 0 \r\n1 /SEC=1\r\n");
      write_file(dir / "main.mnu", "old menu");
    } else {
      write_file(dir / "main.dis", "old display\r\n");
      write_file(dir / "main.cmd", "7 0 old\r\n");
    }
    fs::remove(dir / c.fifo);
    make_fifo(dir / c.fifo);
    Started program(dir.path(), c.program);
    const std::string banner = joiner ? kWeldBanner : kSnipBanner;
    ASSERT_TRUE(program.wait_for_output(banner)) << program.out();
    int writer = -1;
    if (c.writer_open) {
      writer = open((dir / c.fifo).c_str(), O_WRONLY);  // returns once the program has opened it
      ASSERT_GE(writer, 0);
      // The last output's temporary file: the program then waits in its first read.
      ASSERT_TRUE(wait_for_entry(dir.path(), joiner ? ".main.mnu." : ".main.cmd."))
          << directory_listing(dir.path());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    program.signal(c.signal);
    EXPECT_EQ(program.wait(), c.status);
    EXPECT_EQ(program.out(), banner);
    if (writer >= 0) {
      close(writer);
    }
    const Files f = read_back(dir, {});
    if (joiner) {
      EXPECT_EQ(f.menu, "old menu");
    } else {
      EXPECT_EQ(f.display, "old display\r\n");
      EXPECT_EQ(f.command, "7 0 old\r\n");
    }
    EXPECT_EQ(directory_listing(dir.path()), ".err .out main.cmd main.dis main.mnu");
  }
}

// Starts `pageweld main` in `dir` with `signal` ignored, as a caller that ignores it starts it,
// its standard output to `out`; returns the child's process id.
pid_t join_ignoring(int signal, const fs::path& dir, const std::string& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    ::signal(signal, SIG_IGN);
    if (chdir(dir.c_str()) != 0 || std::freopen(out.c_str(), "w", stdout) == nullptr) {
      _exit(120);
    }
    execl(kPageweld, kPageweld, "main", static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

// A signal the caller ignored (as nohup ignores SIGHUP) stays ignored: the run goes on.
TEST(Break, SignalIgnoredAtTheStartStaysIgnored) {
  const TextMenu m = generated_menu(3);
  const std::string menu = join(m).menu;
  TempDir dir;
  write_file(dir / "main.dis", m.display);
  make_fifo(dir / "main.cmd");
  const std::string out = (dir / ".out").string();
  const pid_t pid = join_ignoring(SIGHUP, dir.path(), out);
  ASSERT_GT(pid, 0);
  const int writer = open((dir / "main.cmd").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(wait_for_entry(dir.path(), ".main.mnu."));
  kill(pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A program that ended leaves the FIFO without a reader: a failed write, not the end of the
  // test.
  const auto before = std::signal(SIGPIPE, SIG_IGN);
  const ssize_t wrote = write(writer, m.command.data(), m.command.size());
  std::signal(SIGPIPE, before);
  close(writer);
  EXPECT_EQ(wrote, static_cast<ssize_t>(m.command.size()));
  int raw = 0;
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  EXPECT_EQ(read_file(out), kWeldBanner + kDone);
  EXPECT_EQ(read_file(dir / "main.mnu"), menu);
}

// A keyboard break ends the program even where the caller ignored SIGINT (as a shell does for
// a command started in the background): 255, the old menu as it was, no temporary left.
TEST(Break, KeyboardBreakEndsTheProgramThoughTheCallerIgnoredIt) {
  TempDir dir;
  write_file(dir / "main.dis", "a\r\n");
  write_file(dir / "main.mnu", "old menu");
  make_fifo(dir / "main.cmd");
  const std::string out = (dir / ".out").string();
  const pid_t pid = join_ignoring(SIGINT, dir.path(), out);
  ASSERT_GT(pid, 0);
  const int writer = open((dir / "main.cmd").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(wait_for_entry(dir.path(), ".main.mnu."));
  kill(pid, SIGINT);
  int raw = 0;
  pid_t ended = 0;
  for (int i = 0; i < 2000 && ended == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = waitpid(pid, &raw, WNOHANG);
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
    ADD_FAILURE() << "the break did not end the program";
  }
  close(writer);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 255) << raw;
  EXPECT_EQ(read_file(out), kWeldBanner);
  EXPECT_EQ(read_file(dir / "main.mnu"), "old menu");
  fs::remove(out);
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
}

// --- A menu whose size is not a whole number of records ----------------------------------------

// The size of a regular menu file is checked as soon as it is open: one that is not a whole
// number of records is fatal (100) at once, with the location reading would reach, before any
// text file is opened or written. Under a file-size limit of one block, a sparse menu of 1 GiB
// (352 bytes past its last whole record) so gives 100, never the 101 of a write past the
// limit; a whole number of records splits on into the limit.
TEST(ShortMenu, SizeNotAWholeNumberOfRecordsIs100BeforeAnythingIsWritten) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::uint64_t kWhole = kGiB / kRecordSize * kRecordSize;
  static_assert(kGiB - kWhole == 352);
  struct SizeCase {
    std::uint64_t size;
    std::string out;  // empty: a 101 somewhere
    int status;
  };
  const SizeCase cases[] = {
      {kGiB, kSnipBanner + fatal(100, kWhole), 100},
      {kWhole + 1, kSnipBanner + fatal(100, kWhole), 100},
      {kWhole + kRecordSize - 1, kSnipBanner + fatal(100, kWhole), 100},
      {kWhole, "", 101},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "a sparse menu of " << c.size << " bytes");
    TempDir dir;
    write_file(dir / "main.mnu", "");
    fs::resize_file(dir / "main.mnu", c.size);
    write_file(dir / "main.dis", "old display\r\n");
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run(dir.path(), kPagesnip, {"main"}, "ulimit -f 1;");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, c.status) << r.out;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
      EXPECT_LT(took, std::chrono::seconds(5)) << "the menu was read";
    }
    EXPECT_EQ(read_file(dir / "main.dis"), "old display\r\n");
    EXPECT_EQ(directory_listing(dir.path()), "main.dis main.mnu");
  }
}

// --- Outputs that cannot be created -----------------------------------------------------------

TEST(UnwritableOutput, OpenErrorNamesThePathAndNoInputIsTouched) {
  struct OutputCase {
    const char* program;
    const char* output;
    bool missing_directory;  // a link into a missing directory; otherwise a directory
    const char* message;
    int status;
  };
  const OutputCase cases[] = {
      {kPageweld, "main.mnu", false, "Error occred opening : main.mnu\n", EISDIR},
      {kPageweld, "main.mnu", true, "Error occred opening : main.mnu\n", ENOENT},
      {kPagesnip, "main.dis", false, "Error occured opening : main.dis\n", EISDIR},
      {kPagesnip, "main.dis", true, "Error occured opening : main.dis\n", ENOENT},
      {kPagesnip, "main.cmd", false, "Error occured opening : main.cmd\n", EISDIR},
      {kPagesnip, "main.cmd", true, "Error occured opening : main.cmd\n", ENOENT},
  };
  const TextMenu m = generated_menu(3);
  const std::string menu = join(m).menu;
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.output
                 << (c.missing_directory ? " in a missing directory" : " is a directory"));
    TempDir dir;
    const bool joiner = c.program == std::string(kPageweld);
    const std::vector<std::pair<std::string, std::string>> inputs =
        joiner ? std::vector<std::pair<std::string, std::string>>{{"main.dis", m.display},
                                                                  {"main.cmd", m.command}}
               : std::vector<std::pair<std::string, std::string>>{{"main.mnu", menu}};
    for (const auto& [name, bytes] : inputs) {
      write_file(dir / name, bytes);
      fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    if (c.missing_directory) {
      fs::create_symlink(std::string("missing/") + c.output, dir / c.output);
    } else {
      fs::create_directory(dir / c.output);
    }
    std::vector<fs::file_time_type> times;
    for (const auto& input : inputs) {
      times.push_back(fs::last_write_time(dir / input.first));
    }
    const RunResult r = run(dir.path(), c.program, {"main"});
    EXPECT_EQ(r.out, (joiner ? kWeldBanner : kSnipBanner) + c.message);
    EXPECT_EQ(r.status, c.status);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      EXPECT_EQ(read_file(dir / inputs[i].first), inputs[i].second) << inputs[i].first;
      EXPECT_EQ(fs::last_write_time(dir / inputs[i].first), times[i]) << inputs[i].first;
    }
  }
}

// --- Arbitrary bytes --------------------------------------------------------------------------

// Bytes made of pieces the rules treat specially: NUL, CR without LF, bare LF, Ctrl-Z (rare:
// it ends the file), lines past 135 and past 4096 characters, numbers, option tokens, and
// plain random bytes.
std::string arbitrary_bytes(std::mt19937& random, std::size_t pieces) {
  static const char* const kPieces[] = {
      "\0",    "\r", "\n",    "\r\n",      " ",          "  ",         "/",     "=",
      "5",     "-",  "$",     "$FFFFFFFF", "2147483648", "#",          "/HOT=", "/HOT=#",
      "/MIS=", "/N", "/G33=", "/NF5=",     "/SEC=",      "/ET7=",      "abc",   "\xff\xfe",
      "\t",    "0 ", "255",   "/SPE=-1",   "x=y=z",      "\x1b[1;33m",
  };
  std::string out;
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < pieces; ++i) {
    const unsigned pick = random() % 40;
    if (pick < std::size(kPieces)) {
      const char* piece = kPieces[pick];
      out.append(piece, pick == 0 ? 1 : std::char_traits<char>::length(piece));
    } else if (pick < 36) {
      out += static_cast<char>(byte(random));
    } else if (pick < 38) {
      out.append(static_cast<std::size_t>(random() % 5000), static_cast<char>('A' + random() % 26));
    } else if (pick == 38 && random() % 8 == 0) {
      out += '\x1A';
    } else {
      out += std::to_string(random() % 1000);
    }
  }
  return out;
}

// "main.cmd:12:5: warning: " or "main.dis:3:1: error: " and a text.
bool is_text_diagnostic(const std::string& line) {
  if (line.rfind("main.cmd:", 0) != 0 && line.rfind("main.dis:", 0) != 0) {
    return false;
  }
  std::size_t at = 9;
  for (int number = 0; number < 2; ++number) {
    const std::size_t digits = line.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string::npos || line[digits] != ':' || line[at] == '0') {
      return false;
    }
    at = digits + 1;
  }
  return line.compare(at, 10, " warning: ") == 0 || line.compare(at, 8, " error: ") == 0;
}

TEST(ArbitraryBytes, JoinerGivesWarningsOr106AndNeverCrashesOrHangs) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TempDir dir;
    const std::string display = arbitrary_bytes(random, random() % 400);
    // Most command files start with a header line and entry lines that begin with a number, so
    // that the joiner reads on past the first entries.
    std::string command = round % 4 == 0 ? "" : "7 0 menu\r\n1 ";
    command += arbitrary_bytes(random, random() % 400);
    write_file(dir / "main.dis", display);
    write_file(dir / "main.cmd", command);
    Started program(dir.path(), kPageweld);
    const int status = program.wait();
    const std::string out = program.out();
    ASSERT_TRUE(status == 0 || status == 106) << "status " << status << "\n" << out;
    // Standard error: a diagnostic for each warning, notes, and the 106 last.
    const std::string err = program.err();
    std::size_t diagnostics = 0, errors = 0, warnings = 0;
    for (std::size_t at = 0; at < err.size(); ++diagnostics) {
      const std::size_t end = err.find('\n', at);
      ASSERT_NE(end, std::string::npos) << err.substr(at, 200);
      const std::string line = err.substr(at, end - at);
      EXPECT_TRUE(is_text_diagnostic(line)) << line.substr(0, 200);
      errors += line.find(": error: ") != std::string::npos ? 1 : 0;
      if (status == 106 && end + 1 == err.size()) {
        EXPECT_NE(line.find(": error: the function number '"), std::string::npos) << line;
      }
      at = end + 1;
    }
    EXPECT_EQ(errors, status == 106 ? 1u : 0u);
    for (std::size_t at = out.find("WARNING : "); at != std::string::npos;
         at = out.find("WARNING : ", at + 1)) {
      ++warnings;
    }
    EXPECT_GE(diagnostics, warnings);
    // The banner, warnings, and the final line or the fatal line. A warning may hold an LF of
    // the command file, so only the first and the last line are certain to be whole.
    ASSERT_GE(out.size(), kWeldBanner.size() + kDone.size());
    EXPECT_EQ(out.substr(0, kWeldBanner.size()), kWeldBanner);
    const std::size_t last_line = out.rfind('\n', out.size() - 2) + 1;
    const std::string last = out.substr(last_line);
    if (status == 0) {
      EXPECT_EQ(last, kDone);
    } else {
      EXPECT_EQ(last.substr(0, 21), "Runtime error 106 at ");
      EXPECT_EQ(last.size(), fatal(106, 0).size());
    }
    const std::string middle = out.substr(kWeldBanner.size(), last_line - kWeldBanner.size());
    EXPECT_TRUE(middle.empty() || middle.rfind("WARNING : ", 0) == 0) << middle.substr(0, 200);
    // A failed join leaves no menu file.
    ASSERT_EQ(fs::exists(dir / "main.mnu"), status == 0);
    if (status == 0) {
      const std::string menu = read_file(dir / "main.mnu");
      EXPECT_EQ(menu.size() % kRecordSize, 0u);
      EXPECT_EQ(menu.empty(), command.empty() || command[0] == '\x1A');
    }
  }
}

TEST(ArbitraryBytes, SplitterGivesTextFilesOr100AndNeverCrashesOrHangs) {
  std::mt19937 random(4640101);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TempDir dir;
    std::string menu(random() % 20 * kRecordSize + (round % 2 == 0 ? 0 : random() % kRecordSize),
                     '\0');
    for (char& c : menu) {
      c = static_cast<char>(byte(random));
    }
    write_file(dir / "main.mnu", menu);
    Started program(dir.path(), kPagesnip);
    const int status = program.wait();
    const std::size_t records = menu.size() / kRecordSize;
    if (menu.size() % kRecordSize == 0) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(program.out(), kSnipBanner + kDone);
      // Only the colours above 15 are warned of, each written as its low four bits.
      std::istringstream err(program.err());
      for (std::string warning; std::getline(err, warning);) {
        EXPECT_TRUE(std::regex_match(
            warning, std::regex("main\\.mnu: record [0-9]+: warning: [FB]GC [0-9]+ is written as "
                                "its low four bits, [0-9]+: joined again, the entry gets [0-9]+")))
            << warning;
      }
    } else {
      EXPECT_EQ(status, 100);
      EXPECT_EQ(program.out(), kSnipBanner + fatal(100, records * kRecordSize));
      EXPECT_EQ(program.err(), "main.mnu: record " + std::to_string(records + 1) +
                                   ": error: the file holds only " +
                                   std::to_string(menu.size() % kRecordSize) +
                                   " of this record's 464 bytes; a menu file is whole records\n");
      EXPECT_EQ(directory_listing(dir.path()), ".err .out main.mnu");
      continue;  // a failed split leaves no text file
    }
    // One display line per entry record: a line end for each, and a text of at most 135.
    const std::string display = read_file(dir / "main.dis");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = display.find("\r\n", at)) != std::string::npos; at += 2) {
      ++lines;
    }
    EXPECT_GE(lines, records > 0 ? records - 1 : 0);
    EXPECT_LE(display.size(), (records > 0 ? records - 1 : 0) * (135 + 2));
  }
}

// --- Memory checking --------------------------------------------------------------------------

TEST(Memcheck, BothProgramsOnTheExampleMenuHaveNoErrorAndNoLeak) {
#ifdef MENU_SANITIZED
  GTEST_SKIP() << "built with sanitizers, which valgrind cannot run";
#else
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  TempDir dir;
  fs::copy_file(fs::path(EXAMPLES_DIR) / "main.dis", dir / "main.dis");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "main.cmd", dir / "main.cmd");
  const std::string memcheck =
      "valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=all "
      "--errors-for-leak-kinds=all --log-file=" +
      shell_quote((dir / "valgrind.log").string());
  // valgrind preloads its own allocator, which a static program cannot take.
  for (const char* program : {preloadable(kPageweld), preloadable(kPagesnip)}) {
    SCOPED_TRACE(program);
    RunResult r = run(dir.path(), program, {"main"}, memcheck);
    std::string log = read_file(dir / "valgrind.log");
    // An older valgrind gives up on some compilers' debug information: it then checks a copy
    // of the program without it.
    if (log.find("I can't recover") != std::string::npos) {
      const fs::path stripped = dir.path() / fs::path(program).filename();
      ASSERT_EQ(std::system(("objcopy --strip-debug " + shell_quote(program) + " " +
                             shell_quote(stripped.string()))
                                .c_str()),
                0);
      r = run(dir.path(), stripped.string(), {"main"}, memcheck);
      log = read_file(dir / "valgrind.log");
    }
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    EXPECT_NE(log.find("All heap blocks were freed -- no leaks are possible"), std::string::npos)
        << log;
  }
#endif
}

}  // namespace
}  // namespace menu_test
