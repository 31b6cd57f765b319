// The programs' operating-system side on Windows: paths are UTF-8 inside the programs and
// UTF-16 at every call that names a file; errors are the C runtime's errno values, so that the
// statuses are those of the other systems, and their texts the system's own (error_text()).
// rand_s, the system's random numbers, is declared only on request.
#define _CRT_RAND_S
// windows.h first: the other system headers need its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/code_page_437.h"
#include "system/output_steps.h"
#include "system/platform.h"

namespace menu::platform {
namespace {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) {
    return {};
  }
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

// The system error of the last failure, whose text error_text() gives for its errno value.
DWORD last_failure = 0;

// The errno value of a system error, as the C runtime gives it for the same failure; a full
// disk is ENOSPC whichever of its two codes the system used.
int errno_value(DWORD system_error) {
  switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// The same, the system error kept for the failure's text.
int errno_of(DWORD system_error) {
  last_failure = system_error;
  return errno_value(system_error);
}

// --- Temporary outputs ----------------------------------------------------------------------
// The break handler runs on a thread of its own: the lock keeps it from removing the files
// while one is being created and recorded or while the outputs are replaced.

SRWLOCK outputs_lock = SRWLOCK_INIT;

class OutputsHeld {
 public:
  OutputsHeld() { AcquireSRWLockExclusive(&outputs_lock); }
  ~OutputsHeld() { ReleaseSRWLockExclusive(&outputs_lock); }
  OutputsHeld(const OutputsHeld&) = delete;
  OutputsHeld& operator=(const OutputsHeld&) = delete;
};

// As ESTALE on Linux: the target's entry no longer names the file opened for the output.
constexpr int kEntryChanged = 116;

// Which file a handle is open on: its volume and its index there.
FileIdentity identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) {
    return {};
  }
  return {information.dwVolumeSerialNumber,
          std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow, true};
}

using step::Route;

struct TemporaryOutput {
  Route route = Route::kInPlace;
  std::wstring temporary;  // kRenamed: the temporary file beside the target
  std::wstring target;     // the path of the target's entry, which it is renamed onto
  std::wstring name;       // that entry's name in `directory`
  std::wstring backup;     // during the commit: the old file's second name, or its saved bytes
  HANDLE directory = INVALID_HANDLE_VALUE;  // the directory that holds the target's entry
  HANDLE renaming = INVALID_HANDLE_VALUE;   // the temporary file, open for the rename
  HANDLE opened = INVALID_HANDLE_VALUE;     // the target the system opened, held until replaced
  HANDLE reader = INVALID_HANDLE_VALUE;     // the same, open for reading where it may be
  FileIdentity identity;                    // of `opened`; unknown for a new file
  HANDLE copy = INVALID_HANDLE_VALUE;       // kCopied: the output made in the temporary folder,
                                            // to be copied over `opened` in place; it goes when
                                            // closed
  HANDLE saved = INVALID_HANDLE_VALUE;      // kCopied, during the commit: the old bytes
  FILETIME old_times[3] = {};               // creation, access and write times of the target
  LARGE_INTEGER old_size{};
  bool existed = false;  // the target existed before the run
  bool guarded = false;  // keep_edits(): not replaced when written after `source_time`
  FILETIME source_time{};
  bool backed_up = false;  // kRenamed: `backup` holds the old file
  int same = -1;           // the new bytes are those of the old file: 1, 0, or -1 not compared
  std::FILE* stream = nullptr;
  bool exists = false;  // the temporary file beside the target exists and is not yet renamed
  bool saved_exists = false;
};

// In the order they were opened; a slot is used once. The splitter uses two.
std::array<TemporaryOutput, 8> outputs;
std::size_t outputs_used = 0;

std::string failed_tmpdir;
std::string left_name;
int left_error = 0;

void close_handle(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
}

void remove_file(const std::wstring& path) {
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && left_error == 0) {
    left_error = errno_of(GetLastError());
    left_name = utf8(path.c_str());
  }
}

// Called with the lock held. A temporary file is opened with FILE_SHARE_DELETE, so that it can
// be removed while the program still writes it: it goes when its handles are closed.
void remove_temporary_outputs() {
  for (TemporaryOutput& output : outputs) {
    if (output.exists) {
      remove_file(output.temporary);
      output.exists = false;
    }
    if (output.saved_exists) {
      DeleteFileW(output.backup.c_str());
      output.saved_exists = false;
    }
  }
}

