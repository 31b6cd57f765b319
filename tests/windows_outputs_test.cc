// The Windows side of replacing an output, through the platform layer itself (run under Wine):
// a file another program holds open without sharing its deletion is copied over in place.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "system/platform.h"
#include "tests/temp_files.h"

namespace menu_test {
namespace {

// Writes `bytes` as the one output of a run over `path` and replaces it; the commit's error.
int replace_with(const fs::path& path, const std::string& bytes) {
  int error = 0;
  std::FILE* file = menu::platform::open_output(path.string(), error);
  EXPECT_NE(file, nullptr) << error;
  if (file == nullptr) {
    return error;
  }
  error = 0;
  EXPECT_EQ(menu::platform::write_bytes(file, bytes.data(), bytes.size(), error), bytes.size());
  EXPECT_EQ(menu::platform::sync_output(file), 0);
  std::fclose(file);
  menu::platform::CommitNotes notes;
  return menu::platform::commit_outputs(notes).error;
}

// The names in a directory, sorted, separated by blanks.
std::string names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) {
    listing += (listing.empty() ? "" : " ") + name;
  }
  return listing;
}

// The file's index on its volume.
ULONGLONG file_index(const fs::path& path) {
  HANDLE handle =
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  EXPECT_TRUE(GetFileInformationByHandle(handle, &information));
  CloseHandle(handle);
  return ULONGLONG{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
}

TEST(WindowsOutputs, FileHeldOpenWithoutSharingItsDeletionIsCopiedOverInPlace) {
  TempDir dir;
  const fs::path path = dir / "x.cmd";
  write_file(path, "7 0 old\r\n");
  const ULONGLONG index = file_index(path);
  // An editor that shares reading and writing but not deletion.
  HANDLE editor = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  EXPECT_EQ(replace_with(path, "14 1 new\r\n"), 0);
  CloseHandle(editor);
  EXPECT_EQ(read_file(path), "14 1 new\r\n");
  EXPECT_EQ(file_index(path), index) << "replaced, not copied in place";
  EXPECT_EQ(names_in(dir.path()), "x.cmd");
}

}  // namespace
}  // namespace menu_test
