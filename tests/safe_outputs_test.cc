// Outputs that never tear, never come half a pair, never overwrite an input or an author's
// edits: an output that is an input is refused, text files edited since the menu are kept,
// unchanged outputs stay in place, the splitter's two outputs are replaced both or neither,
// and a copy in place leaves a failed output's bytes, size, blocks and time as they were. The
// layouts that need root (mounts of the test's own, a second user, append-only directories)
// are skipped with the reason where the test may not make them.
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using Clock = fs::file_time_type::clock;

const std::string kDisplay = crlf_lines({"1 Read", "2 Write", "3 Bye"});
const std::string kCommand = crlf_lines(
    {"14 1 Main", "1 /SEC=10 /FGC=7 /HOT=1", "2 /SEC=10 /FGC=7 /HOT=2", "3 /FGC=7 /HOT=3"});

std::string joined(const std::string& display, const std::string& command) {
  TempDir dir;
  write_file(dir / "main.dis", display);
  write_file(dir / "main.cmd", command);
  EXPECT_EQ(run(dir.path(), kPageweld, {"main"}).status, 0);
  return read_file(dir / "main.mnu");
}

// A display file of `lines` lines of 60 characters, and its command file.
std::string long_display(int lines) {
  std::string display;
  for (int i = 0; i < lines; ++i) {
    display += std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return display;
}
std::string long_command(int lines) {
  std::string command = "14 1 Long\r\n";
  for (int i = 0; i < lines; ++i) {
    command += "1 /FGC=7\r\n";
  }
  return command;
}

// Everything a failed run must leave as it was, and what tells a file left in place from one
// replaced.
struct Snapshot {
  std::string bytes;
  off_t size;
  blkcnt_t blocks;
  mode_t mode;
  timespec mtime;
  ino_t inode;
  nlink_t links;
};
Snapshot snapshot(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return {read_file(path), status.st_size, status.st_blocks, status.st_mode,
          status.st_mtim,  status.st_ino,  status.st_nlink};
}
void expect_as_it_was(const Snapshot& now, const Snapshot& before, const std::string& name) {
  EXPECT_TRUE(now.bytes == before.bytes)
      << name << ": " << first_difference(now.bytes, before.bytes);
  EXPECT_EQ(now.size, before.size) << name;
  EXPECT_EQ(now.blocks, before.blocks) << name << ": allocated blocks";
  EXPECT_EQ(now.mode, before.mode) << name;
  EXPECT_EQ(now.mtime.tv_sec, before.mtime.tv_sec) << name << ": modification time";
  EXPECT_EQ(now.mtime.tv_nsec, before.mtime.tv_nsec) << name << ": modification time";
  EXPECT_EQ(now.inode, before.inode) << name;
}

void set_age(const fs::path& path, std::chrono::seconds age) {
  fs::last_write_time(path, Clock::now() - age);
}

// --- An output that is an input -------------------------------------------------------------

TEST(SafeOutputs, OutputThatIsAnInputOrTheOtherOutputIsRefusedBeforeAnythingIsWritten) {
  const std::string menu = joined(kDisplay, kCommand);
  enum class Link { kSymbolic, kHard };
  struct SameCase {
    const char* name;
    const char* program;
    const char* output;  // made a link to `to`
    const char* to;
    Link link;
    std::vector<std::string> files;  // the files there beforehand, of main's
  };
  const SameCase cases[] = {
      {"the command file a link to the display file",
       kPagesnip,
       "main.cmd",
       "main.dis",
       Link::kSymbolic,
       {"main.mnu"}},
      {"the command file a link to the old display file",
       kPagesnip,
       "main.cmd",
       "main.dis",
       Link::kSymbolic,
       {"main.mnu", "main.dis"}},
      {"the display file a link to the menu file",
       kPagesnip,
       "main.dis",
       "main.mnu",
       Link::kSymbolic,
       {"main.mnu"}},
      {"the display file a second name of the menu file",
       kPagesnip,
       "main.dis",
       "main.mnu",
       Link::kHard,
       {"main.mnu"}},
      {"the command file a second name of the display file",
       kPagesnip,
       "main.cmd",
       "main.dis",
       Link::kHard,
       {"main.mnu", "main.dis"}},
      {"the menu file a link to the command file",
       kPageweld,
       "main.mnu",
       "main.cmd",
       Link::kSymbolic,
       {"main.dis", "main.cmd"}},
      {"the menu file a second name of the display file",
       kPageweld,
       "main.mnu",
       "main.dis",
       Link::kHard,
       {"main.dis", "main.cmd"}},
  };
  for (const SameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& name : c.files) {
      write_file(dir / name, name == "main.mnu" ? menu : name == "main.dis" ? kDisplay : kCommand);
      set_age(dir / name, std::chrono::hours(2));
    }
    if (c.link == Link::kSymbolic) {
      fs::create_symlink(c.to, dir / c.output);
    } else {
      fs::create_hard_link(dir / c.to, dir / c.output);
    }
    std::vector<std::pair<std::string, Snapshot>> before;
    for (const std::string& name : c.files) {
      before.emplace_back(name, snapshot(dir / name));
    }
    const std::string listing = directory_listing(dir.path());
    const bool joiner = c.program == std::string(kPageweld);
    const RunResult r = run(dir.path(), c.program, {"main"});
    EXPECT_EQ(r.out, joiner ? kWeldBanner + "Error occred opening : " + c.output + "\n"
                            : kSnipBanner + "Error occured opening : " + c.output + "\n");
    EXPECT_EQ(r.err, std::string(joiner ? "pageweld: " : "pagesnip: ") + c.output +
                         ": cannot create: it is the same file as " + c.to +
                         "; nothing was written\n");
    EXPECT_EQ(r.status, EINVAL);
    for (const auto& [name, old] : before) {
      expect_as_it_was(snapshot(dir / name), old, name);
    }
    EXPECT_EQ(directory_listing(dir.path()), listing);
  }
}

