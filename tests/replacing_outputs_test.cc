// Both programs replace their outputs whole or not at all: a failed run leaves every existing
// output as it was, bytes, mode and times, and no other file; a successful one keeps the
// replaced file's mode and owner, and writes through symbolic links.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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
      {"a typo'd function number over a good menu",
       kPageweld,
       {{"main.dis", kDisplay}, {"main.cmd", typo}, {"main.mnu", menu}},
       kWeldBanner + "Runtime error 106 at " + location(typo.find("8x")) + ".\n",
       106},
      {"a truncated menu over edited text files",
       kPagesnip,
       {{"main.mnu", menu.substr(0, menu.size() - 100)},
        {"main.dis", "edited\r\n"},
        {"main.cmd", "7 0 edited\r\n"}},
       kSnipBanner + "Runtime error 100 at " + location(5 * menu::kRecordSize) + ".\n",
       100},
      {"a PNG over edited text files",
       kPagesnip,
       {{"main.mnu", kPng}, {"main.dis", "edited\r\n"}, {"main.cmd", "7 0 edited\r\n"}},
       kSnipBanner + "Runtime error 100 at 0000:0000.\n",
       100},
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
        // Older than the menu: not an author's edits, which the splitter keeps.
        fs::last_write_time(dir / name, Clock::now() - std::chrono::hours(1));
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
    std::string target;                                      // the file the links end at, in files/
    bool target_exists;
  };
  const LinkCase cases[] = {
      {"menu file to a regular file",
       kPageweld,
       "main.mnu",
       {{"main.mnu", "files/menu.bin"}},
       "menu.bin",
       true},
      {"menu file through a chain",
       kPageweld,
       "main.mnu",
       {{"main.mnu", "files/link"}, {"files/link", "menu.bin"}},
       "menu.bin",
       true},
      {"dangling menu file",
       kPageweld,
       "main.mnu",
       {{"main.mnu", "files/new.mnu"}},
       "new.mnu",
       false},
      {"command file to a regular file",
       kPagesnip,
       "main.cmd",
       {{"main.cmd", "files/c.txt"}},
       "c.txt",
       true},
      {"dangling display file",
       kPagesnip,
       "main.dis",
       {{"main.dis", "files/d.txt"}},
       "d.txt",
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
      fs::last_write_time(dir / "files" / c.target, Clock::now() - std::chrono::hours(1));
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
    EXPECT_EQ(directory_listing(dir / "files"), c.links.size() > 1 ? "link " + c.target : c.target);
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
  return {"setpriv --reuid=" + std::to_string(nobody->pw_uid) +
              " --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups",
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

// Where the directory lets no new file be made but the output itself is writable, the whole
// output is first made in the system's temporary directory and copied over the output in place
// only once the run has succeeded: a failed run leaves it as it was, a good one replaces its
// bytes and keeps its mode, and no temporary file is left in either directory.
TEST(Replacing, WritableOutputInADirectoryThatRefusesNewFilesIsReplacedOnlyAfterSuccess) {
  const OtherUser user = other_user();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  const std::string menu = joined(kDisplay, kCommand);
  std::string typo = kCommand;
  typo.replace(typo.find("4 /SEC=20"), 1, "4x");  // line 5
  struct RefusingCase {
    const char* name;
    std::string command;
    std::string out;
    int status;
  };
  const RefusingCase cases[] = {
      {"a good run", kCommand, kWeldBanner + kDone, 0},
      {"a typo'd function number", typo,
       kWeldBanner + "Runtime error 106 at " + location(typo.find("4x")) + ".\n", 106},
  };
  for (const RefusingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "menus");
    fs::create_directory(dir / "tmp");
    ASSERT_EQ(chown((dir / "tmp").c_str(), user.uid, user.gid), 0);
    write_file(dir / "menus/main.dis", kDisplay);
    write_file(dir / "menus/main.cmd", c.command);
    write_file(dir / "menus/main.mnu", "old menu");
    ASSERT_EQ(chown((dir / "menus/main.mnu").c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(chmod((dir / "menus/main.mnu").c_str(), 0640), 0);
    fs::last_write_time(dir / "menus/main.mnu", Clock::now() - std::chrono::hours(30));
    const Kept before = kept(dir / "menus/main.mnu");
    struct stat old_status;
    ASSERT_EQ(stat((dir / "menus/main.mnu").c_str(), &old_status), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "menus").c_str(), 0555), 0);
    const RunResult r = run(dir.path(), kPageweld, {"menus/main"},
                            "TMPDIR=" + shell_quote((dir / "tmp").string()) + " " + user.prefix);
    ASSERT_EQ(chmod((dir / "menus").c_str(), 0755), 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      const std::string written = read_file(dir / "menus/main.mnu");
      EXPECT_TRUE(written == menu) << first_difference(written, menu);
      struct stat status;
      ASSERT_EQ(stat((dir / "menus/main.mnu").c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0640u);
      EXPECT_EQ(status.st_ino, old_status.st_ino) << "written in place";
    } else {
      EXPECT_TRUE(kept(dir / "menus/main.mnu") == before) << "main.mnu changed";
    }
    EXPECT_EQ(directory_listing(dir / "menus"), "main.cmd main.dis main.mnu");
    EXPECT_EQ(directory_listing(dir / "tmp"), "");
  }
}

// A typo'd function number with the menu file a symbolic link: the file the link leads to is
// left as it was, a missing one is not created, and the links stay.
TEST(Replacing, FailedRunThroughASymbolicLinkLeavesItsTargetAsItWas) {
  std::string typo = kCommand;
  typo.replace(typo.find("5 /HOT=5"), 1, "8x");
  struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
    bool target_exists;                                      // files/menu.bin
  };
  const LinkCase cases[] = {
      {"a link to a file", {{"main.mnu", "files/menu.bin"}}, true},
      {"a chain of links", {{"main.mnu", "files/link"}, {"files/link", "menu.bin"}}, true},
      {"a dangling link", {{"main.mnu", "files/menu.bin"}}, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "files");
    write_file(dir / "main.dis", kDisplay);
    write_file(dir / "main.cmd", typo);
    Kept before;
    if (c.target_exists) {
      write_file(dir / "files/menu.bin", "old menu");
      ASSERT_EQ(chmod((dir / "files/menu.bin").c_str(), 0640), 0);
      fs::last_write_time(dir / "files/menu.bin", Clock::now() - std::chrono::hours(30));
      before = kept(dir / "files/menu.bin");
    }
    for (const auto& [link, to] : c.links) {
      fs::create_symlink(to, dir / link);
    }
    const std::string files = directory_listing(dir / "files");
    const RunResult r = run(dir.path(), kPageweld, {"main"});
    EXPECT_EQ(r.out, kWeldBanner + "Runtime error 106 at " + location(typo.find("8x")) + ".\n");
    EXPECT_EQ(r.status, 106);
    if (c.target_exists) {
      EXPECT_TRUE(kept(dir / "files/menu.bin") == before) << "the target changed";
    }
    EXPECT_EQ(directory_listing(dir / "files"), files);
    EXPECT_EQ(directory_listing(dir.path()), "files/ main.cmd main.dis main.mnu");
    for (const auto& [link, to] : c.links) {
      EXPECT_EQ(fs::read_symlink(dir / link), to) << link;
    }
  }
}

// The setgid and sticky bits of a replaced file are kept, with its other permission bits.
TEST(Replacing, ReplacedFileKeepsItsSetgidAndStickyBits) {
  const std::string menu = joined(kDisplay, kCommand);
  for (const mode_t mode : {mode_t{02664}, mode_t{01664}, mode_t{03600}}) {
    for (const char* program : {kPageweld, kPagesnip}) {
      SCOPED_TRACE(testing::Message() << program << std::oct << ", mode 0" << mode);
      TempDir dir;
      const bool joiner = program == std::string(kPageweld);
      write_file(dir / "main.dis", kDisplay);
      write_file(dir / "main.cmd", kCommand);
      write_file(dir / "main.mnu", menu);
      const char* output = joiner ? "main.mnu" : "main.cmd";
      ASSERT_EQ(chmod((dir / output).c_str(), mode), 0);
      const RunResult r = run(dir.path(), program, {"main"});
      EXPECT_EQ(r.status, 0) << r.out;
      struct stat status;
      ASSERT_EQ(stat((dir / output).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, mode);
      EXPECT_EQ(directory_listing(dir.path()), "main.cmd main.dis main.mnu");
    }
  }
}

// Temporary names are unpredictable and made relative to the output's directory: neither every
// name of the form ".main.mnu.<pid>-<n>" taken beforehand, nor a path of 4088 bytes (its
// directory's path and a temporary name together reach 4096), makes the output be written in
// place. A failed run leaves the old menu as it was.
TEST(Replacing, NoNameTakenBeforehandAndNoPathLengthMakesAnOutputBeWrittenInPlace) {
  std::string typo = kCommand;
  typo.replace(typo.find("5 /HOT=5"), 1, "8x");
  const std::string stopped =
      kWeldBanner + "Runtime error 106 at " + location(typo.find("8x")) + ".\n";
  {
    SCOPED_TRACE("every old temporary name taken");
    TempDir dir;
    write_file(dir / "main.dis", kDisplay);
    write_file(dir / "main.cmd", typo);
    write_file(dir / "main.mnu", "old menu");
    const std::string out = (dir / ".out").string();
    const pid_t pid = fork();
    if (pid == 0) {
      // The names of this process, which the program becomes.
      for (int n = 0; n < 100; ++n) {
        const std::string name = ".main.mnu." + std::to_string(getpid()) + "-" + std::to_string(n);
        if (chdir(dir.path().c_str()) != 0 || std::fopen(name.c_str(), "w") == nullptr) {
          _exit(120);
        }
      }
      if (std::freopen(out.c_str(), "w", stdout) == nullptr) {
        _exit(120);
      }
      execl(kPageweld, kPageweld, "main", static_cast<char*>(nullptr));
      _exit(121);
    }
    ASSERT_GT(pid, 0);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 106);
    EXPECT_EQ(read_file(out), stopped);
    EXPECT_EQ(read_file(dir / "main.mnu"), "old menu");
    fs::remove(out);
    std::size_t others = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      others += name.rfind(".main.mnu." + std::to_string(pid) + "-", 0) == 0 ? 0 : 1;
    }
    EXPECT_EQ(others, 3u) << directory_listing(dir.path());
  }
  {
    // The test's own directory makes the whole path longer than the system takes, so the shell
    // works from there on a relative path, as the program does.
    SCOPED_TRACE("a path of 4088 bytes");
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 16; ++i) {
      deep += std::string(254, static_cast<char>('a' + i)) + "/";
    }
    const std::string base = deep + "main";
    ASSERT_EQ((base + ".mnu").size(), 4088u);
    write_file(dir / "typo.cmd", typo);
    write_file(dir / "good.cmd", kCommand);
    write_file(dir / "main.dis", kDisplay);
    const std::string in_dir = "cd " + shell_quote(dir.path().string()) + " && ";
    const std::string q = shell_quote(deep);
    ASSERT_EQ(std::system((in_dir + "mkdir -p " + q + " && cp main.dis " + q + " && cp typo.cmd " +
                           q + "main.cmd && printf 'old menu' >" + q + "main.mnu")
                              .c_str()),
              0);
    const RunResult r = run(dir.path(), kPageweld, {base});
    EXPECT_EQ(r.out, stopped);
    EXPECT_EQ(r.status, 106);
    ASSERT_EQ(std::system((in_dir + "cp " + q + "main.mnu after-typo.mnu && ls -A " + q +
                           " >listing && cp good.cmd " + q + "main.cmd")
                              .c_str()),
              0);
    EXPECT_EQ(read_file(dir / "after-typo.mnu"), "old menu");
    EXPECT_EQ(read_file(dir / "listing"), "main.cmd\nmain.dis\nmain.mnu\n");
    EXPECT_EQ(run(dir.path(), kPageweld, {base}).status, 0);
    ASSERT_EQ(std::system((in_dir + "cp " + q + "main.mnu after-good.mnu && rm -rf " +
                           shell_quote(deep.substr(0, 254)))
                              .c_str()),
              0);
    EXPECT_EQ(read_file(dir / "after-good.mnu"), joined(kDisplay, kCommand));
  }
}

