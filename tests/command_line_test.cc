// Both programs' command lines: help, version and usage-error forms, options, "--", and the one
// base name; exact standard output, exit status and the files written.
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

const std::string kWeldUsage =
    "PAGEWELD version 0.2\n"
    "\n"
    "Syntax: PAGEWELD [<path>\\]<Basic-file-name> \n"
    "Options before the name: --utf8 (text files in UTF-8), -- (ends the options)\n"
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
    "Options before the name: --utf8 (text files in UTF-8), -- (ends the options)\n"
    "\n"
    "PAGESNIP reads the <MNU-file>.MNU and creates in the same\n"
    "directory <MNU-file>.DIS and <MNU-file>.CMD.\n";

struct ProgramLines {
  const char* program;
  std::string usage;
  std::string banner;
  std::string open_error;
  std::vector<std::string> inputs;   // the extensions of the files it reads
  std::vector<std::string> outputs;  // and of those it writes
};

struct ArgumentCase {
  std::vector<std::string> args;
  enum Output { kUsage, kBanner, kOpenError, kConverted } output;
  int status;
  std::string base = {};  // the base name converted, or not found
};

// Each of these has its input files in every case's directory.
const std::string kNames[] = {"--help", "main", "-x", "--", "--utf8"};

const ArgumentCase kArgumentCases[] = {
    {{}, ArgumentCase::kUsage, 2},
    {{"--help"}, ArgumentCase::kUsage, 0},
    {{"-h"}, ArgumentCase::kUsage, 0},
    {{"/?"}, ArgumentCase::kUsage, 0},
    {{"--version"}, ArgumentCase::kBanner, 0},
    // A request only alone; otherwise options, then exactly one base name.
    {{"--help", "main"}, ArgumentCase::kUsage, 2},
    {{"main", "--version"}, ArgumentCase::kUsage, 2},
    {{"a", "b", "c"}, ArgumentCase::kUsage, 2},
    {{"--utf8", "--help"}, ArgumentCase::kUsage, 2},
    {{"--utf8"}, ArgumentCase::kUsage, 2},
    {{"--"}, ArgumentCase::kUsage, 2},
    {{"--utf8", "--"}, ArgumentCase::kUsage, 2},
    {{"main", "--utf8"}, ArgumentCase::kUsage, 2},
    {{"--", "main", "x"}, ArgumentCase::kUsage, 2},
    {{"--", "--", "main"}, ArgumentCase::kUsage, 2},
    // Anything else that begins with "-" before the base name is no file name.
    {{"--utf-8", "main"}, ArgumentCase::kUsage, 2},
    {{"--UTF8", "main"}, ArgumentCase::kUsage, 2},
    {{"-u", "main"}, ArgumentCase::kUsage, 2},
    {{"--HELP"}, ArgumentCase::kUsage, 2},
    {{"-version"}, ArgumentCase::kUsage, 2},
    {{"-x"}, ArgumentCase::kUsage, 2},
    {{"-"}, ArgumentCase::kUsage, 2},
    // Base names.
    {{"main"}, ArgumentCase::kConverted, 0, "main"},
    {{"./--help"}, ArgumentCase::kConverted, 0, "--help"},
    {{"--utf8", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"--utf8", "--utf8", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"--", "-x"}, ArgumentCase::kConverted, 0, "-x"},
    {{"./-x"}, ArgumentCase::kConverted, 0, "-x"},
    {{"--utf8", "--", "--help"}, ArgumentCase::kConverted, 0, "--help"},
    {{"--", "--"}, ArgumentCase::kConverted, 0, "--"},
    {{"--", "--utf8"}, ArgumentCase::kConverted, 0, "--utf8"},
    {{"missing"}, ArgumentCase::kOpenError, 2, "missing"},
    {{"--", "-missing"}, ArgumentCase::kOpenError, 2, "-missing"},
};

TEST(CommandLine, EachFormGivesItsTextAndStatus) {
  const ProgramLines programs[] = {
      {kPageweld, kWeldUsage, kWeldBanner, "Error occred opening : ", {".dis", ".cmd"}, {".mnu"}},
      {kPagesnip, kSnipUsage, kSnipBanner, "Error occured opening : ", {".mnu"}, {".dis", ".cmd"}},
  };
  for (const ProgramLines& p : programs) {
    for (const ArgumentCase& c : kArgumentCases) {
      std::string shown;
      for (const std::string& arg : c.args) {
        shown += " '" + arg + "'";
      }
      SCOPED_TRACE(testing::Message() << p.program << shown);
      TempDir dir;
      for (const std::string& name : kNames) {
        for (const std::string& input : p.inputs) {
          write_file(dir / (name + input), "");
        }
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
          expected = p.banner + p.open_error + c.base + p.inputs[0] + "\n";
          break;
        case ArgumentCase::kConverted:
          expected = p.banner + kDone;
          break;
      }
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, c.status);
      // Only a conversion writes a file, and only those of its base name.
      for (const std::string& name : kNames) {
        for (const std::string& output : p.outputs) {
          const bool written = c.output == ArgumentCase::kConverted && name == c.base;
          EXPECT_EQ(fs::exists(dir / (name + output)), written) << name + output;
        }
      }
    }
  }
}

}  // namespace
}  // namespace menu_test