// --- An author's edits ----------------------------------------------------------------------

// main.mnu is an hour old; each text file is older, newer or as old, and holds the split's
// bytes or an edit. A newer one that differs stops the split unless forced.
TEST(SafeOutputs, SplitterKeepsATextFileEditedSinceTheMenuUnlessForced) {
  const std::string menu = joined(kDisplay, kCommand);
  std::string split_command;
  {
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    ASSERT_EQ(run(dir.path(), kPagesnip, {"main"}).status, 0);
    split_command = read_file(dir / "main.cmd");
  }
  enum Age { kOlder, kSame, kNewer };
  struct EditCase {
    const char* name;
    Age display_age;
    bool display_edited;
    Age command_age;
    bool command_edited;
    std::vector<std::string> options;
    const char* kept;  // the file named, or nullptr for a run that replaces
  };
  const EditCase cases[] = {
      {"an edited display file", kNewer, true, kOlder, true, {}, "main.dis"},
      {"an edited command file", kOlder, false, kNewer, true, {}, "main.cmd"},
      {"both edited: the display file is named", kNewer, true, kNewer, true, {}, "main.dis"},
      {"newer but as the split writes it", kNewer, false, kOlder, true, {}, nullptr},
      {"edited, but exactly as old as the menu", kSame, true, kSame, true, {}, nullptr},
      {"edited long ago", kOlder, true, kOlder, true, {}, nullptr},
      {"-f", kNewer, true, kNewer, true, {"-f"}, nullptr},
      {"--force", kNewer, true, kOlder, true, {"--force"}, nullptr},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    write_file(dir / "main.dis", c.display_edited ? kDisplay + "my edit\r\n" : kDisplay);
    write_file(dir / "main.cmd", c.command_edited ? split_command + "1 /HOT=9\r\n" : split_command);
    const auto menu_time = Clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir / "main.mnu", menu_time);
    for (const auto& [name, age] :
         {std::pair{"main.dis", c.display_age}, std::pair{"main.cmd", c.command_age}}) {
      fs::last_write_time(dir / name, age == kOlder  ? menu_time - std::chrono::hours(1)
                                      : age == kSame ? menu_time
                                                     : menu_time + std::chrono::minutes(30));
    }
    const Snapshot display = snapshot(dir / "main.dis");
    const Snapshot command = snapshot(dir / "main.cmd");
    std::vector<std::string> args = c.options;
    args.push_back("main");
    const RunResult r = run(dir.path(), kPagesnip, args);
    if (c.kept != nullptr) {
      EXPECT_EQ(r.out, kSnipBanner + "Error occured opening : " + c.kept + "\n");
      EXPECT_EQ(r.err, std::string("pagesnip: ") + c.kept +
                           ": not replaced: it is newer than main.mnu and differs from what the "
                           "split writes; -f or --force replaces it\n");
      EXPECT_EQ(r.status, EEXIST);
      expect_as_it_was(snapshot(dir / "main.dis"), display, "main.dis");
      expect_as_it_was(snapshot(dir / "main.cmd"), command, "main.cmd");
    } else {
      EXPECT_EQ(r.out, kSnipBanner + kDone);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(dir / "main.dis"), kDisplay);
      EXPECT_EQ(read_file(dir / "main.cmd"), split_command);
    }
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

