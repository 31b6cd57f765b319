// The replacement of the outputs, the same on every system: the order of the checks, the
// exchanges and copies, their undoing and the cleanup. The steps themselves are each system's
// (output_steps.h).
#include <array>
#include <cerrno>

#include "system/output_steps.h"
#include "system/platform.h"

namespace menu::platform {
namespace {

// The outputs replaced so far, in order, so that a failure undoes them last first.
class StepsDone {
 public:
  void add(std::size_t output) { done_[count_++] = output; }
  // Undoes every step done, the last first; the first file that could not be put back is
  // named in `kept`.
  void undo(std::string& kept) {
    while (count_ > 0) {
      const std::size_t output = done_[--count_];
      std::string left;
      const int error = step::route(output) == step::Route::kCopied
                            ? step::copy_back(output, left)
                            : step::exchange_back(output, left);
      if (error != 0 && kept.empty()) {
        kept = left;
      }
    }
  }
  std::size_t size() const { return count_; }
  std::size_t at(std::size_t i) const { return done_[i]; }

 private:
  std::array<std::size_t, 8> done_{};
  std::size_t count_ = 0;
};

// The first check that stops the commit before any file changes: an entry that names another
// file now, or a target with edits later than its source whose bytes differ.
CommitFailure check(const std::array<bool, 8>& unchanged) {
  CommitFailure failure;
  for (std::size_t i = 0; i < step::count(); ++i) {
    if (step::route(i) != step::Route::kInPlace && !step::entry_unchanged(i)) {
      failure.error = step::entry_changed_error();
      failure.output = i;
      return failure;
    }
  }
  for (std::size_t i = 0; i < step::count(); ++i) {
    if (step::route(i) != step::Route::kInPlace && !unchanged[i] &&
        step::modified_after_source(i)) {
      failure.error = EEXIST;
      failure.output = i;
      failure.edited = true;
      return failure;
    }
  }
  return failure;
}

// Every check and step, with the ending signals held: the outputs are all replaced or none.
CommitFailure replace_all(CommitNotes& notes) {
  const step::Held held;
  const std::size_t n = step::count();
  std::array<bool, 8> unchanged{};
  for (std::size_t i = 0; i < n; ++i) {
    unchanged[i] = step::route(i) != step::Route::kInPlace && step::holds_new_bytes(i);
  }
  CommitFailure failure = check(unchanged);
  StepsDone done;
  // The outputs written in place first, then the exchanges: each undone if a later one fails.
  for (const step::Route route : {step::Route::kCopied, step::Route::kRenamed}) {
    for (std::size_t i = 0; i < n && failure.error == 0; ++i) {
      if (step::route(i) != route || unchanged[i]) {
        continue;
      }
      const int error =
          route == step::Route::kCopied ? step::copy_over(i, failure.kept) : step::exchange(i);
      if (error != 0) {
        failure.error = error;
        failure.output = i;
      } else {
        done.add(i);
      }
    }
  }
  if (failure.error != 0) {
    done.undo(failure.kept);
    return failure;
  }
  for (std::size_t i = 0; i < done.size(); ++i) {
    step::finish(done.at(i), notes.left, notes.left_error, notes.unsynced, notes.unsynced_error);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (unchanged[i]) {
      step::mark_remade(i);
    }
  }
  return failure;
}

}  // namespace

CommitFailure commit_outputs(CommitNotes& notes) {
  const CommitFailure failure = replace_all(notes);
  // What is left of the run goes: the temporary files, and the outputs it created if it failed.
  discard_outputs();
  if (notes.left.empty()) {
    notes.left = left_after_discard(notes.left_error);
  }
  step::close_all();
  return failure;
}

}  // namespace menu::platform