// A keyboard break, and the console's close, logoff and shutdown events, which end the program
// all the same: the temporary files go first.
BOOL WINAPI on_break(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      const OutputsHeld held;
      remove_temporary_outputs();
      // At once, as a signal would: no buffer of the program is written any more. Nor are the
      // console lines held for a file or a pipe (a console gets each line as it ends): this
      // handler runs on a thread of its own, beside the program's, which may be filling them.
      TerminateProcess(GetCurrentProcess(), 255);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The directory part of a path with its separator ("" when there is none; "C:" for "C:MAIN")
// and its last component.
std::size_t last_component_start(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos) {
    return separator + 1;
  }
  return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

// A path whose temporary file's path would pass MAX_PATH, in its \\?\ form, which the system
// takes at any length; any other path as it is.
std::wstring long_form(const std::wstring& path) {
  if (path.size() + 100 < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0) {
    return path;
  }
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) {
    return path;
  }
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) {
    return path;
  }
  full.resize(got);
  for (wchar_t& c : full) {
    c = c == L'/' ? L'\\' : c;
  }
  if (full.rfind(L"\\\\", 0) == 0) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

// A name no one can guess: "." + the target's name + "." + 12 random letters and digits.
std::wstring temporary_name(const std::wstring& name) {
  std::wstring out = L".";
  out.append(name, 0, 80);
  out += L'.';
  for (int i = 0; i < 12; ++i) {
    unsigned int random = 0;
    if (rand_s(&random) != 0) {
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      random = static_cast<unsigned int>(now.QuadPart) * 2654435761u ^ GetCurrentProcessId();
    }
    out += L"abcdefghijklmnopqrstuvwxyz0123456789"[random % 36];
  }
  return out;
}

// A new file under a fresh unpredictable name in the directory `directory` (with its
// separator), retried while the name is taken; its handle, and its path in `path`.
HANDLE create_unguessable(const std::wstring& directory, const std::wstring& name, DWORD access,
                          DWORD attributes, std::wstring& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directory + temporary_name(name);
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE ||
        (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) {
      return handle;
    }
  }
  return INVALID_HANDLE_VALUE;
}

// A stream over a handle; `kept`, when asked for, stays open on the same file for later.
std::FILE* stream_over(HANDLE handle, HANDLE* kept) {
  if (kept != nullptr && !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), kept, 0,
                                          FALSE, DUPLICATE_SAME_ACCESS)) {
    *kept = INVALID_HANDLE_VALUE;
    CloseHandle(handle);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
    if (kept != nullptr) {
      close_handle(*kept);
    }
  }
  return file;
}

// A new temporary file in `directory` (with its separator) for the target `name` there,
// recorded for renaming onto it, with the attributes of the file it replaces
// (`old_attributes`, or 0 for a new file). nullptr when the directory refuses one.
std::FILE* create_temporary(TemporaryOutput& output, const std::wstring& directory,
                            const std::wstring& name, DWORD old_attributes) {
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes =
      (old_attributes & kept) != 0 ? old_attributes & kept : FILE_ATTRIBUTE_NORMAL;
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    const OutputsHeld held;
    handle = create_unguessable(directory, name, GENERIC_READ | GENERIC_WRITE | DELETE, attributes,
                                output.temporary);
    if (handle == INVALID_HANDLE_VALUE) {
      return nullptr;
    }
    output.target = directory + name;
    output.name = name;
    output.route = Route::kRenamed;
    output.exists = true;
  }
  std::FILE* file = stream_over(handle, &output.renaming);
  if (file == nullptr) {
    const OutputsHeld held;
    DeleteFileW(output.temporary.c_str());
    output.exists = false;
    output.route = Route::kInPlace;
  }
  return file;
}

// The final path of the file a handle is open on, as the system names it (through every
// link and junction), or "" when it cannot tell.
std::wstring final_path_of(HANDLE handle) {
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED);
  if (n >= final.size()) {
    final.resize(n);
    n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= final.size()) {
    return {};
  }
  final.resize(n);
  return final;
}

// Whether the entry `path` is the file `identity` names: the entry itself, no link followed.
bool names_file(const std::wstring& path, const FileIdentity& identity) {
  HANDLE handle = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const FileIdentity found = identity_of(handle);
  CloseHandle(handle);
  return found.known && found == identity;
}

