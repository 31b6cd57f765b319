// pagesnip run on real menu files: opening, the header line, the entries, error 100.
#include <sys/stat.h>

#include "tests/end_to_end.h"

namespace menu_test {
namespace {

using menu::MenuRecord;

// What one pagesnip run leaves behind: its console result and the bytes of both text files, copied
// out so that they outlive the directory they were made in.
struct Split {
  RunResult run;
  std::string display;
  std::string command;
};
// Splits `menu`, given as raw file bytes, in a directory of its own. Both text files are read
// without a check that they exist, and read_file() reports a missing one as a test failure, so
// this suits only menus that should split; the error tests call run() themselves.
Split split(std::string_view menu) {
  TempDir dir;
  write_file(dir / "main.mnu", menu);
  // Braced initialisers are evaluated left to right, so pagesnip has finished before either file
  // is read. The reads must also come before the return, when `dir` deletes the files.
  Split s{run(dir.path(), kPagesnip, {"main"}), read_file(dir / "main.dis"),
          read_file(dir / "main.cmd")};
  return s;
}

TEST(Pagesnip, WritesTheHeaderLineAndOneDisplayAndEntryLinePerRecord) {
  // The first record is the header. 200 and 17 are both above 15, so a split that kept only the
  // low four bits would print 8 and 1 here.
  const Split s = split(record([](MenuRecord& r) {
                          r.function = 3, r.FGC = 200, r.BGC = 17, r.SEC = 5, r.text.assign("Main");
                        }) +
                        record([](MenuRecord& r) {
                          r.function = 5, r.HOT.assign("A"), r.MIS.assign("LOGOFF");
                          r.text.assign("\x1b[1m G \x1b[0m Goodbye");
                        }) +
                        record([](MenuRecord& r) { r.text.assign("\n"); }));
  EXPECT_EQ(s.run.out, kSnipBanner + kDone);
  EXPECT_EQ(s.run.status, 0);
  // The header's colours unmasked, its other fields nowhere.
  EXPECT_EQ(s.command, "200 17 Main\r\n5 /FGC=7 /HOT=A /MIS=LOGOFF\r\n0 /FGC=7\r\n");
  EXPECT_EQ(s.display, "\x1b[1m G \x1b[0m Goodbye\r\n\n\r\n");
}

TEST(Pagesnip, SmallMenus) {
  // Each case holds a name, the menu bytes, the expected display file and the expected command
  // file. No records give two empty files, without even a header line; an entry with an empty text
  // still takes a display line, which keeps display lines and entry lines in step.
  const std::tuple<const char*, std::string, std::string, std::string> cases[] = {
      {"empty menu file", "", "", ""},
      {"reset header record only", record(), "", "7 0 \r\n"},
      {"header and two entries",
       record() + record() + record([](MenuRecord& r) { r.text.assign("x"); }), "\r\nx\r\n",
       "7 0 \r\n0 /FGC=7\r\n0 /FGC=7\r\n"},
  };
  for (const auto& [name, menu, display, command] : cases) {
    SCOPED_TRACE(name);
    const Split s = split(menu);
    EXPECT_EQ(s.run.out, kSnipBanner + kDone);
    EXPECT_EQ(s.run.status, 0);
    EXPECT_EQ(s.display, display);
    EXPECT_EQ(s.command, command);
  }
}

TEST(Pagesnip, ShortLastRecordIsFatal100AfterTheWholeRecordsAndLeavesNoTextFile) {
  // The location is the offset, in hexadecimal, at which the incomplete record starts. A record is
  // 464 bytes (1D0), so one whole record gives 01D0 and three give 1392, or 0570; 463 bytes is one
  // short of a fourth.
  const std::pair<std::string, std::string> cases[] = {
      {record() + "x", "0000:01D0"},
      {record() + record() + record() + std::string(463, 'y'), "0000:0570"},
  };
  for (const auto& [menu, location] : cases) {
    SCOPED_TRACE(testing::Message() << menu.size() << " bytes");
    TempDir dir;
    write_file(dir / "main.mnu", menu);
    const RunResult r = run(dir.path(), kPagesnip, {"main"});
    EXPECT_EQ(r.out, kSnipBanner + "Runtime error 100 at " + location + ".\n");
    EXPECT_EQ(r.status, 100);
    // run() has already removed its own capture files, so the listing shows just what the test and
    // pagesnip left.
    EXPECT_EQ(directory_listing(dir.path()), "main.mnu");
  }
}

TEST(Pagesnip, ReadOnlyMenuFileSplitsAndIsLeftAlone) {
  TempDir dir;
  const std::string menu = record() + record([](MenuRecord& r) { r.function = 1; });
  write_file(dir / "main.mnu", menu);
  fs::permissions(dir / "main.mnu", fs::perms::owner_read | fs::perms::group_read);
  // The name is given with its extension here, and the text files still come out as main.dis and
  // main.cmd.
  const RunResult r = run(dir.path(), kPagesnip, {"main.mnu"});
  EXPECT_EQ(r.out, kSnipBanner + kDone);
  EXPECT_EQ(read_file(dir / "main.cmd"), "7 0 \r\n1 /FGC=7\r\n");
  EXPECT_EQ(read_file(dir / "main.mnu"), menu);
}

TEST(Pagesnip, OpenFailuresNameThePathAndTruncateNothing) {
  // Puts recognisable old contents in a text file. The check at the end of the loop below expects
  // these same bytes, so change both together.
  const auto keep = [](const TempDir& d, const char* name) {
    write_file(d / name, name == std::string("main.dis") ? "keep\r\n" : "7 0 keep\r\n");
  };
  // Each case holds a name, the set-up, the path the message must name and the exit status, which
  // is the errno of the failed open.
  const std::tuple<const char*, std::function<void(const TempDir&)>, std::string, int> cases[] = {
      {"no menu file", [&](const TempDir& d) { keep(d, "main.dis"), keep(d, "main.cmd"); },
       "main.mnu", ENOENT},
      {"menu file is a directory",
       [&](const TempDir& d) {
         fs::create_directory(d / "main.mnu"), keep(d, "main.dis"), keep(d, "main.cmd");
       },
       "main.mnu", EISDIR},
      // The input is opened before the outputs: a missing menu file is the one named.
      {"no menu file and the display file a directory",
       [&](const TempDir& d) { fs::create_directory(d / "main.dis"), keep(d, "main.cmd"); },
       "main.mnu", ENOENT},
      {"no menu file and the command file a directory",
       [&](const TempDir& d) { keep(d, "main.dis"), fs::create_directory(d / "main.cmd"); },
       "main.mnu", ENOENT},
  };
  for (const auto& [name, prepare, path, status] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    prepare(dir);
    const RunResult r = run(dir.path(), kPagesnip, {"main"});
    EXPECT_EQ(r.out, kSnipBanner + "Error occured opening : " + path + "\n");
    EXPECT_EQ(r.status, status);
    for (const char* text : {"main.dis", "main.cmd"}) {
      // Skips a name that the set-up made a directory, as it has no contents to compare.
      if (fs::is_regular_file(dir / text)) {
        EXPECT_EQ(read_file(dir / text),
                  text == std::string("main.dis") ? "keep\r\n" : "7 0 keep\r\n");
      }
    }
  }
}

TEST(Pagesnip, TextFileThatCannotBeCreatedIsAnOpenErrorAndTheOtherIsLeftAlone) {
  TempDir dir;
  write_file(dir / "main.mnu", record());
  // The display file could be written, but its old contents must survive because the command file
  // cannot be: neither output may be touched until both are known to open.
  write_file(dir / "main.dis", "keep\r\n");
  fs::create_directory(dir / "main.cmd");
  const RunResult r = run(dir.path(), kPagesnip, {"main"});
  EXPECT_EQ(r.out, kSnipBanner + "Error occured opening : main.cmd\n");
  EXPECT_EQ(r.status, EISDIR);
  EXPECT_EQ(read_file(dir / "main.dis"), "keep\r\n");
  // The slash marks main.cmd as still a directory, and the exact listing shows that no temporary
  // file stays behind.
  EXPECT_EQ(directory_listing(dir.path()), "main.cmd/ main.dis main.mnu");
}

}  // namespace
}  // namespace menu_test
