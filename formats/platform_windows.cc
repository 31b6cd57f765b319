// The programs' operating-system side on Windows: paths are UTF-8 inside the programs and
// UTF-16 at every call that names a file; errors are the C runtime's errno values, so that the
// statuses are those of the other systems.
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
#include <string>
#include <vector>

#include "formats/cp437.h"
#include "formats/platform.h"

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

// The errno value of a system error, as the C runtime gives it for the same failure; a full
// disk is ENOSPC whichever of its two codes the system used.
int errno_of(DWORD system_error) {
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

// --- Temporary outputs ----------------------------------------------------------------------
// The break handler runs on a thread of its own: the lock keeps it from removing the files
// while one is being created and recorded or while the outputs are renamed.

SRWLOCK outputs_lock = SRWLOCK_INIT;

class OutputsHeld {
 public:
  OutputsHeld() { AcquireSRWLockExclusive(&outputs_lock); }
  ~OutputsHeld() { ReleaseSRWLockExclusive(&outputs_lock); }
  OutputsHeld(const OutputsHeld&) = delete;
  OutputsHeld& operator=(const OutputsHeld&) = delete;
};

struct TemporaryOutput {
  std::wstring temporary;
  std::wstring target;
  bool exists = false;  // the temporary file exists and is not yet renamed
};

// In the order they were opened; a slot is used once. The splitter uses two.
std::array<TemporaryOutput, 8> outputs;
std::size_t outputs_used = 0;

// Called with the lock held. A temporary file is opened with FILE_SHARE_DELETE, so that it can
// be removed while the program still writes it: it goes when its handle is closed.
void remove_temporary_outputs() {
  for (TemporaryOutput& output : outputs) {
    if (output.exists) {
      DeleteFileW(output.temporary.c_str());
      output.exists = false;
    }
  }
}

BOOL WINAPI on_break(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: {
      const OutputsHeld held;
      remove_temporary_outputs();
      // At once, as a signal would: no buffer of the program is written any more.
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

// A new temporary file beside `target`, recorded for renaming onto it, with the attributes of
// the file it replaces (`old_attributes`, or 0 for a new file). nullptr when the directory
// refuses one.
std::FILE* create_temporary(const std::wstring& target, DWORD old_attributes) {
  const std::size_t start = last_component_start(target);
  const std::wstring stem = target.substr(0, start) + L"." + target.substr(start, 80) + L"." +
                            std::to_wstring(GetCurrentProcessId()) + L"-";
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes =
      (old_attributes & kept) != 0 ? old_attributes & kept : FILE_ATTRIBUTE_NORMAL;
  HANDLE handle = INVALID_HANDLE_VALUE;
  TemporaryOutput* output = nullptr;
  {
    const OutputsHeld held;
    if (outputs_used == outputs.size()) {
      return nullptr;
    }
    output = &outputs[outputs_used];
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
      output->temporary = stem + std::to_wstring(attempt);
      handle =
          CreateFileW(output->temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, attributes, nullptr);
      if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
          GetLastError() != ERROR_ALREADY_EXISTS) {
        return nullptr;
      }
    }
    if (handle == INVALID_HANDLE_VALUE) {
      return nullptr;
    }
    output->target = target;
    output->exists = true;
    ++outputs_used;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
    const OutputsHeld held;
    DeleteFileW(output->temporary.c_str());
    output->exists = false;
  }
  return file;
}

// The path of the file `path` finally names, through symbolic links and junctions (the
// links stay), or `path` itself when the system cannot tell.
std::wstring final_path(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return path;
  }
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED);
  if (n >= final.size()) {
    final.resize(n);
    n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (n == 0 || n >= final.size()) {
    return path;
  }
  final.resize(n);
  return final;
}

// Opens `path` itself, truncated.
std::FILE* open_in_place(const std::wstring& path, int& error) {
  errno = 0;
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  error = file == nullptr ? (errno != 0 ? errno : EACCES) : 0;
  return file;
}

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
    return nullptr;
  }
  error = 0;
  return file;
}

std::FILE* open_output(const std::string& path, int& error) {
  const std::wstring target = wide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND) {
      return open_in_place(target, error);  // fails as opening it fails: no such directory
    }
    // A new file. A directory that refuses a temporary file refuses it too.
    std::FILE* file = create_temporary(target, 0);
    error = 0;
    return file != nullptr ? file : open_in_place(target, error);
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
  errno = 0;
  const int probe = _wopen(target.c_str(), _O_WRONLY | _O_BINARY);
  if (probe < 0) {
    error = errno != 0 ? errno : EACCES;
    return nullptr;
  }
  _close(probe);
  std::FILE* file = create_temporary(final_path(target), attributes);
  error = 0;
  return file != nullptr ? file : open_in_place(target, error);
}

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

int commit_outputs() {
  int error = 0;
  const OutputsHeld held;
  for (std::size_t i = 0; i < outputs_used && error == 0; ++i) {
    TemporaryOutput& output = outputs[i];
    if (!output.exists) {
      continue;
    }
    if (!MoveFileExW(output.temporary.c_str(), output.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = errno_of(GetLastError());
      break;
    }
    output.exists = false;
  }
  remove_temporary_outputs();
  return error;
}

void discard_outputs() {
  const OutputsHeld held;
  remove_temporary_outputs();
}

// A console is written in characters (WriteConsoleW): the C runtime would hand it the bytes,
// which it shows in its own code page (a UTF-8 name as "cafÃ©"). Anything else takes the bytes.
bool write_console_line(std::span<const LinePiece> pieces) {
  static const HANDLE console = [] {
    const intptr_t handle = _get_osfhandle(_fileno(stdout));
    if (handle == -1 || handle == -2) {
      return HANDLE{nullptr};
    }
    const auto output = reinterpret_cast<HANDLE>(handle);
    DWORD mode = 0;
    if (GetFileType(output) != FILE_TYPE_CHAR || !GetConsoleMode(output, &mode)) {
      return HANDLE{nullptr};  // a file, a pipe or NUL
    }
    return output;
  }();
  if (console == nullptr) {
    return false;
  }
  std::wstring line;
  for (const LinePiece& piece : pieces) {
    if (piece.kind == TextBytes::kCodePage437) {
      for (const char byte : piece.bytes) {
        line.push_back(static_cast<wchar_t>(cp437_character(static_cast<unsigned char>(byte))));
      }
    } else if (!piece.bytes.empty()) {
      // A byte that is not UTF-8 shows as U+FFFD.
      const int size = static_cast<int>(piece.bytes.size());
      const int n = MultiByteToWideChar(CP_UTF8, 0, piece.bytes.data(), size, nullptr, 0);
      const std::size_t at = line.size();
      line.resize(at + static_cast<std::size_t>(n));
      MultiByteToWideChar(CP_UTF8, 0, piece.bytes.data(), size, line.data() + at, n);
    }
  }
  line += L"\r\n";
  std::fflush(stdout);  // what the runtime still holds goes out before the line
  std::size_t done = 0;
  while (done < line.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(line.size() - done, 8192));
    if (!WriteConsoleW(console, line.data() + done, chunk, &written, nullptr) || written == 0) {
      break;  // a console that takes no more changes nothing
    }
    done += written;
  }
  return true;
}

bool is_lack_of_room(int system_error) {
  return system_error == 0 || system_error == ENOSPC || system_error == EFBIG;
}

}  // namespace menu::platform