// Another file moved onto the output's entry after the output was opened (as a user who may
// change the directory would, between the open and the rename): the entry no longer names the
// file opened, so the run fails and replaces nothing; the moved file stays, no temporary is
// left. For a plain output and for the file a link leads to.
TEST(Replacing, EntrySwappedBeforeTheRenameFailsTheRunAndReplacesNothing) {
  const std::string menu = joined(kDisplay, kCommand);
  struct SwapCase {
    const char* name;
    const char* program;
    const char* link;   // the output, when it is a link to files/out
    const char* entry;  // the entry swapped, relative to the test's directory
  };
  const SwapCase cases[] = {
      {"the menu file", kPageweld, nullptr, "main.mnu"},
      {"the display file", kPagesnip, nullptr, "main.dis"},
      {"the file a menu file's link leads to", kPageweld, "main.mnu", "files/out"},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "files");
    const bool joiner = c.program == std::string(kPageweld);
    write_file(dir / "main.dis", joiner ? kDisplay : "old display\r\n");
    write_file(dir / "main.cmd", joiner ? kCommand : "7 0 old\r\n");
    write_file(dir / "main.mnu", joiner ? "old menu" : menu);
    if (c.link != nullptr) {
      write_file(dir / "files/out", "old file");
      fs::remove(dir / c.link);
      fs::create_symlink("files/out", dir / c.link);
    }
    write_file(dir / "files/swapped", "swapped in");
    const std::string preload =
        "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(SWAPPING_FSYNC_PATH) +
        " SWAP_FROM=files/swapped SWAP_ONTO=" + shell_quote(c.entry);
    const RunResult r = run(dir.path(), preloadable(c.program), {"main"}, preload);
    EXPECT_EQ(r.out, (joiner ? kWeldBanner : kSnipBanner) + "Runtime error " +
                         std::to_string(ESTALE) + " at 0000:0000.\n");
    EXPECT_EQ(r.status, ESTALE);
    EXPECT_EQ(read_file(dir / c.entry), "swapped in");
    if (!joiner) {
      EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 old\r\n");
    }
    EXPECT_EQ(directory_listing(dir.path()), "files/ main.cmd main.dis main.mnu");
    EXPECT_EQ(directory_listing(dir / "files"), c.link != nullptr ? "out" : "");
  }
}