// Renames the temporary file onto its target's entry relative to the directory's handle, or
// by the directory's path where the system takes no handle for it.
bool rename_onto_target(TemporaryOutput& output) {
  if (output.directory != INVALID_HANDLE_VALUE && output.renaming != INVALID_HANDLE_VALUE) {
    const std::size_t size = sizeof(FILE_RENAME_INFO) + output.name.size() * sizeof(wchar_t);
    std::vector<unsigned char> room(size, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = output.directory;
    rename->FileNameLength = static_cast<DWORD>(output.name.size() * sizeof(wchar_t));
    std::copy(output.name.begin(), output.name.end(), rename->FileName);
    if (SetFileInformationByHandle(output.renaming, FileRenameInfo, rename,
                                   static_cast<DWORD>(size))) {
      FlushFileBuffers(output.renaming);
      return true;
    }
  }
  close_handle(output.renaming);
  return MoveFileExW(output.temporary.c_str(), output.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Reads up to `n` bytes at `at`; the count read, or -1 on failure.
long long read_at(HANDLE from, char* buffer, DWORD n, long long at) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD got = 0;
  if (!ReadFile(from, buffer, n, &got, &where)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

// Copies the bytes [begin, end) of `from` to the same offsets of `to`; 0 or the error number.
int copy_range(HANDLE from, HANDLE to, long long begin, long long end) {
  static char buffer[64 * 1024];
  for (long long at = begin; at < end;) {
    const DWORD want = static_cast<DWORD>(std::min<long long>(sizeof buffer, end - at));
    const long long got = read_at(from, buffer, want, at);
    if (got <= 0) {
      return got < 0 ? errno_of(GetLastError()) : EIO;
    }
    for (long long done = 0; done < got;) {
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at + done);
      where.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
      DWORD wrote = 0;
      if (!WriteFile(to, buffer + done, static_cast<DWORD>(got - done), &wrote, &where)) {
        return errno_of(GetLastError());
      }
      if (wrote == 0) {
        return ENOSPC;
      }
      done += wrote;
    }
    at += got;
  }
  return 0;
}

long long size_of(HANDLE handle) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
}

// Whether two files hold the same bytes.
bool same_bytes(HANDLE a, HANDLE b) {
  const long long size = size_of(a);
  if (size < 0 || size != size_of(b)) {
    return false;
  }
  static char one[32 * 1024];
  static char two[32 * 1024];
  for (long long at = 0; at < size;) {
    const long long n = read_at(a, one, sizeof one, at);
    if (n <= 0 || read_at(b, two, static_cast<DWORD>(n), at) != n ||
        std::memcmp(one, two, static_cast<std::size_t>(n)) != 0) {
      return false;
    }
    at += n;
  }
  return true;
}

// Sets the end of a file at `size`.
bool set_end(HANDLE file, long long size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// Writes the old bytes kept back over the target: its bytes, size and times as they were. 0,
// or the error number with `kept` naming the file that holds them, which is then left.
int write_back(TemporaryOutput& output, std::string& kept) {
  int error = output.saved != INVALID_HANDLE_VALUE
                  ? copy_range(output.saved, output.opened, 0, output.old_size.QuadPart)
                  : 0;
  if (error == 0 &&
      (!set_end(output.opened, output.old_size.QuadPart) || !FlushFileBuffers(output.opened))) {
    error = errno_of(GetLastError());
  }
  SetFileTime(output.opened, &output.old_times[0], &output.old_times[1], &output.old_times[2]);
  if (error != 0 && output.saved_exists) {
    kept = utf8(output.backup.c_str());
    output.saved_exists = false;  // left for the user
  }
  return error;
}

// Keeps the old bytes of a copied output in the system's temporary folder.
int save_old_bytes(TemporaryOutput& output) {
  if (output.reader == INVALID_HANDLE_VALUE) {
    return 0;  // a target the user may write but not read: its bytes cannot be kept
  }
  wchar_t folder[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, folder);
  if (n == 0 || n > MAX_PATH + 1) {
    return ENOENT;
  }
  output.saved = create_unguessable(folder, L"old", GENERIC_READ | GENERIC_WRITE,
                                    FILE_ATTRIBUTE_TEMPORARY, output.backup);
  if (output.saved == INVALID_HANDLE_VALUE) {
    return errno_of(GetLastError());
  }
  output.saved_exists = true;
  int error = copy_range(output.reader, output.saved, 0, output.old_size.QuadPart);
  if (error == 0 && !FlushFileBuffers(output.saved)) {
    error = errno_of(GetLastError());
  }
  return error;
}

// Makes room for `size` bytes in the target before any old byte changes: the blocks reserved
// where the file system can, else the part past the old size written first.
int make_room(TemporaryOutput& output, long long size, bool& tail_written) {
  const long long old_size = output.old_size.QuadPart;
  tail_written = false;
  if (size <= old_size) {
    return 0;
  }
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = size;
  if (SetFileInformationByHandle(output.opened, FileAllocationInfo, &room, sizeof room)) {
    return 0;
  }
  int error = errno_of(GetLastError());
  if (error != ENOSPC) {
    error = copy_range(output.copy, output.opened, old_size, size);
    if (error == 0) {
      tail_written = true;
      return 0;
    }
  }
  set_end(output.opened, old_size);
  SetFileTime(output.opened, &output.old_times[0], &output.old_times[1], &output.old_times[2]);
  return error;
}

// Compares the new bytes, read through `written`, with those of the file they replace.
void compare_bytes(TemporaryOutput& output, HANDLE written) {
  output.same = output.existed && output.reader != INVALID_HANDLE_VALUE &&
                        written != INVALID_HANDLE_VALUE && same_bytes(output.reader, written)
                    ? 1
                    : 0;
}

// Whether a file's time is later than another.
bool later(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) > 0; }

}  // namespace

namespace step {

int entry_changed_error() { return kEntryChanged; }

Held::Held() { AcquireSRWLockExclusive(&outputs_lock); }
Held::~Held() { ReleaseSRWLockExclusive(&outputs_lock); }

std::size_t count() { return outputs_used; }
Route route(std::size_t output) { return outputs[output].route; }

bool entry_unchanged(std::size_t i) {
  const TemporaryOutput& output = outputs[i];
  return output.route != Route::kRenamed || !output.identity.known ||
         names_file(output.target, output.identity);
}

bool modified_after_source(std::size_t i) {
  const TemporaryOutput& output = outputs[i];
  return output.guarded && output.existed && later(output.old_times[2], output.source_time);
}

bool holds_new_bytes(std::size_t i) {
  TemporaryOutput& output = outputs[i];
  if (output.same < 0) {
    compare_bytes(output, output.route == Route::kCopied ? output.copy : output.renaming);
  }
  return output.same == 1;
}

int exchange(std::size_t i) {
  TemporaryOutput& output = outputs[i];
  if (!output.existed) {
    if (!rename_onto_target(output)) {
      return errno_of(GetLastError());
    }
    output.exists = false;
    return 0;
  }
  // The old file is replaced whole, keeping its security, attributes and streams; it stays
  // under a second name until every output is replaced.
  close_handle(output.opened);
  close_handle(output.reader);
  close_handle(output.renaming);
  const std::size_t start = last_component_start(output.target);
  output.backup = output.target.substr(0, start) + temporary_name(output.name);
  if (ReplaceFileW(output.target.c_str(), output.temporary.c_str(), output.backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    output.exists = false;
    output.backed_up = true;
    return 0;
  }
  const DWORD why = GetLastError();
  if (why == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The old file went to the second name, the new one could not follow: it comes back.
    MoveFileExW(output.backup.c_str(), output.target.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  return errno_of(why);
}

int exchange_back(std::size_t i, std::string& kept) {
  TemporaryOutput& output = outputs[i];
  if (!output.backed_up) {
    // A new file: removed again.
    return DeleteFileW(output.target.c_str()) ? 0 : errno_of(GetLastError());
  }
  if (!MoveFileExW(output.backup.c_str(), output.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    kept = utf8(output.backup.c_str());
    return errno_of(GetLastError());
  }
  output.backed_up = false;
  return 0;
}

int copy_over(std::size_t i, std::string& kept) {
  TemporaryOutput& output = outputs[i];
  const long long size = size_of(output.copy);
  if (size < 0) {
    return errno_of(GetLastError());
  }
  int error = save_old_bytes(output);
  if (error != 0) {
    return error;
  }
  bool tail_written = false;
  error = make_room(output, size, tail_written);
  if (error != 0) {
    return error;
  }
  error = copy_range(output.copy, output.opened, 0, tail_written ? output.old_size.QuadPart : size);
  if (error == 0 && (!set_end(output.opened, size) || !FlushFileBuffers(output.opened))) {
    error = errno_of(GetLastError());
  }
  if (error != 0) {
    write_back(output, kept);
  }
  return error;
}

int copy_back(std::size_t i, std::string& kept) { return write_back(outputs[i], kept); }

void mark_remade(std::size_t i) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  SetFileTime(outputs[i].opened, nullptr, nullptr, &now);
}

void finish(std::size_t i, std::string& left, int& error, std::string&, int&) {
  TemporaryOutput& output = outputs[i];
  if (output.backed_up && !DeleteFileW(output.backup.c_str()) && left.empty()) {
    error = errno_of(GetLastError());
    left = utf8(output.backup.c_str());
  }
  output.backed_up = false;
}

void close_all() {
  for (std::size_t i = 0; i < outputs_used; ++i) {
    TemporaryOutput& output = outputs[i];
    close_handle(output.renaming);
    close_handle(output.opened);
    close_handle(output.reader);
    close_handle(output.directory);
    close_handle(output.copy);
    close_handle(output.saved);
  }
  const OutputsHeld held;
  outputs_used = 0;  // every output is done with: a later one starts afresh
}

}  // namespace step

namespace {

void null_device_on(int fd, int flags) {
  const intptr_t handle = _get_osfhandle(fd);
  if (handle != -1 && handle != -2) {
    return;
  }
  const int null = _open("NUL", flags | _O_BINARY);
  if (null >= 0 && null != fd) {
    _dup2(null, fd);
    _close(null);
  }
}

}  // namespace

void start_up() {
  // A standard stream without a handle (a program started detached) takes the null device,
  // so that no file the program opens takes its place.
  null_device_on(0, _O_RDONLY);
  null_device_on(1, _O_WRONLY);
  null_device_on(2, _O_WRONLY);
  // Console lines end in CR LF: standard output stays in text mode, which writes each LF so.
  SetConsoleCtrlHandler(on_break, TRUE);
}

void utf8_arguments(int& argc, char**& argv) {
  // The narrow argv holds the code page's idea of the characters; the wide command line holds
  // them all. Kept for the program's life, as argv is.
  static std::vector<std::string> text;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide_argv == nullptr) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    text.push_back(utf8(wide_argv[i]));
  }
  LocalFree(wide_argv);
  for (std::string& argument : text) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

std::FILE* open_input(const std::string& path, int& error) {
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;  // the runtime says EACCES for a directory
    return nullptr;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_INVALID_NAME) {
    error = ENOENT;  // a name no file can have here ("a*b", "a?b"): there is no such file
    return nullptr;
  }
  errno = 0;
  std::FILE* file = _wfopen(name.c_str(), L"rb");
  if (file == nullptr) {
    error = errno != 0 ? errno : ENOENT;
    last_failure = _doserrno;
    return nullptr;
  }
  error = 0;
  return file;
}

bool regular_file_size(std::FILE* file, std::uint64_t& size) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  LARGE_INTEGER length{};
  if (handle == -1 || handle == -2 ||
      GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK ||
      !GetFileSizeEx(reinterpret_cast<HANDLE>(handle), &length)) {
    return false;
  }
  size = static_cast<std::uint64_t>(length.QuadPart);
  return true;
}

namespace {

// A device (NUL, CON) is written through the handle the system opened for it.
std::FILE* open_device(HANDLE opened, int& error) {
  std::FILE* file = stream_over(opened, nullptr);
  error = file == nullptr ? EACCES : 0;
  return file;
}

// Opens the existing target for writing, and for replacing where no other program holds it
// open without sharing its deletion: `replaceable` says whether it was.
HANDLE open_existing(const std::wstring& target, bool& replaceable) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = CreateFileW(target.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, share,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  replaceable = opened != INVALID_HANDLE_VALUE;
  if (opened == INVALID_HANDLE_VALUE) {
    opened = CreateFileW(target.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return opened;
}

// The whole output is first made in the system's temporary folder and written over the opened
// file in place only once it is complete.
std::FILE* open_copied(TemporaryOutput& output, const std::wstring& name, int& error) {
  wchar_t folder[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, folder);
  std::wstring unused;
  HANDLE copy =
      n > 0 && n <= MAX_PATH + 1
          ? create_unguessable(folder, name, GENERIC_READ | GENERIC_WRITE,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, unused)
          : INVALID_HANDLE_VALUE;
  if (copy == INVALID_HANDLE_VALUE) {
    error = n > 0 ? errno_of(GetLastError()) : ENOENT;
    failed_tmpdir = n > 0 && n <= MAX_PATH + 1 ? utf8(folder) : "";
    return nullptr;
  }
  std::FILE* file = stream_over(copy, &output.copy);
  if (file == nullptr) {
    error = EACCES;
    return nullptr;
  }
  output.route = Route::kCopied;
  return file;
}

// An output the system gives no attributes for: a new file (or a link that leads to no file,
// itself replaced), a device the system names no attributes of, or a failure as opening it
// fails (no such directory): never a regular file written in place.
std::FILE* open_unlisted(TemporaryOutput& output, const std::wstring& target, std::size_t start,
                         DWORD why, int& error) {
  if (why != ERROR_FILE_NOT_FOUND) {
    HANDLE opened = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE || GetFileType(opened) == FILE_TYPE_DISK) {
      error = errno_of(opened == INVALID_HANDLE_VALUE ? GetLastError() : why);
      if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
      }
      return nullptr;
    }
    ++outputs_used;
    return open_device(opened, error);
  }
  // A directory that refuses a temporary file refuses the new file too.
  ++outputs_used;
  output.stream = create_temporary(output, target.substr(0, start), target.substr(start), 0);
  error = output.stream != nullptr ? 0 : errno_of(GetLastError());
  return output.stream;
}

}  // namespace

std::FILE* open_output(const std::string& path, int& error) {
  failed_tmpdir.clear();
  const std::wstring target = long_form(wide(path));
  if (outputs_used == outputs.size()) {
    error = EMFILE;
    return nullptr;
  }
  TemporaryOutput& output = outputs[outputs_used];
  {
    const OutputsHeld held;
    output = TemporaryOutput{};
  }
  const std::size_t start = last_component_start(target);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return open_unlisted(output, target, start, GetLastError(), error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
    return nullptr;
  }
  // A read-only file is never replaced, whatever the directory allows; nor one that another
  // program holds open without sharing it for writing.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error = EACCES;
    return nullptr;
  }
  // The system opens the file the path names, through links and junctions, with its checks.
  bool replaceable = false;
  HANDLE opened = open_existing(target, replaceable);
  if (opened == INVALID_HANDLE_VALUE) {
    error = errno_of(GetLastError());
    return nullptr;
  }
  ++outputs_used;
  if (GetFileType(opened) != FILE_TYPE_DISK) {
    return open_device(opened, error);
  }
  output.opened = opened;
  output.identity = identity_of(opened);
  output.existed = true;
  GetFileTime(opened, &output.old_times[0], &output.old_times[1], &output.old_times[2]);
  GetFileSizeEx(opened, &output.old_size);
  output.reader =
      ReOpenFile(opened, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  // The directory whose entry names the opened file, as the system names it. A file another
  // program holds open without sharing its deletion cannot be replaced: it is copied over.
  const std::wstring final = final_path_of(opened);
  const std::size_t final_start = final.empty() ? 0 : last_component_start(final);
  if (replaceable && final_start > 0 && output.identity.known) {
    const std::wstring directory = final.substr(0, final_start);
    output.directory = CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    output.stream = create_temporary(output, directory, final.substr(final_start), attributes);
  }
  if (output.stream == nullptr) {
    output.stream = open_copied(output, target.substr(start), error);
    if (output.stream == nullptr) {
      return nullptr;
    }
  }
  error = 0;
  return output.stream;
}

FileIdentity identity_of(std::FILE* file) {
  for (std::size_t i = 0; i < outputs_used; ++i) {
    const TemporaryOutput& output = outputs[i];
    if (output.stream == file && output.route != Route::kInPlace) {
      return output.identity;
    }
  }
  const intptr_t handle = _get_osfhandle(_fileno(file));
  if (handle == -1 || handle == -2 ||
      GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) {
    return {};
  }
  return identity_of(reinterpret_cast<HANDLE>(handle));
}

void keep_edits(std::FILE* output, std::FILE* source) {
  const intptr_t handle = _get_osfhandle(_fileno(source));
  FILETIME written{};
  if (handle == -1 || handle == -2 ||
      !GetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &written)) {
    return;
  }
  for (std::size_t i = 0; i < outputs_used; ++i) {
    if (outputs[i].stream == output) {
      outputs[i].guarded = true;
      outputs[i].source_time = written;
    }
  }
}

