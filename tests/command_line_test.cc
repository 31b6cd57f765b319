// Both programs' command lines: help, version and usage-error forms, options, "--", and the one
// base name; exact standard output, exit status and the files written.
#include "tests/end_to_end.h"

namespace menu_test {
namespace {

const std::string kWeldUsage =
    "PAGEWELD version 0.2\n"
    "\n"
    "Syntax: PAGEWELD [<path>\\]<Basic-file-name> \n"
    "Options before the name: -q or --quiet (no banner, no final line),\n"
    "  --utf8 (text files in UTF-8), --cp437 (byte for byte),\n"
    "  --strict (a warning fails the run and nothing is written),\n"
    "  --help, --version, -- (ends the options)\n"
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
    "Options before the name: -q or --quiet (no banner, no final line),\n"
    "  --utf8 (text files in UTF-8), --cp437 (byte for byte),\n"
    "  --strict (a warning fails the run and nothing is written),\n"
    "  -f or --force (replaces text files edited since the menu),\n"
    "  --help, --version, -- (ends the options)\n"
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
  // kUsage: the usage text; kTry: the banner, then on standard error why and where to look.
  enum Output { kUsage, kTry, kBanner, kOpenError, kConverted } output;
  int status;
  std::string base = {};  // the base name converted, or not found
  // For a usage error, its standard-error line after "PROGRAM: ": kNoName, kExtra followed by
  // the argument and "'", or kNotOption followed by the argument and "'" and kOptions.
  std::string err = {};
  bool quiet = false;  // -q or --quiet: no banner, no final line
};

const std::string kNoName = "no base name given";
const std::string kExtra = "' is an argument too many: one base name is taken";
const std::string kNotOption =
    "' is not an option: the options are -q, --quiet, --utf8, --cp437, --strict, --help, --version "
    "and --, before the base name";
const std::string kJoinerOptions = "the options are -q,";
const std::string kSplitterOptions = "the options are -f, --force, -q,";
const std::string kBothEncodings = "--utf8 and --cp437 exclude each other: give one of them";
std::string extra(const std::string& argument) { return "'" + argument + kExtra; }
std::string not_option(const std::string& argument) { return "'" + argument + kNotOption; }

// Each of these has its input files in every case's directory.
const std::string kNames[] = {"--help", "main", "-x", "--", "--utf8"};

const ArgumentCase kArgumentCases[] = {
    {{}, ArgumentCase::kUsage, 2, {}, kNoName},
    {{"--help"}, ArgumentCase::kUsage, 0},
    {{"-h"}, ArgumentCase::kUsage, 0},
    {{"/?"}, ArgumentCase::kUsage, 0},
    {{"--version"}, ArgumentCase::kBanner, 0},
    // A request anywhere before "--" wins over everything else, the first one standing.
    {{"--help", "main"}, ArgumentCase::kUsage, 0},
    {{"main", "--version"}, ArgumentCase::kBanner, 0},
    {{"--utf8", "--help"}, ArgumentCase::kUsage, 0},
    {{"-x", "a", "b", "-h"}, ArgumentCase::kUsage, 0},
    {{"--utf8", "--cp437", "--version"}, ArgumentCase::kBanner, 0},
    {{"main", "--version", "--help"}, ArgumentCase::kBanner, 0},
    {{"--strict", "main", "/?"}, ArgumentCase::kUsage, 0},
    {{"--", "main", "--help"}, ArgumentCase::kTry, 2, {}, extra("--help")},
    {{"main", "--", "--version"}, ArgumentCase::kTry, 2, {}, extra("--")},
    // Otherwise options, then exactly one base name.
    {{"a", "b", "c"}, ArgumentCase::kTry, 2, {}, extra("b")},
    {{"--utf8"}, ArgumentCase::kTry, 2, {}, kNoName},
    {{"--utf8", "--cp437", "main"}, ArgumentCase::kTry, 2, {}, kBothEncodings},
    {{"--cp437", "-q", "--utf8", "main"}, ArgumentCase::kTry, 2, {}, kBothEncodings},
    {{"--"}, ArgumentCase::kTry, 2, {}, kNoName},
    {{"--utf8", "--"}, ArgumentCase::kTry, 2, {}, kNoName},
    {{"main", "--utf8"}, ArgumentCase::kTry, 2, {}, extra("--utf8")},
    {{"--", "main", "x"}, ArgumentCase::kTry, 2, {}, extra("x")},
    {{"--", "--", "main"}, ArgumentCase::kTry, 2, {}, extra("main")},
    {{"main", ""}, ArgumentCase::kTry, 2, {}, extra("")},
    // Anything else that begins with "-" before the base name is no file name.
    {{"--utf-8", "main"}, ArgumentCase::kTry, 2, {}, not_option("--utf-8")},
    {{"--UTF8", "main"}, ArgumentCase::kTry, 2, {}, not_option("--UTF8")},
    {{"-u", "main"}, ArgumentCase::kTry, 2, {}, not_option("-u")},
    {{"--HELP"}, ArgumentCase::kTry, 2, {}, not_option("--HELP")},
    {{"-version"}, ArgumentCase::kTry, 2, {}, not_option("-version")},
    {{"-x"}, ArgumentCase::kTry, 2, {}, not_option("-x")},
    {{"-"}, ArgumentCase::kTry, 2, {}, not_option("-")},
    {{"-Q", "main"}, ArgumentCase::kTry, 2, {}, not_option("-Q")},
    {{"--Strict", "main"}, ArgumentCase::kTry, 2, {}, not_option("--Strict")},
    {{"-q"}, ArgumentCase::kTry, 2, {}, kNoName},
    {{"main", "-q"}, ArgumentCase::kTry, 2, {}, extra("-q")},
    {{"-q", "-x", "main"}, ArgumentCase::kTry, 2, {}, not_option("-x")},
    // Base names.
    {{"main"}, ArgumentCase::kConverted, 0, "main"},
    {{"./--help"}, ArgumentCase::kConverted, 0, "--help"},
    {{"--utf8", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"--cp437", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"--utf8", "--utf8", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"--", "-x"}, ArgumentCase::kConverted, 0, "-x"},
    {{"./-x"}, ArgumentCase::kConverted, 0, "-x"},
    {{"--utf8", "--", "--help"}, ArgumentCase::kConverted, 0, "--help"},
    {{"--", "--"}, ArgumentCase::kConverted, 0, "--"},
    {{"--", "--utf8"}, ArgumentCase::kConverted, 0, "--utf8"},
    {{"missing"}, ArgumentCase::kOpenError, 2, "missing"},
    {{"--", "-missing"}, ArgumentCase::kOpenError, 2, "-missing"},
    // -q and --quiet: no banner, no final line; errors as ever.
    {{"-q", "main"}, ArgumentCase::kConverted, 0, "main", {}, true},
    {{"--quiet", "--utf8", "--", "-x"}, ArgumentCase::kConverted, 0, "-x", {}, true},
    {{"--utf8", "-q", "missing"}, ArgumentCase::kOpenError, 2, "missing", {}, true},
    // --strict changes nothing where no warning is said.
    {{"--strict", "main"}, ArgumentCase::kConverted, 0, "main"},
    {{"-q", "--strict", "--", "-x"}, ArgumentCase::kConverted, 0, "-x", {}, true},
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
          // A command file with its header line: an empty one is warned of.
          write_file(dir / (name + input), input == ".cmd" ? "7 0 x\r\n" : "");
        }
      }
      const RunResult r = run(dir.path(), p.program, c.args);
      const std::string name = fs::path(p.program).filename().string() + ": ";
      const std::string banner = c.quiet ? "" : p.banner;
      std::string expected, expected_err = c.err.empty() ? "" : name + c.err + "\n";
      // The splitter's options include its -f.
      if (const std::size_t at = expected_err.find(kJoinerOptions);
          p.program == std::string(kPagesnip) && at != std::string::npos) {
        expected_err.replace(at, kJoinerOptions.size(), kSplitterOptions);
      }
      switch (c.output) {
        case ArgumentCase::kUsage:
          expected = p.usage;
          break;
        case ArgumentCase::kTry:
          expected = p.banner;
          expected_err +=
              "Try '" + name.substr(0, name.size() - 2) + " --help' for more information.\n";
          break;
        case ArgumentCase::kBanner:
          expected = p.banner;
          break;
        case ArgumentCase::kOpenError:
          expected = banner + p.open_error + c.base + p.inputs[0] + "\n";
          expected_err = name + c.base + p.inputs[0] + ": cannot open: No such file or directory\n";
          break;
        case ArgumentCase::kConverted:
          expected = c.quiet ? "" : p.banner + kDone;
          break;
      }
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(r.err, expected_err);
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

// -f and --force are the splitter's: the joiner takes neither.
TEST(CommandLine, ForceIsAnOptionOfTheSplitterAlone) {
  TempDir dir;
  write_file(dir / "main.dis", "");
  write_file(dir / "main.cmd", "7 0 x\r\n");
  for (const char* force : {"-f", "--force"}) {
    SCOPED_TRACE(force);
    const RunResult joined = run(dir.path(), kPageweld, {force, "main"});
    EXPECT_EQ(joined.out, kWeldBanner);
    EXPECT_EQ(joined.err,
              "pageweld: " + not_option(force) + "\nTry 'pageweld --help' for more information.\n");
    EXPECT_EQ(joined.status, 2);
    const RunResult split = run(dir.path(), kPagesnip, {force, "--", "main"});
    EXPECT_EQ(split.out, kSnipBanner + "Error occured opening : main.mnu\n");
    EXPECT_EQ(split.status, 2);
  }
}

}  // namespace
}  // namespace menu_test