// The edit cycle: split, edit, join, split again; no step needs --force.
TEST(SafeOutputs, TheEditCycleNeverNeedsForce) {
  TempDir dir;
  write_file(dir / "main.mnu", joined(kDisplay, kCommand));
  set_age(dir / "main.mnu", std::chrono::hours(1));
  ASSERT_EQ(run(dir.path(), kPagesnip, {"main"}).status, 0);
  write_file(dir / "main.dis", kDisplay + "4 New\r\n");
  write_file(dir / "main.cmd", read_file(dir / "main.cmd") + "4 /FGC=7 /HOT=4\r\n");
  EXPECT_EQ(run(dir.path(), kPageweld, {"main"}).status, 0);
  const RunResult r = run(dir.path(), kPagesnip, {"main"});
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "main.dis"), kDisplay + "4 New\r\n");
}

// --- Unchanged outputs ----------------------------------------------------------------------

// A join or a split that gives the bytes already there leaves the file: its inode, its second
// name, its mode; only its modification time is the run's. The splitter may leave one text
// file and replace the other.
TEST(SafeOutputs, OutputWhoseBytesAreUnchangedIsLeftInPlaceAndMarkedRemade) {
  const std::string menu = joined(kDisplay, kCommand);
  {
    SCOPED_TRACE("the joiner");
    TempDir dir;
    write_file(dir / "main.dis", kDisplay);
    write_file(dir / "main.cmd", kCommand);
    write_file(dir / "main.mnu", menu);
    ASSERT_EQ(chmod((dir / "main.mnu").c_str(), 0640), 0);
    fs::create_hard_link(dir / "main.mnu", dir / "other.mnu");
    set_age(dir / "main.mnu", std::chrono::hours(3));
    const Snapshot before = snapshot(dir / "main.mnu");
    const auto started = Clock::now() - std::chrono::seconds(1);
    // Every fsync fails: a join that replaces nothing syncs nothing.
    const RunResult r =
        run(dir.path(), preloadable(kPageweld), {"main"},
            "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(FAILING_FSYNC_PATH));
    EXPECT_EQ(r.out, kWeldBanner + kDone);
    EXPECT_EQ(r.status, 0);
    const Snapshot after = snapshot(dir / "main.mnu");
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, 2u);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_GE(fs::last_write_time(dir / "main.mnu"), started) << "not marked remade";
  }
  {
    SCOPED_TRACE("the splitter, one text file unchanged");
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    ASSERT_EQ(run(dir.path(), kPagesnip, {"main"}).status, 0);
    const std::string split_command = read_file(dir / "main.cmd");
    write_file(dir / "main.mnu", joined(crlf_lines({"1 Read", "2 Post", "3 Bye"}), split_command));
    for (const char* name : {"main.dis", "main.cmd"}) {
      set_age(dir / name, std::chrono::hours(3));
    }
    const Snapshot display = snapshot(dir / "main.dis");
    const Snapshot command = snapshot(dir / "main.cmd");
    const auto started = Clock::now() - std::chrono::seconds(1);
    const RunResult r = run(dir.path(), kPagesnip, {"main"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "main.dis"), crlf_lines({"1 Read", "2 Post", "3 Bye"}));
    EXPECT_NE(snapshot(dir / "main.dis").inode, display.inode) << "replaced";
    EXPECT_EQ(snapshot(dir / "main.cmd").inode, command.inode) << "left in place";
    EXPECT_GE(fs::last_write_time(dir / "main.cmd"), started) << "not marked remade";
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
  }
}