std::string left_after_discard(int& error) {
  const OutputsHeld held;
  error = left_error;
  left_error = 0;
  std::string left;
  left.swap(left_name);
  return left;
}

std::string failed_temporary_directory() { return failed_tmpdir; }

std::size_t write_bytes(std::FILE* file, const void* data, std::size_t n, int& error) {
  // Straight to the file's handle: the stream has no buffer, and the runtime's own writes
  // lose both the count stored and the reason when a write stops part way (a full disk).
  error = 0;
  const intptr_t handle = _get_osfhandle(_fileno(file));
  if (handle == -1 || handle == -2) {
    error = EBADF;
    return 0;
  }
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    DWORD written = 0;
    const BOOL ok =
        WriteFile(reinterpret_cast<HANDLE>(handle), bytes + done, chunk, &written, nullptr);
    done += written;
    if (!ok) {
      error = errno_of(GetLastError());  // both full-disk codes are ENOSPC
      break;
    }
    if (written == 0) {
      break;  // stored nothing and named no reason
    }
  }
  return done;
}

int sync_output(std::FILE* file) {
  const intptr_t handle = _get_osfhandle(_fileno(file));
  if (handle == -1 || handle == -2) {
    return EBADF;
  }
  // New bytes equal to the old ones leave the old file in place: nothing to make durable.
  for (std::size_t i = 0; i < outputs_used; ++i) {
    TemporaryOutput& output = outputs[i];
    if (output.stream == file && output.route != Route::kInPlace) {
      compare_bytes(output, reinterpret_cast<HANDLE>(handle));
      if (output.same == 1) {
        return 0;
      }
    }
  }
  if (FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
    return 0;
  }
  const DWORD why = GetLastError();
  // A console, a pipe or the null device has nothing to flush.
  if (why == ERROR_INVALID_HANDLE || why == ERROR_INVALID_FUNCTION || why == ERROR_NOT_SUPPORTED) {
    return 0;
  }
  return errno_of(why);
}

