// The steps of replacing the outputs, one implementation per system (platform_posix.cc, ...).
// The order they are taken in, and the undoing of the steps done when a later one fails, are
// written once, in commit_outputs() (outputs.cc). Each output is known by its index, in the
// order open_output() gave them.
#pragma once

#include <cstddef>
#include <string>

namespace menu::platform::step {

enum class Route {
  kInPlace,  // a device or a FIFO, written as it was opened: nothing to replace
  kRenamed,  // a temporary file beside the target, exchanged with it
  kCopied,   // a temporary file elsewhere, copied into the target in place
};

// The error number of a target whose entry no longer names the file opened for it.
int entry_changed_error();

// Holds back the ending signals (or the break handler) for the life of the object.
class Held {
 public:
  Held();
  ~Held();
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

std::size_t count();
Route route(std::size_t output);
// Whether the target's entry still names the file opened for it.
bool entry_unchanged(std::size_t output);
// Whether the target existed before the run and was modified later than the source that
// keep_edits() named for it.
bool modified_after_source(std::size_t output);
// Whether the target existed before the run and holds exactly the new bytes.
bool holds_new_bytes(std::size_t output);

// kRenamed: puts the new file in the target's entry, the old one kept under a second name
// until finish(); 0 or the error number (nothing changed then).
int exchange(std::size_t output);
// Puts the old file back in the target's entry; 0, or the error number with `kept` naming the
// file that then holds the old bytes.
int exchange_back(std::size_t output, std::string& kept);
// kCopied: writes the new bytes over the target in place, the old ones kept until finish();
// on failure the old bytes, size and modification time are back, or `kept` names the file
// that holds them.
int copy_over(std::size_t output, std::string& kept);
// Writes the old bytes back over the target, after a later output failed.
int copy_back(std::size_t output, std::string& kept);
// Marks a target left in place modified now.
void mark_remade(std::size_t output);
// Once every output is replaced: removes the old file kept for the output and makes the
// directory's new entry durable. What it could not do goes into `notes`.
void finish(std::size_t output, std::string& left, int& left_error, std::string& unsynced,
            int& unsynced_error);
// Closes what the system held for every output and frees their slots; called last.
void close_all();

}  // namespace menu::platform::step