// An existing empty output is the user's, not one the run made: a failed run leaves it.
TEST(SafeOutputs, ExistingEmptyOutputIsNotRemovedByAFailedRun) {
  TempDir dir;
  write_file(dir / "main.dis", kDisplay);
  write_file(dir / "main.cmd", "14 1 Main\r\n5x\r\n");
  write_file(dir / "main.mnu", "");
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.status, 106);
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
}

// --- Layouts of the test's own: mounts, users, append-only directories ----------------------

// Why the test may not make its own mounts, or "" when it may.
std::string why_no_mounts() {
  if (geteuid() != 0) {
    return "needs root, to mount file systems of the test's own";
  }
  return "";
}

// A file system mounted on `at` for the life of the object: a tmpfs of `kib` KiB, an ext2
// file system in an image of that size, or a bind mount of the file `from` onto the file `at`.
class Mount {
 public:
  static Mount tmpfs(const fs::path& at, int kib) {
    fs::create_directories(at);
    return Mount(at, mount("tmpfs", at.c_str(), "tmpfs", 0,
                           ("size=" + std::to_string(kib) + "k").c_str()) == 0
                         ? ""
                         : "tmpfs: " + std::string(std::strerror(errno)));
  }
  static Mount ext2(const fs::path& image, const fs::path& at, int kib) {
    fs::create_directories(at);
    const std::string command = "truncate -s " + std::to_string(kib) + "K " +
                                shell_quote(image.string()) + " && mkfs.ext2 -q -F " +
                                shell_quote(image.string()) + " >/dev/null 2>&1 && mount -o loop " +
                                shell_quote(image.string()) + " " + shell_quote(at.string()) +
                                " 2>/dev/null";
    return Mount(at, std::system(command.c_str()) == 0 ? "" : "no ext2 loop mount could be made");
  }
  static Mount bind(const fs::path& from, const fs::path& at) {
    return Mount(at, mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0
                         ? ""
                         : "bind mount: " + std::string(std::strerror(errno)));
  }
  Mount(Mount&& other) noexcept : at_(other.at_), why_not_(other.why_not_) { other.at_.clear(); }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (!at_.empty() && why_not_.empty()) {
      umount2(at_.c_str(), MNT_DETACH);
    }
  }
  const std::string& why_not() const { return why_not_; }

 private:
  Mount(fs::path at, std::string why_not) : at_(std::move(at)), why_not_(std::move(why_not)) {}
  fs::path at_;
  std::string why_not_;
};

// Fills a file system up to `room` bytes left, with the file `path`.
void fill(const fs::path& path, std::uintmax_t room) {
  const std::uintmax_t free = fs::space(path.parent_path()).available;
  ASSERT_GT(free, room);
  write_file(path, std::string(free - room, 'f'));
}

