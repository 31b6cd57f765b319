// Both programs' command lines: help, version and usage-error forms, and every other single
// argument taken as a base name; exact standard output and exit status.
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

const std::string kWeldUsage =
    "PAGEWELD version 0.2\n"
    "\n"
    "Syntax: PAGEWELD [<path>\\]<Basic-file-name> \n"
    "\n"
    "[<path>\\]<Basic-File-Name> for short: BFN\n"
    "\n"
    "<bfn.DIS> = Display-File to be submerged. This file will be used\n"
    "            to create the output to the screen.\n"
    "\n"
    "<bfn.CMD> = Command-File to be submerged. This file will be used\n"
    "            to create the menu-functions.\n"
    "\n"
    "<bfn.MNU> = Menu-File to be created. This file will be the\n"
    "            result of the previous two files.\n";

const std::string kSnipUsage =
    "PAGESNIP version 0.2\n"
    "\n"
    "Syntax: PAGESNIP [<path>\\]<MNU-file> \n"
    "\n"
    "PAGESNIP reads the <MNU-file>.MNU and creates in the same\n"
    "directory <MNU-file>.DIS and <MNU-file>.CMD.\n";

struct ProgramLines {
  const char* program;
  std::string usage;
  std::string banner;
  std::string open_error;
  std::vector<std::string> inputs;   // the files of the base name "--help" it reads
  std::vector<std::string> outputs;  // and those it writes
};

struct ArgumentCase {
  std::vector<std::string> args;
  enum Output { kUsage, kBanner, kOpenError, kConverted, kQuietOpenError, kQuietConverted } output;
  int status;
  std::string err = {};  // after "pageweld: " or "pagesnip: "; the open error's is the program's
};

const ArgumentCase kArgumentCases[] = {
    {{}, ArgumentCase::kUsage, 2, "no base name given"},
    {{"--help"}, ArgumentCase::kUsage, 0},
    {{"-h"}, ArgumentCase::kUsage, 0},
    {{"/?"}, ArgumentCase::kUsage, 0},
    {{"--version"}, ArgumentCase::kBanner, 0},
    {{"--help", "main"}, ArgumentCase::kUsage, 2, "'main' is an argument too many: one base name is taken"},
    {{"main", "--version"}, ArgumentCase::kUsage, 2, "'--version' is an argument too many: one base name is taken"},
    {{"a", "b", "c"}, ArgumentCase::kUsage, 2, "'b' is an argument too many: one base name is taken"},
    // Any other single argument is a base name, even one that looks like an option.
    {{"./--help"}, ArgumentCase::kConverted, 0},
    {{"--HELP"}, ArgumentCase::kOpenError, 2},
    {{"-version"}, ArgumentCase::kOpenError, 2},
    // -q and --quiet before the base name: no banner and no final line, errors as ever.
    {{"-q", "./--help"}, ArgumentCase::kQuietConverted, 0},
    {{"--quiet", "./--help"}, ArgumentCase::kQuietConverted, 0},
    {{"-q", "--HELP"}, ArgumentCase::kQuietOpenError, 2},
    {{"-q"}, ArgumentCase::kUsage, 2, "no base name given"},
    {{"./--help", "-q"}, ArgumentCase::kUsage, 2, "'-q' is an argument too many: one base name is taken"},
};

TEST(CommandLine, EachFormGivesItsTextAndStatus) {
  const ProgramLines programs[] = {
      {kPageweld, kWeldUsage, kWeldBanner, "Error occred opening : ", {"--help.dis", "--help.cmd"},
       {"--help.mnu"}},
      {kPagesnip, kSnipUsage, kSnipBanner, "Error occured opening : ", {"--help.mnu"},
       {"--help.dis", "--help.cmd"}},
  };
  for (const ProgramLines& p : programs) {
    for (const ArgumentCase& c : kArgumentCases) {
      std::string shown;
      for (const std::string& arg : c.args) {
        shown += " '" + arg + "'";
      }
      SCOPED_TRACE(testing::Message() << p.program << shown);
      TempDir dir;
      for (const std::string& input : p.inputs) {
        // A command file with its header line: an empty one is warned of.
        write_file(dir / input, fs::path(input).extension() == ".cmd" ? "7 0 x\r\n" : "");
      }
      const RunResult r = run(dir.path(), p.program, c.args);
      std::string expected;
      switch (c.output) {
        case ArgumentCase::kUsage:
          expected = p.usage;
          break;
        case ArgumentCase::kBanner:
          expected = p.banner;
          break;
        case ArgumentCase::kOpenError:
        case ArgumentCase::kQuietOpenError:
          expected = (c.output == ArgumentCase::kOpenError ? p.banner : "") + p.open_error +
                     c.args.back() + fs::path(p.inputs[0]).extension().string() + "\n";
          break;
        case ArgumentCase::kConverted:
          expected = p.banner + kDone;
          break;
        case ArgumentCase::kQuietConverted:
          expected = "";
          break;
      }
      EXPECT_EQ(r.out, expected);
      const std::string name = fs::path(p.program).filename().string();
      if (c.output == ArgumentCase::kOpenError || c.output == ArgumentCase::kQuietOpenError) {
        EXPECT_EQ(r.err, name + ": " + c.args.back() + fs::path(p.inputs[0]).extension().string() +
                             ": cannot open: No such file or directory\n");
      } else {
        EXPECT_EQ(r.err, c.err.empty() ? "" : name + ": " + c.err + "\n");
      }
      EXPECT_EQ(r.status, c.status);
      // Only a conversion writes a file.
      const bool converted =
          c.output == ArgumentCase::kConverted || c.output == ArgumentCase::kQuietConverted;
      for (const std::string& output : p.outputs) {
        EXPECT_EQ(fs::exists(dir / output), converted) << output;
      }
    }
  }
}

}  // namespace
}  // namespace menu_test