// Switches on one of the system's protections for shared directories (fs.protected_symlinks,
// fs.protected_regular) for the life of the object, where it may, and back as it was.
class Protection {
 public:
  explicit Protection(const std::string& name) : setting_("/proc/sys/fs/" + name) {
    std::FILE* file = std::fopen(setting_.c_str(), "r");
    if (file == nullptr) {
      why_not_ = "there is no fs." + name + " to switch on";
      return;
    }
    was_ = std::fgetc(file);
    std::fclose(file);
    if (was_ != '0') {
      return;
    }
    if (!set('1')) {
      why_not_ = "fs." + name + " is off and cannot be switched on here";
      return;
    }
    restore_ = true;
  }
  ~Protection() {
    if (restore_) {
      set(static_cast<char>(was_));
    }
  }
  Protection(const Protection&) = delete;
  Protection& operator=(const Protection&) = delete;

  const std::string& why_not() const { return why_not_; }

 private:
  bool set(char value) const {
    std::FILE* file = std::fopen(setting_.c_str(), "w");
    if (file == nullptr) {
      return false;
    }
    const bool done = std::fputc(value, file) != EOF;
    return std::fclose(file) == 0 && done;
  }
  std::string setting_;
  std::string why_not_;
  int was_ = EOF;
  bool restore_ = false;
};

