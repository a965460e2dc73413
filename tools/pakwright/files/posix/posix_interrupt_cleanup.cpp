#include "files/interrupt_cleanup.h"

#include <csignal>
#include <cstring>
#include <limits.h>
#include <unistd.h>

#include <atomic>

#include "refusal.h"

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// A fixed table, so that the handler only reads memory that is always
// there and calls only unlink and rmdir. A slot is written while it is
// not in use and only then marked; the handler reads only marked slots.
struct Slot {
  char path[PATH_MAX];
  bool folder;
  volatile std::sig_atomic_t marked;
};
// A make writes four files, each with a temporary and a kept old one,
// and the folders for them; far fewer than this.
constexpr int kSlots = 64;
Slot slots[kSlots];
int used = 0;  // slots are never reused, so the folders stay in the order they were made
bool installed = false;

void RemoveMarkedAndEnd(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].marked && !slots[i].folder) ::unlink(slots[i].path);
  }
  // Innermost folder first; a folder someone else filled stays.
  for (int i = kSlots - 1; i >= 0; --i) {
    if (slots[i].marked && slots[i].folder) ::rmdir(slots[i].path);
  }
  // End as the interrupt would have: the signal is blocked inside its
  // handler, so it arrives once the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void Install() {
  installed = true;
  struct sigaction action {};
  action.sa_handler = RemoveMarkedAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
  for (const int signal : kInterrupts) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    // An interrupt ignored by whoever started pakwright (nohup) stays so.
    if (before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

}  // namespace

void MarkForRemovalOnInterrupt(const std::string& path, bool folder) {
  if (!installed) Install();
  if (used == kSlots || path.size() >= PATH_MAX) throw InternalError("too many temporary files to keep track of");
  Slot& slot = slots[used++];
  std::memcpy(slot.path, path.c_str(), path.size() + 1);
  slot.folder = folder;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.marked = 1;
}

void UnmarkForRemovalOnInterrupt(const std::string& path) {
  for (int i = 0; i < used; ++i) {
    if (slots[i].marked && path == slots[i].path) slots[i].marked = 0;
  }
}

namespace {

// Holds may nest; the mask from before the outermost comes back.
int holds = 0;
sigset_t maskBefore;

}  // namespace

InterruptsHeld::InterruptsHeld() {
  if (holds++ > 0) return;
  const sigset_t set = InterruptSet();
  ::sigprocmask(SIG_BLOCK, &set, &maskBefore);
}

InterruptsHeld::~InterruptsHeld() {
  if (--holds == 0) ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}