void discard_outputs() {
  const OutputsHeld held;
  remove_temporary_outputs();
}

namespace {

// The console behind a standard stream, or nullptr for a file, a pipe or NUL.
HANDLE console_of(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1 || handle == -2) {
    return nullptr;
  }
  const auto output = reinterpret_cast<HANDLE>(handle);
  DWORD mode = 0;
  if (GetFileType(output) != FILE_TYPE_CHAR || !GetConsoleMode(output, &mode)) {
    return nullptr;
  }
  return output;
}

void append_utf8(std::string_view bytes, std::wstring& line) {
  if (bytes.empty()) {
    return;
  }
  // A byte that is not UTF-8 shows as U+FFFD.
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  const std::size_t at = line.size();
  line.resize(at + static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, line.data() + at, n);
}

void append_code_page_437(std::string_view bytes, std::wstring& line) {
  for (const char byte : bytes) {
    line.push_back(static_cast<wchar_t>(code_page_437_character(static_cast<std::uint8_t>(byte))));
  }
}

// The length of the UTF-8 sequence at the front of `bytes` (a character below U+10000, as
// every character of the programs' texts is), or 0 when it is not one.
std::size_t utf8_sequence(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto follows = [&](std::size_t i) { return i < bytes.size() && (b(i) & 0xC0) == 0x80; };
  if (b(0) >= 0xC2 && b(0) <= 0xDF && follows(1)) {
    return 2;
  }
  if (b(0) >= 0xE0 && b(0) <= 0xEF && follows(1) && follows(2) && (b(0) != 0xE0 || b(1) >= 0xA0) &&
      (b(0) != 0xED || b(1) < 0xA0)) {
    return 3;
  }
  return 0;
}