// In a directory of mode 1777 (as /tmp), user nobody makes the display file a link into a
// directory only root may enter, dangling or to a file there, or a file of nobody's own; root
// then splits nobody's menu. The system opens the output through the path and, with its
// protections for shared directories on, refuses to follow another user's link there or to
// open another user's file there for creating: an open error, and nothing in root's directory
// nor the file of nobody's is made or changed.
TEST(Replacing, LinkOrFileOfAnotherUserInASharedDirectoryIsRefusedByTheSystem) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run as the victim of another user's link";
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    GTEST_SKIP() << "there is no user nobody to own the link";
  }
  const Protection links("protected_symlinks");
  const Protection files("protected_regular");
  if (!links.why_not().empty() || !files.why_not().empty()) {
    GTEST_SKIP() << links.why_not() << " " << files.why_not();
  }
  const std::string menu = joined(kDisplay, kCommand);
  enum class Display { kDanglingLink, kLinkToRootsFile, kNobodysFile };
  for (const Display display :
       {Display::kDanglingLink, Display::kLinkToRootsFile, Display::kNobodysFile}) {
    SCOPED_TRACE(display == Display::kDanglingLink      ? "a dangling link"
                 : display == Display::kLinkToRootsFile ? "a link to root's file"
                                                        : "a file of nobody's");
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir / "shared");
    fs::create_directory(dir / "root-only");
    ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
    ASSERT_EQ(chmod((dir / "root-only").c_str(), 0700), 0);
    if (display == Display::kLinkToRootsFile) {
      write_file(dir / "root-only/profile.sh", "root's own\n");
    }
    const std::string root_only = directory_listing(dir / "root-only");
    write_file(dir / "shared/y.mnu", menu);
    if (display == Display::kNobodysFile) {
      write_file(dir / "shared/y.dis", "nobody's\n");
      ASSERT_EQ(chmod((dir / "shared/y.dis").c_str(), 0666), 0);
    } else {
      fs::create_symlink(dir / "root-only/profile.sh", dir / "shared/y.dis");
    }
    for (const char* name : {"shared/y.mnu", "shared/y.dis"}) {
      ASSERT_EQ(lchown((dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0) << name;
    }
    const RunResult r = run(dir / "shared", kPagesnip, {"y"});
    EXPECT_EQ(r.out, kSnipBanner + "Error occured opening : y.dis\n");
    EXPECT_EQ(r.status, EACCES);
    EXPECT_EQ(directory_listing(dir / "root-only"), root_only);
    if (display == Display::kLinkToRootsFile) {
      EXPECT_EQ(read_file(dir / "root-only/profile.sh"), "root's own\n");
    }
    if (display == Display::kNobodysFile) {
      EXPECT_EQ(read_file(dir / "shared/y.dis"), "nobody's\n");
    }
    EXPECT_EQ(directory_listing(dir / "shared"), "y.dis y.mnu");
  }
}

}  // namespace
}  // namespace menu_test
