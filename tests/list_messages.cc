// Prints every message form the programs have, one a line, each after the name of the program
// whose manual page must list it and a tab ("pageweld\tWARNING : {} is not a number. ..."), for
// the check that the manual pages list every message the code can print.
#include <cstdio>

#include "system/diagnostics.h"

int main() {
  for (const menu::MessageForm& message : menu::kMessages) {
    const int length = static_cast<int>(message.form.size());
    if ((message.programs & menu::kJoiner) != 0) {
      std::printf("pageweld\t%.*s\n", length, message.form.data());
    }
    if ((message.programs & menu::kSplitter) != 0) {
      std::printf("pagesnip\t%.*s\n", length, message.form.data());
    }
    if ((message.programs & menu::kViewer) != 0) {
      std::printf("pageview\t%.*s\n", length, message.form.data());
    }
  }
  return 0;
}
