// Both programs replace their outputs whole or not at all: a failed run leaves every existing
// output as it was, bytes, mode and times, and no other file; a successful one keeps the
// replaced file's mode and owner, and writes through symbolic links.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using Clock = fs::file_time_type::clock;

const std::string kDisplay = crlf_lines({"1 Read", "2 Write", "3 Files", "4 Doors", "5 Bye"});
const std::string kCommand =
    crlf_lines({"14 1 Main", "1 /SEC=10 /HOT=1", "2 /SEC=10 /HOT=2", "3 /SEC=20 /HOT=3",
                "4 /SEC=20 /HOT=4 /MIS=DOORS", "5 /HOT=5 /MIS=LOGOFF"});

std::string joined(const std::string& display, const std::string& command) {
  TempDir dir;
  write_file(dir / "main.dis", display);
  write_file(dir / "main.cmd", command);
  EXPECT_EQ(run(dir.path(), kPageweld, {"main"}).status, 0);
  return read_file(dir / "main.mnu");
}

std::string location(std::size_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(offset >> 16 & 0xFFFF),
                static_cast<unsigned>(offset & 0xFFFF));
  return text;
}

// A file's bytes, permission bits and modification time.
struct Kept {
  std::string bytes;
  fs::perms mode;
  fs::file_time_type time;
  bool operator==(const Kept&) const = default;
};
Kept kept(const fs::path& path) {
  return {read_file(path), fs::status(path).permissions(), fs::last_write_time(path)};
}

// Every file of `before` as it was, and no file added or removed beside them.
void expect_left_as_they_were(const TempDir& dir, const std::map<std::string, Kept>& before,
                              const std::string& listing) {
  for (const auto& [name, old] : before) {
    EXPECT_TRUE(kept(dir / name) == old) << name << " changed";
  }
  EXPECT_EQ(directory_listing(dir.path()), listing);
}

// An 8x8 PNG image: 67 bytes, less than one record.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0\x4b\x6d\x29\xdc"
    "\0\0\0\x0aIDAT\x78\x9c\x63\x60\x18\x05\0\0\x01\x20\0\x01\x9b\x3e\x9b\x3b"
    "\0\0\0\0IEND\xae\x42\x60\x82",
    67);

TEST(Replacing, FailedRunLeavesEveryExistingOutputAsItWasAndNoOtherFile) {
  const std::string menu = joined(kDisplay, kCommand);
  std::string typo = kCommand;
  typo.replace(typo.find("5 /HOT=5"), 1, "8x");  // line 6
  struct FailedCase {
    const char* name;
    const char* program;
    std::map<std::string, std::string> files;
    std::string out;
    int status;
  };
  const FailedCase cases[] = {
      {"a typo'd function number over a good menu", kPageweld,
       {{"main.dis", kDisplay}, {"main.cmd", typo}, {"main.mnu", menu}},
       kWeldBanner + "Runtime error 106 at " + location(typo.find("8x")) + ".\n", 106},
      {"a truncated menu over edited text files", kPagesnip,
       {{"main.mnu", menu.substr(0, menu.size() - 100)}, {"main.dis", "edited\r\n"},
        {"main.cmd", "7 0 edited\r\n"}},
       kSnipBanner + "Runtime error 100 at " + location(5 * menu::kRecordSize) + ".\n", 100},
      {"a PNG over edited text files", kPagesnip,
       {{"main.mnu", kPng}, {"main.dis", "edited\r\n"}, {"main.cmd", "7 0 edited\r\n"}},
       kSnipBanner + "Runtime error 100 at 0000:0000.\n", 100},
  };
  for (const FailedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::map<std::string, Kept> before;
    for (const auto& [name, bytes] : c.files) {
      write_file(dir / name, bytes);
      fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read);  // 0640
      fs::last_write_time(dir / name, Clock::now() - std::chrono::hours(30));
      before[name] = kept(dir / name);
    }
    const std::string listing = directory_listing(dir.path());
    const RunResult r = run(dir.path(), c.program, {"main"});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    expect_left_as_they_were(dir, before, listing);
  }
}

