/*
 * Counts the bytes passing through the in-memory file routines and turns them into progress for
 * the page. BeginWork resets both the count and the set of opened names, so it has to run before
 * the work it measures.
 */
#include "window/web/session_files.h"

#include <algorithm>

#include "window/web/window_operations.h"

void SessionFiles::BeginWork(std::uint64_t expectedBytes) {
  opened_.clear();
  // At least 1, because Moved divides by it; with 0 expected, the first byte moved already gives
  // 100 percent.
  expected_ = std::max<std::uint64_t>(expectedBytes, 1);
  moved_ = 0;
  // No percentage equals -1, so the first move is sent even at 0 percent.
  shownPercent_ = -1;
}

FileHandle SessionFiles::Open(const std::string& name) {
  const FileHandle file = MemoryFileRoutines::Open(name);
  opened_.insert(name);
  return file;
}

void SessionFiles::ReadExact(FileHandle file, void* buffer, std::size_t count) {
  MemoryFileRoutines::ReadExact(file, buffer, count);
  Moved(count);
}

std::size_t SessionFiles::ReadUpTo(FileHandle file, void* buffer, std::size_t count) {
  const std::size_t got = MemoryFileRoutines::ReadUpTo(file, buffer, count);
  Moved(got);
  return got;
}

void SessionFiles::Write(FileHandle file, const void* buffer, std::size_t count) {
  MemoryFileRoutines::Write(file, buffer, count);
  Moved(count);
}

// Sent in steps of a hundredth, so that a handler making many small moves
// sends few.
void SessionFiles::Moved(std::size_t bytes) {
  moved_ += bytes;
  // With 200 bytes expected, 50 moved give 25, sent as 0.25; moving more than expected stays at
  // 100.
  const int percent = static_cast<int>(std::min<std::uint64_t>(moved_ * 100 / expected_, 100));
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  SendToPage(WindowOperation::ShowProgress, {.number = percent / 100.0});
}