// UTF-8 where the bytes are UTF-8, code page 437 bytes elsewhere.
void append_mixed(std::string_view bytes, std::wstring& line) {
  while (!bytes.empty()) {
    std::size_t n = static_cast<std::uint8_t>(bytes[0]) < 0x80 ? 1 : utf8_sequence(bytes);
    if (n == 0) {
      append_code_page_437(bytes.substr(0, 1), line);
      n = 1;
    } else {
      append_utf8(bytes.substr(0, n), line);
    }
    bytes.remove_prefix(n);
  }
}

// Writes all of `text` to a console, as far as it takes it.
void write_console_text(HANDLE console, const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
    if (!WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) {
      return;  // a console that takes no more changes nothing
    }
    done += written;
  }
}

}  // namespace

// A console is written in characters (WriteConsoleW): the C runtime would hand it the bytes,
// which it shows in its own code page (a UTF-8 name as "cafÃ©"). Anything else takes the bytes.
bool write_console_line(std::FILE* stream, std::span<const LinePiece> pieces) {
  static const HANDLE out = console_of(stdout);
  static const HANDLE err = console_of(stderr);
  const HANDLE console = stream == stderr ? err : out;
  if (console == nullptr) {
    return false;
  }
  std::wstring line;
  for (const LinePiece& piece : pieces) {
    switch (piece.kind) {
      case TextBytes::kUtf8:
        append_utf8(piece.bytes, line);
        break;
      case TextBytes::kCodePage437:
        append_code_page_437(piece.bytes, line);
        break;
      case TextBytes::kMixed:
        append_mixed(piece.bytes, line);
        break;
    }
  }
  line += L"\r\n";
  std::fflush(stream);  // what the runtime still holds goes out before the line
  write_console_text(console, line);
  return true;
}