TEST(Replacing, ReplacedFileKeepsItsModeAndOwnerANewOneGets0666LessTheUmask) {
  const std::string menu = joined(kDisplay, kCommand);
  const bool root = geteuid() == 0;  // only root may give the old files another owner
  for (const bool exists : {true, false}) {
    for (const char* program : {kPageweld, kPagesnip}) {
      SCOPED_TRACE(testing::Message() << program << (exists ? " over old files" : " on new files"));
      TempDir dir;
      const bool joiner = program == std::string(kPageweld);
      if (joiner) {
        write_file(dir / "main.dis", kDisplay);
        write_file(dir / "main.cmd", kCommand);
      } else {
        write_file(dir / "main.mnu", menu);
      }
      using Names = std::vector<std::string>;
      const Names written = joiner ? Names{"main.mnu"} : Names{"main.dis", "main.cmd"};
      for (const std::string& name : exists ? written : Names{}) {
        write_file(dir / name, "old");
        ASSERT_EQ(chmod((dir / name).c_str(), 0604), 0);
        if (root) {
          ASSERT_EQ(chown((dir / name).c_str(), 65534, 65534), 0);
        }
      }
      const RunResult r = run(dir.path(), program, {"main"}, "umask 002;");
      EXPECT_EQ(r.status, 0) << r.out;
      for (const std::string& name : written) {
        struct stat status;
        ASSERT_EQ(lstat((dir / name).c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_mode & 07777, exists ? 0604u : 0664u) << name;
        if (exists && root) {
          EXPECT_EQ(status.st_uid, 65534u) << name;
          EXPECT_EQ(status.st_gid, 65534u) << name;
        }
      }
      EXPECT_EQ(read_file(dir / written.front()), joiner ? menu : kDisplay);
      EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
    }
  }
}

TEST(Replacing, OutputThatIsASymbolicLinkIsWrittenThroughAndStaysALink) {
  const std::string menu = joined(kDisplay, kCommand);
  std::string split_command;
  {
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    ASSERT_EQ(run(dir.path(), kPagesnip, {"main"}).status, 0);
    ASSERT_EQ(read_file(dir / "main.dis"), kDisplay);
    split_command = read_file(dir / "main.cmd");
  }
  struct LinkCase {
    const char* name;
    const char* program;
    const char* output;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
    std::string target;  // the file the links end at, in files/
    bool target_exists;
  };
  const LinkCase cases[] = {
      {"menu file to a regular file", kPageweld, "main.mnu", {{"main.mnu", "files/menu.bin"}},
       "menu.bin", true},
      {"menu file through a chain", kPageweld, "main.mnu",
       {{"main.mnu", "files/link"}, {"files/link", "menu.bin"}}, "menu.bin", true},
      {"dangling menu file", kPageweld, "main.mnu", {{"main.mnu", "files/new.mnu"}}, "new.mnu",
       false},
      {"command file to a regular file", kPagesnip, "main.cmd", {{"main.cmd", "files/c.txt"}},
       "c.txt", true},
      {"dangling display file", kPagesnip, "main.dis", {{"main.dis", "files/d.txt"}}, "d.txt",
       false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "files");
    const bool joiner = c.program == std::string(kPageweld);
    if (joiner) {
      write_file(dir / "main.dis", kDisplay);
      write_file(dir / "main.cmd", kCommand);
    } else {
      write_file(dir / "main.mnu", menu);
    }
    if (c.target_exists) {
      write_file(dir / "files" / c.target, "old");
    }
    for (const auto& [link, to] : c.links) {
      fs::create_symlink(to, dir / link);
    }
    const RunResult r = run(dir.path(), c.program, {"main"});
    EXPECT_EQ(r.out, (joiner ? kWeldBanner : kSnipBanner) + kDone);
    EXPECT_EQ(r.status, 0);
    for (const auto& [link, to] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir / link), to) << link;
    }
    const fs::path target = dir / "files" / c.target;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    const std::string output = c.output;
    EXPECT_EQ(read_file(target), output == "main.mnu"   ? menu
                                 : output == "main.dis" ? kDisplay
                                                        : split_command);
    // The directory holds the target and the links in it, nothing else.
    EXPECT_EQ(directory_listing(dir / "files"),
              c.links.size() > 1 ? "link " + c.target : c.target);
  }
}