// Where the output is a mount point (a bind mount of a file on a small file system of the
// test's own), it is copied over in place from the start. With too little room on that file
// system the copy fails, and leaves the file's bytes, size, blocks and modification time as
// they were, and nothing in TMPDIR: on a tmpfs, which reserves room, and on ext2, which cannot
// (the part past the old size is written first). With the room it is written in place.
TEST(SafeOutputs, CopyInPlaceOnAFullFileSystemLeavesTheOutputAsItWas) {
  if (const std::string why = why_no_mounts(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string old_menu = joined(kDisplay, kCommand);
  const std::string big_display = long_display(200);
  const std::string big_command = long_command(200);
  const std::string big_menu = joined(big_display, big_command);
  for (const bool ext2 : {false, true}) {
    for (const bool room : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << (ext2 ? "ext2" : "tmpfs") << (room ? ", room enough" : ", a full device"));
      TempDir dir;
      Mount small =
          ext2 ? Mount::ext2(dir / "image", dir / "small", 1024) : Mount::tmpfs(dir / "small", 256);
      if (!small.why_not().empty()) {
        GTEST_SKIP() << small.why_not();
      }
      fs::create_directory(dir / "menus");
      fs::create_directory(dir / "tmp");
      write_file(dir / "small/big.mnu", old_menu);
      set_age(dir / "small/big.mnu", std::chrono::hours(5));
      fill(dir / "small/filler", room ? 200 * 1024 : 8 * 1024);
      write_file(dir / "menus/big.dis", big_display);
      write_file(dir / "menus/big.cmd", big_command);
      write_file(dir / "menus/big.mnu", "");
      Mount bound = Mount::bind(dir / "small/big.mnu", dir / "menus/big.mnu");
      ASSERT_EQ(bound.why_not(), "");
      const Snapshot before = snapshot(dir / "small/big.mnu");
      const RunResult r =
          run(dir / "menus", kPageweld, {"big"}, "TMPDIR=" + shell_quote((dir / "tmp").string()));
      if (room) {
        EXPECT_EQ(r.out, kWeldBanner + kDone);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(read_file(dir / "small/big.mnu") == big_menu) << "not written";
        EXPECT_EQ(snapshot(dir / "small/big.mnu").inode, before.inode);
      } else {
        EXPECT_EQ(r.out, kWeldBanner + "Runtime error 101 at 0000:0000.\n");
        EXPECT_EQ(r.err,
                  "pageweld: cannot replace the old files by the new ones: No space left "
                  "on device\n");
        EXPECT_EQ(r.status, 101);
        expect_as_it_was(snapshot(dir / "small/big.mnu"), before, "big.mnu");
      }
      EXPECT_EQ(directory_listing(dir / "tmp"), "");
      EXPECT_EQ(directory_listing(dir / "small"),
                ext2 ? "big.mnu filler lost+found/" : "big.mnu filler");
    }
  }
}

// The copy in place writes the whole new file over a longer old one: nothing of the old is
// left past its end.
TEST(SafeOutputs, CopyInPlaceOverALongerOldFileTruncatesIt) {
  if (const std::string why = why_no_mounts(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempDir dir;
  write_file(dir / "main.dis", kDisplay);
  write_file(dir / "main.cmd", kCommand);
  write_file(dir / "main.mnu", "");
  write_file(dir / "old.mnu", joined(long_display(50), long_command(50)));
  Mount bound = Mount::bind(dir / "old.mnu", dir / "main.mnu");
  ASSERT_EQ(bound.why_not(), "");
  const RunResult r = run(dir.path(), kPageweld, {"main"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(read_file(dir / "old.mnu") == joined(kDisplay, kCommand));
}

// A throwaway user of the test's own, removed when the test ends; and nobody, who runs the
// programs.
class ThrowawayUser {
 public:
  ThrowawayUser() {
    if (geteuid() != 0) {
      why_not_ = "needs root, to add a second user";
      return;
    }
    if (getpwnam("nobody") == nullptr || std::system("setpriv --version >/dev/null 2>&1") != 0) {
      why_not_ = "no user nobody, or no setpriv to run as nobody";
      return;
    }
    name_ = "menutest" + std::to_string(getpid() % 100000);
    if (std::system(("useradd -M -N -s /usr/sbin/nologin " + name_ + " 2>/dev/null").c_str()) !=
        0) {
      why_not_ = "useradd could not add a user";
      name_.clear();
      return;
    }
    uid_ = getpwnam(name_.c_str())->pw_uid;
  }
  ~ThrowawayUser() {
    if (!name_.empty()) {
      EXPECT_EQ(std::system(("userdel " + name_ + " 2>/dev/null").c_str()), 0);
    }
  }
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;
  const std::string& why_not() const { return why_not_; }
  uid_t uid() const { return uid_; }

 private:
  std::string name_;
  std::string why_not_;
  uid_t uid_ = 0;
};

// The preloaded renames of no_exchange.cc.
const std::string kRenames =
    "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(NO_EXCHANGE_PATH);
const std::string kNoExchange = "NO_EXCHANGE=1 " + kRenames;

const std::string kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";

// In a sticky group directory, nobody splits a menu whose command file belongs to another
// user but is writable by nobody's group: the system would not let that entry be replaced, so
// the command file is copied over in place from the start, and both text files come out new.
// (With fs.protected_regular at 2 the system refuses even to open that file there.)
TEST(SafeOutputs, SplitInAStickyDirectoryWithAnotherUsersTextFileReplacesBoth) {
  const ThrowawayUser other;
  if (!other.why_not().empty()) {
    GTEST_SKIP() << other.why_not();
  }
  if (std::FILE* setting = std::fopen("/proc/sys/fs/protected_regular", "r")) {
    const int value = std::fgetc(setting);
    std::fclose(setting);
    if (value == '2') {
      GTEST_SKIP() << "fs.protected_regular is 2: another user's file in a sticky group "
                      "directory cannot be opened for writing";
    }
  }
  const passwd* nobody = getpwnam("nobody");
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  fs::create_directory(dir / "shared");
  ASSERT_EQ(chown((dir / "shared").c_str(), 0, nobody->pw_gid), 0);
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01770), 0);
  write_file(dir / "shared/x.mnu", joined(kDisplay, kCommand));
  write_file(dir / "shared/x.dis", "old display\r\n");
  write_file(dir / "shared/x.cmd", "7 0 old\r\n");
  for (const char* name : {"shared/x.mnu", "shared/x.dis", "shared/x.cmd"}) {
    ASSERT_EQ(chown((dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod((dir / name).c_str(), 0664), 0);
    set_age(dir / name, std::chrono::hours(2));
  }
  ASSERT_EQ(chown((dir / "shared/x.cmd").c_str(), other.uid(), nobody->pw_gid), 0);
  set_age(dir / "shared/x.mnu", std::chrono::hours(1));
  const Snapshot command = snapshot(dir / "shared/x.cmd");
  const RunResult r = run(dir / "shared", kPagesnip, {"x"}, kAsNobody);
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "shared/x.dis"), kDisplay);
  EXPECT_NE(read_file(dir / "shared/x.cmd"), "7 0 old\r\n");
  EXPECT_EQ(snapshot(dir / "shared/x.cmd").inode, command.inode) << "copied in place";
  EXPECT_EQ(directory_listing(dir / "shared"), "x.cmd x.dis x.mnu");
}

// The command file a mount point (a bind mount of another file): its entry cannot be
// replaced, so it is copied over in place from the start, and both text files come out new.
TEST(SafeOutputs, SplitWithTheCommandFileAMountPointReplacesBoth) {
  if (const std::string why = why_no_mounts(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempDir dir;
  write_file(dir / "x.dis", "old display\r\n");
  write_file(dir / "x.cmd", "");
  write_file(dir / "elsewhere.cmd", "7 0 old\r\n");
  for (const char* name : {"x.dis", "elsewhere.cmd"}) {
    set_age(dir / name, std::chrono::hours(2));
  }
  write_file(dir / "x.mnu", joined(kDisplay, kCommand));
  Mount bound = Mount::bind(dir / "elsewhere.cmd", dir / "x.cmd");
  ASSERT_EQ(bound.why_not(), "");
  const RunResult r = run(dir.path(), kPagesnip, {"x"});
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "x.dis"), kDisplay);
  EXPECT_TRUE(read_file(dir / "elsewhere.cmd").starts_with("14 1 Main\r\n"));
  EXPECT_EQ(directory_listing(dir.path()), "elsewhere.cmd x.cmd x.dis x.mnu");
}

// Both or neither: the command file's rename fails (a preloaded rename that fails with EIO).
// The display file, replaced first, is put back: both text files stay old, the same files, and
// no temporary file or second name is left. With the entries exchanged, and where the file
// system cannot exchange them (the old display file keeps a second name until both are done).
TEST(SafeOutputs, SplitWhoseSecondOutputCannotBeReplacedPutsTheFirstBack) {
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "entries exchanged" : "no exchange");
    TempDir dir;
    write_file(dir / "x.mnu", joined(kDisplay, kCommand));
    write_file(dir / "x.dis", "old display\r\n");
    write_file(dir / "x.cmd", "7 0 old\r\n");
    for (const char* name : {"x.dis", "x.cmd"}) {
      set_age(dir / name, std::chrono::hours(2));
    }
    const Snapshot display = snapshot(dir / "x.dis");
    const Snapshot command = snapshot(dir / "x.cmd");
    const RunResult r =
        run(dir.path(), preloadable(kPagesnip), {"x"},
            std::string(exchange ? "" : "NO_EXCHANGE=1 ") + "FAIL_RENAME_OF=.x.cmd. " + kRenames);
    EXPECT_EQ(r.out, kSnipBanner + "Runtime error 005 at 0000:0000.\n");
    EXPECT_EQ(r.err,
              "pagesnip: cannot replace the old files by the new ones: Input/output "
              "error\n");
    EXPECT_EQ(r.status, EIO);
    expect_as_it_was(snapshot(dir / "x.dis"), display, "x.dis");
    EXPECT_EQ(snapshot(dir / "x.dis").links, 1u) << "a second name left";
    expect_as_it_was(snapshot(dir / "x.cmd"), command, "x.cmd");
    EXPECT_EQ(directory_listing(dir.path()), "x.cmd x.dis x.mnu");
  }
}

// In an append-only directory (on a tmpfs of the test's own) no entry can be replaced or
// removed: the text files are copied over in place from the start, and no temporary file is
// left there.
TEST(SafeOutputs, SplitInAnAppendOnlyDirectoryCopiesInPlaceAndLeavesNoTemporary) {
  if (const std::string why = why_no_mounts(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempDir dir;
  Mount small = Mount::tmpfs(dir / "small", 256);
  if (!small.why_not().empty()) {
    GTEST_SKIP() << small.why_not();
  }
  const fs::path at = dir / "small";
  write_file(at / "x.mnu", joined(kDisplay, kCommand));
  write_file(at / "x.dis", "old display\r\n");
  write_file(at / "x.cmd", "7 0 old\r\n");
  for (const char* name : {"x.dis", "x.cmd"}) {
    set_age(at / name, std::chrono::hours(2));
  }
  const std::string quoted = shell_quote(at.string());
  if (std::system(("chattr +a " + quoted + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +a is not available on a tmpfs here";
  }
  const RunResult r = run(dir.path(), kPagesnip, {"small/x"});
  const std::string listing = directory_listing(at);
  EXPECT_EQ(std::system(("chattr -a " + quoted).c_str()), 0);
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(at / "x.dis"), kDisplay);
  EXPECT_EQ(listing, "x.cmd x.dis x.mnu");
}

// Where the file system cannot exchange entries, a good split replaces both text files and
// leaves no second name of the old ones.
TEST(SafeOutputs, SplitWithoutExchangeReplacesBothAndLeavesNoSecondName) {
  TempDir dir;
  write_file(dir / "x.mnu", joined(kDisplay, kCommand));
  write_file(dir / "x.dis", "old display\r\n");
  write_file(dir / "x.cmd", "7 0 old\r\n");
  fs::create_hard_link(dir / "x.dis", dir / "other.dis");
  for (const char* name : {"x.dis", "x.cmd"}) {
    set_age(dir / name, std::chrono::hours(2));
  }
  const RunResult r = run(dir.path(), preloadable(kPagesnip), {"x"}, kNoExchange);
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "x.dis"), kDisplay);
  EXPECT_EQ(read_file(dir / "other.dis"), "old display\r\n") << "the other name keeps the old";
  EXPECT_TRUE(read_file(dir / "x.cmd").starts_with("14 1 Main\r\n"));
  EXPECT_EQ(directory_listing(dir.path()), "other.dis x.cmd x.dis x.mnu");
}

// --- Cleanup --------------------------------------------------------------------------------

// With few descriptors the open of a new output fails after the system created it, at each
// step in turn: the run fails as an open error and the file it created is gone.
TEST(SafeOutputs, NewOutputIsRemovedWhateverStepOfTheOpenFailed) {
  if (std::system("prlimit --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "prlimit, to run with few descriptors, is not installed";
  }
  // The first limits stop at an input; the last lets the run through.
  int menu_open_failures = 0;
  for (int descriptors = 4; descriptors <= 16; ++descriptors) {
    SCOPED_TRACE(testing::Message() << descriptors << " descriptors");
    TempDir dir;
    write_file(dir / "main.dis", kDisplay);
    write_file(dir / "main.cmd", kCommand);
    const std::string limit = std::to_string(descriptors);
    const RunResult r =
        run(dir.path(), kPageweld, {"main"}, "prlimit --nofile=" + limit + ":" + limit);
    if (r.status != EMFILE) {
      // Too few to start the program at all; or enough to pass the opens (where a sanitizer's
      // own checks may then fail for want of a descriptor).
      if (menu_open_failures > 0) {
        break;
      }
      continue;
    }
    EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis");
    if (r.out == kWeldBanner + "Error occred opening : main.mnu\n") {
      ++menu_open_failures;
      EXPECT_EQ(r.err, "pageweld: main.mnu: cannot create: Too many open files\n");
    }
  }
  EXPECT_GE(menu_open_failures, 3);
}

// A temporary file that cannot be removed after a failed run (a preloaded removal that fails)
// is named on standard error, after the line that says why the run failed.
TEST(SafeOutputs, TemporaryThatCannotBeRemovedIsNamed) {
  TempDir dir;
  write_file(dir / "main.dis", kDisplay);
  write_file(dir / "main.cmd", "14 1 Main\r\n5x\r\n");
  write_file(dir / "main.mnu", "old menu");
  const RunResult r =
      run(dir.path(), preloadable(kPageweld), {"main"}, "FAIL_REMOVE_OF=.main.mnu. " + kRenames);
  std::string left;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with(".main.mnu.")) {
      left = entry.path().filename().string();
    }
  }
  ASSERT_FALSE(left.empty()) << directory_listing(dir.path());
  EXPECT_EQ(r.status, 106);
  EXPECT_TRUE(r.err.ends_with("\npageweld: " + left + ": cannot remove: Operation not permitted\n"))
      << r.err;
  EXPECT_EQ(read_file(dir / "main.mnu"), "old menu");
}

// A TMPDIR that does not exist, where the output must be copied over in place, is named as
// the temporary directory, not taken for the output.
TEST(SafeOutputs, TemporaryDirectoryThatFailsIsNamedAsTmpdir) {
  if (const std::string why = why_no_mounts(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempDir dir;
  write_file(dir / "main.dis", kDisplay);
  write_file(dir / "main.cmd", kCommand);
  write_file(dir / "main.mnu", "");
  write_file(dir / "old.mnu", "old menu");
  Mount bound = Mount::bind(dir / "old.mnu", dir / "main.mnu");
  ASSERT_EQ(bound.why_not(), "");
  const RunResult r = run(dir.path(), kPageweld, {"main"}, "TMPDIR=/nonexistent-menu-tmp");
  EXPECT_EQ(r.out, kWeldBanner + "Error occred opening : main.mnu\n");
  EXPECT_EQ(r.err,
            "pageweld: main.mnu: cannot create its new file in TMPDIR "
            "/nonexistent-menu-tmp: No such file or directory\n");
  EXPECT_EQ(r.status, ENOENT);
  EXPECT_EQ(read_file(dir / "old.mnu"), "old menu");
}

// In a directory that nobody may write and search but not read, the new entry cannot be
// synced: the run succeeds, and says so on standard error.
TEST(SafeOutputs, DirectoryThatCannotBeSyncedIsReported) {
  if (geteuid() != 0 || getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "needs root and the user nobody, to run in a directory nobody cannot read";
  }
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  fs::create_directory(dir / "menus");
  write_file(dir / "menus/main.dis", kDisplay);
  write_file(dir / "menus/main.cmd", kCommand);
  ASSERT_EQ(chmod((dir / "menus").c_str(), 0733), 0);
  const RunResult r = run(dir.path(), kPageweld, {"menus/main"}, kAsNobody);
  ASSERT_EQ(chmod((dir / "menus").c_str(), 0755), 0);
  EXPECT_EQ(r.out, kWeldBanner + kDone);
  EXPECT_EQ(r.err, "pageweld: menus: cannot sync the directory to its device: Permission denied\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "menus/main.mnu"), joined(kDisplay, kCommand));
  EXPECT_EQ(directory_listing(dir / "menus"), "main.cmd main.dis main.mnu");
}

}  // namespace
}  // namespace menu_test