bool is_lack_of_room(int system_error) {
  return system_error == 0 || system_error == ENOSPC || system_error == EFBIG;
}

namespace {

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: "An operation is not supported on
// a directory."
constexpr DWORD kDirectoryNotSupported = 336;

// The system error whose text stands for an errno value when the failure came with none the
// program saw (a read-only file refused, a directory given for a file).
struct ErrorForErrno {
  int errno_value;
  DWORD system_error;
};
constexpr ErrorForErrno kErrorsForErrnos[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EISDIR, kDirectoryNotSupported},
    {ENOSPC, ERROR_DISK_FULL},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EPIPE, ERROR_NO_DATA},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},
    {EIO, ERROR_IO_DEVICE},
    {kEntryChanged, ERROR_FILE_INVALID},
};

// The system's message for a system error in the user's language, without its line end; ""
// when it has none.
std::string system_message(DWORD system_error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, system_error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (n > 0 && text != nullptr) {
    message = utf8(text);
  }
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

// The text of the system error the failure came with: the last one the program saw, or the one
// the C runtime saw, when it is the failure's errno value; else the one that stands for it.
std::string error_text(int system_error) {
  DWORD code = 0;
  if (last_failure != 0 && errno_value(last_failure) == system_error) {
    code = last_failure;
  } else if (_doserrno != 0 && errno_value(static_cast<DWORD>(_doserrno)) == system_error) {
    code = static_cast<DWORD>(_doserrno);
  } else {
    for (const ErrorForErrno& row : kErrorsForErrnos) {
      if (row.errno_value == system_error) {
        code = row.system_error;
      }
    }
  }
  std::string text = code != 0 ? system_message(code) : std::string();
  if (text.empty()) {
    const char* runtime_text = std::strerror(system_error);
    text = runtime_text != nullptr ? runtime_text : "error " + std::to_string(system_error);
  }
  return text;
}

bool command_files_run() { return true; }

namespace {

// Whether a console window was opened for this program alone: no other process (cmd.exe, a
// script's interpreter) is attached to it, and every standard stream is that console.
bool window_is_own() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && console_of(stdin) != nullptr &&
         console_of(stdout) != nullptr && console_of(stderr) != nullptr;
}

bool is_modifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN ||
         key == VK_RWIN || key == VK_CAPITAL || key == VK_NUMLOCK;
}

}  // namespace

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