// The tests run as root in CI, who may write any file: the programs then run as user nobody,
// who owns the files and directories the test makes.
struct OtherUser {
  std::string prefix;  // shell text that runs a program as the user; empty: the tests' own user
  uid_t uid;
  gid_t gid;
  std::string why_not;  // why no other user can be had, when none can
};
OtherUser other_user() {
  if (geteuid() != 0) {
    return {"", geteuid(), getegid(), ""};
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    return {"", 0, 0, "running as root, and there is no user nobody to run as"};
  }
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) {
    return {"", 0, 0, "running as root, and setpriv, to run as nobody, is not installed"};
  }
  return {"setpriv --reuid=" + std::to_string(nobody->pw_uid) + " --regid=" +
              std::to_string(nobody->pw_gid) + " --clear-groups",
          nobody->pw_uid, nobody->pw_gid, ""};
}

TEST(Replacing, ExistingOutputTheUserMayNotWriteIsAnOpenErrorThoughTheDirectoryIsWritable) {
  const OtherUser user = other_user();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  const std::string menu = joined(kDisplay, kCommand);
  struct RefusedCase {
    const char* name;
    const char* program;
    const char* refused;
    bool directory;  // the refused output is a directory; otherwise a file of mode 0444
    std::string out;
    int status;
  };
  const RefusedCase cases[] = {
      {"read-only command file", kPagesnip, "main.cmd", false,
       kSnipBanner + "Error occured opening : main.cmd\n", EACCES},
      {"command file that is a directory", kPagesnip, "main.cmd", true,
       kSnipBanner + "Error occured opening : main.cmd\n", EISDIR},
      {"read-only menu file", kPageweld, "main.mnu", false,
       kWeldBanner + "Error occred opening : main.mnu\n", EACCES},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "main.dis", kDisplay);
    write_file(dir / "main.cmd", kCommand);
    write_file(dir / "main.mnu", menu);
    fs::remove(dir / c.refused);
    if (c.directory) {
      fs::create_directory(dir / c.refused);
    } else {
      write_file(dir / c.refused, "read only");
      ASSERT_EQ(chmod((dir / c.refused).c_str(), 0444), 0);
    }
    std::map<std::string, Kept> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0) << entry.path();
      fs::last_write_time(entry.path(), Clock::now() - std::chrono::hours(30));
      if (entry.is_regular_file()) {
        before[entry.path().filename().string()] = kept(entry.path());
      }
    }
    ASSERT_EQ(chown(dir.path().c_str(), user.uid, user.gid), 0);
    const std::string listing = directory_listing(dir.path());
    const RunResult r = run(dir.path(), c.program, {"main"}, user.prefix);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    expect_left_as_they_were(dir, before, listing);
  }
}

// Where the directory lets no new file be made but the output itself is writable, the output
// is written in place.
TEST(Replacing, WritableOutputInADirectoryThatRefusesNewFilesIsWrittenInPlace) {
  const OtherUser user = other_user();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  const std::string menu = joined(kDisplay, kCommand);
  TempDir dir;
  fs::create_directory(dir / "menus");
  write_file(dir / "menus/main.dis", kDisplay);
  write_file(dir / "menus/main.cmd", kCommand);
  write_file(dir / "menus/main.mnu", "old menu");
  ASSERT_EQ(chown((dir / "menus/main.mnu").c_str(), user.uid, user.gid), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "menus").c_str(), 0555), 0);
  const RunResult r = run(dir.path(), kPageweld, {"menus/main"}, user.prefix);
  EXPECT_EQ(r.out, kWeldBanner + kDone);
  EXPECT_EQ(r.status, 0);
  const std::string written = read_file(dir / "menus/main.mnu");
  EXPECT_TRUE(written == menu) << first_difference(written, menu);
  EXPECT_EQ(directory_listing(dir / "menus"), "main.cmd main.dis main.mnu");
  ASSERT_EQ(chmod((dir / "menus").c_str(), 0755), 0);
}

}  // namespace
}  // namespace menu_test