Sharing standard_streams_sharing() {
  const auto out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  const auto err = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  const DWORD out_type = GetFileType(out);
  if (out_type != GetFileType(err)) {
    return Sharing::kApart;
  }
  BY_HANDLE_FILE_INFORMATION a = {};
  BY_HANDLE_FILE_INFORMATION b = {};
  if (out_type == FILE_TYPE_DISK && GetFileInformationByHandle(out, &a) &&
      GetFileInformationByHandle(err, &b) &&
      (a.dwVolumeSerialNumber != b.dwVolumeSerialNumber || a.nFileIndexHigh != b.nFileIndexHigh ||
       a.nFileIndexLow != b.nFileIndexLow)) {
    return Sharing::kApart;
  }
  // The same file, or two pipes or devices the system does not tell apart: the order is kept.
  return Sharing::kSameFile;
}

void hold_own_window(std::string_view prompt) {
  if (!window_is_own()) {
    return;
  }
  const LinePiece pieces[] = {{prompt, TextBytes::kUtf8}};
  write_console_line(stdout, pieces);
  const HANDLE input = console_of(stdin);
  // A key typed while the program ran does not close the window unseen; Ctrl-C is a key here.
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  constexpr DWORD kEditing = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  SetConsoleMode(input, mode & ~kEditing);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) {
      break;  // a console that gives no more input keeps no window open
    }
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !is_modifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  SetConsoleMode(input, mode);
}

bool takes_colour_sequences(std::FILE* stream) {
  const HANDLE console = console_of(stream);
  DWORD mode = 0;
  if (console == nullptr) {
    return true;
  }
  return GetConsoleMode(console, &mode) != 0 &&
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool write_console_coloured_line(std::FILE* stream, std::span<const ColouredPiece> pieces) {
  const HANDLE console = console_of(stream);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) {
    return false;
  }
  std::fflush(stream);
  // The PC's attribute byte is the console's: blue 1, green 2, red 4, bright 8, the
  // background in the high four bits.
  for (const ColouredPiece& piece : pieces) {
    std::wstring text;
    append_utf8(piece.utf8, text);
    SetConsoleTextAttribute(console, static_cast<WORD>(piece.attribute & 0x7F));
    write_console_text(console, text);
  }
  SetConsoleTextAttribute(console, info.wAttributes);
  write_console_text(console, L"\r\n");
  return true;
}

}  // namespace menu::platform
