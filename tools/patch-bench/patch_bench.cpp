// patch-bench: the patch engine's costs that grow with the files.
//
//   apply:  "Patch!" with 20,000 records (about 70 MB of record writes, one
//           in ten a run; large_patch.h) on a 16 MB target, against `cp` of
//           that target; goal at most 2x. With the identity, "Patch!" reads
//           its result back: goal at most 1.3x "Patch!" without it.
//   select: what the identity check adds to "Select file" (a small patch
//           behind a 300 KB image, the 16 MB target), against reading the
//           target once; goal at most 1.5x.
//   overlap: 4,000,000 one-byte records at random on a 1 MB target, most of
//           them overlapping: the record walk's apply (goal at most 1 s),
//           and "Patch!" with its record list, each with the memory it
//           takes at its peak beyond what the bench holds.
//   locate: FindPayload behind a 300 KB image, against reading the whole
//           file once; goal at most 1.5x.
//
// Usage: patch-bench [folder]   (default: the system's temporary folder)
// Files live in the page cache after the first round; each figure is the
// median of several rounds.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "large_patch.h"
#include "patch/backup_names.h"
#include "patch/crc32.h"
#include "patch/content_identity.h"
#include "patch/file_routines.h"
#include "patch/patch_buttons.h"
#include "patch/patch_window.h"
#include "patch/payload.h"
#include "patch/record_grid.h"
#include "patch/record_walk.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kImageSize = 300 * 1024;
constexpr int kOverlappingRecords = 4000000;
constexpr std::size_t kOverlapTargetSize = 1 << 20;
constexpr int kOverlapRounds = 3;

class QuietWindow final : public PatchWindow {
 public:
  std::string target;
  RecordGrid grid;
  void SetFileDialogFilter(const std::string&) override {}
  void SetFileDialogTitle(const std::string&) override {}
  bool RunFileDialog() override { return true; }
  std::string FileDialogTargetName() override { return target; }
  bool BackupCheckBoxTicked() override { return false; }
  void EnablePatchButton() override {}
  void DisablePatchButton() override {}
  void SetLabel1Text(const std::string&) override {}
  void SetLabel1FontColour(Colour) override {}
  void SetRecordGridCell(int column, int row, const std::string& text) override { grid.SetCell(column, row, text); }
  std::string RecordGridCell(int column, int row) override { return grid.Cell(column, row); }
  int RecordGridRowCount() override { return grid.RowCount(); }
  void SetRecordGridRowCount(int rows) override { grid.SetRowCount(rows); }
  void ShowNote(const std::string& text) override {
    if (text != "Operation completed!") std::printf("unexpected note: %s\n", text.c_str());
  }
  void ClearFileDialogTargetName() override {}
  std::optional<bool> AskQuestion(const std::string& text) override {
    std::printf("unexpected question: %s\n", text.c_str());
    return false;
  }
};

// A program-like image: many zero bytes and many 'P's, but no signature.
Bytes Image(std::mt19937& random) {
  Bytes image(kImageSize);
  for (auto& byte : image) {
    const unsigned pick = random() % 10;
    byte = pick < 3 ? 0 : pick == 3 ? 'P' : static_cast<std::uint8_t>(random());
  }
  // Break every place where four zeros meet a 'P'; end in four zeros.
  for (std::size_t i = 4; i < image.size(); ++i) {
    if (image[i] == 'P' && !image[i - 1] && !image[i - 2] && !image[i - 3] && !image[i - 4]) image[i - 1] = 1;
  }
  std::fill(image.end() - 4, image.end(), 0);
  return image;
}

void WriteFile(const fs::path& path, const Bytes& a, const Bytes& b = {}) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void RunCp(const fs::path& from, const fs::path& to) {
  const std::string a = from.string(), b = to.string();
  char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) throw std::runtime_error("cannot start cp");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

// The system's routines, with the program at the given path: the bench runs
// as its own program.
struct ProgramAt final : FileRoutines {
  FileRoutines& inner;
  std::string path;
  ProgramAt(FileRoutines& f, std::string p) : inner(f), path(std::move(p)) {}
  FileHandle Open(const std::string& n) override { return inner.Open(n); }
  void Seek(FileHandle f, std::uint64_t p) override { inner.Seek(f, p); }
  void ReadExact(FileHandle f, void* b, std::size_t c) override { inner.ReadExact(f, b, c); }
  std::size_t ReadUpTo(FileHandle f, void* b, std::size_t c) override { return inner.ReadUpTo(f, b, c); }
  void Write(FileHandle f, const void* b, std::size_t c) override { inner.Write(f, b, c); }
  std::uint64_t Length(FileHandle f) override { return inner.Length(f); }
  void SetLength(FileHandle f, std::uint64_t l) override { inner.SetLength(f, l); }
  void Close(FileHandle f) override { inner.Close(f); }
  void CloseAll() override { inner.CloseAll(); }
  bool CopyWholeFile(const std::string& a, const std::string& b) override { return inner.CopyWholeFile(a, b); }
  bool RemoveFile(const std::string& n) override { return inner.RemoveFile(n); }
  bool FileExists(const std::string& n) override { return inner.FileExists(n); }
  std::optional<std::uint64_t> FileSize(const std::string& n) override { return inner.FileSize(n); }
  std::string ProgramPath() override { return path; }
};

// The plain read every figure is set against: the whole file through the
// file routines, 64 KB at a time.
void PlainRead(FileRoutines& files, const fs::path& path) {
  static std::vector<char> buffer(64 * 1024);
  const FileHandle file = files.Open(path.string());
  while (files.ReadUpTo(file, buffer.data(), buffer.size()) > 0) {
  }
  files.Close(file);
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The memory this process holds (resident, in KB) after forgetting its
// peak so far, and the peak since then.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}
long ResetPeakKilobytes() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKilobytes("VmRSS:");
}
long PeakKilobytes() { return StatusKilobytes("VmHWM:"); }

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "form-patch-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  FileRoutines& files = SystemFileRoutines();

  std::mt19937 random(2016);
  const Bytes image = Image(random);
  const LargePatch payload = MakeLargePatch(random);
  const Bytes original = MakeLargeTarget(random);

  // apply
  const fs::path program = folder / "fix.exe";
  const fs::path target = folder / "game.bin";
  const fs::path copied = folder / "game.bin.cp";
  WriteFile(program, image, payload.bytes);
  constexpr int kApplyRounds = 7;
  std::vector<double> applyTimes, checkedTimes, cpTimes;
  // "Select file" makes SelfCopy and studies the payload; only "Patch!" is
  // timed, with the identity's result check or without it. The bench runs
  // as its own program, so SelfCopy is made from the program by hand.
  const auto timePatch = [&](const fs::path& programFile, const fs::path& targetFile,
                             const std::optional<PatchIdentity>& identity = std::nullopt) {
    fs::copy_file(programFile, SelfCopyName(programFile.string()), fs::copy_options::overwrite_existing);
    QuietWindow window;
    window.target = targetFile.string();
    PatchState state;
    state.FileSelected = 1;
    state.Identity = identity;
    state.CheckResult = identity.has_value();
    ProgramAt routines(files, programFile.string());
    return Seconds([&] { PatchButtonClick(window, routines, state); });
  };
  WriteFile(target, original);
  timePatch(program, target);
  const PatchIdentity identity{IdentityOfBytes(original), IdentityOfBytes(ReadFile(target))};
  for (int round = 0; round < kApplyRounds; ++round) {
    WriteFile(target, original);
    applyTimes.push_back(timePatch(program, target));
    WriteFile(target, original);
    checkedTimes.push_back(timePatch(program, target, identity));
    fs::remove(copied);
    cpTimes.push_back(Seconds([&] { RunCp(target, copied); }));
  }
  const double apply = Median(applyTimes), checked = Median(checkedTimes), cp = Median(cpTimes);
  std::printf("apply:  %d records (%d runs), %.1f MB of record writes from a %.1f MB payload, %.1f MB target\n",
              kLargePatchRecords, payload.runs, static_cast<double>(payload.writtenBytes) / 1e6,
              static_cast<double>(payload.bytes.size()) / 1e6, static_cast<double>(kLargeTargetSize) / 1e6);
  std::printf("        Patch! %.1f ms, cp of the target %.1f ms: %.2fx (goal at most 2x)\n", apply * 1e3, cp * 1e3,
              apply / cp);
  std::printf("        Patch! reading its result back %.1f ms: %.2fx Patch! without it (goal at most 1.3x)\n",
              checked * 1e3, checked / apply);

  // select
  const fs::path smallProgram = folder / "small-fix.exe";
  const Bytes smallPatch = IpsBuilder().Plain(0x100, {'x', 'y'}).Run(0x2000, 300, 0x55).End();
  WriteFile(smallProgram, image, smallPatch);
  WriteFile(target, original);
  ProgramAt smallRoutines(files, smallProgram.string());
  constexpr int kSelectRounds = 51;
  std::vector<double> plainSelect, checkedSelect, targetReads, crcTimes;
  for (int round = 0; round < kSelectRounds; ++round) {
    for (const bool withIdentity : {false, true}) {
      QuietWindow window;
      window.target = target.string();
      PatchState state;
      if (withIdentity) state.Identity = identity;
      (withIdentity ? checkedSelect : plainSelect)
          .push_back(Seconds([&] { SelectFileButtonClick(window, smallRoutines, state); }));
      if (state.FileSelected != 1) throw std::runtime_error("Select file did not select the target");
    }
    targetReads.push_back(Seconds([&] { PlainRead(files, target); }));
    crcTimes.push_back(Seconds([&] {
      if (Crc32(original) != identity.original.crc32) throw std::runtime_error("the CRC-32 differs");
    }));
  }
  const double plainSelectTime = Median(plainSelect), checkedSelectTime = Median(checkedSelect);
  const double targetRead = Median(targetReads), check = checkedSelectTime - plainSelectTime;
  std::printf("select: a small patch behind a %zu KB image, the %.1f MB target\n", kImageSize / 1024,
              static_cast<double>(kLargeTargetSize) / 1e6);
  std::printf("        Select file %.2f ms, with the identity check %.2f ms; reading the target once %.2f ms\n",
              plainSelectTime * 1e3, checkedSelectTime * 1e3, targetRead * 1e3);
  std::printf("        the check %.2f ms: %.2fx the read (goal at most 1.5x); CRC-32 in memory %.2f ms (%.1f GB/s)\n",
              check * 1e3, check / targetRead, Median(crcTimes) * 1e3,
              static_cast<double>(kLargeTargetSize) / Median(crcTimes) / 1e9);

  // overlap
  {
    IpsBuilder overlapping;
    for (int i = 0; i < kOverlappingRecords; ++i) {
      overlapping.Plain(random() % kOverlapTargetSize, Bytes{static_cast<std::uint8_t>(random())});
    }
    const fs::path overlapProgram = folder / "overlap.exe";
    WriteFile(overlapProgram, image, overlapping.End());
    Bytes overlapTarget(kOverlapTargetSize);
    for (auto& byte : overlapTarget) byte = static_cast<std::uint8_t>(random());
    // "Patch!" whole, with the rows it lists; and the record walk's apply
    // alone, as pakwright apply runs it.
    std::vector<double> patchTimes, applyOnlyTimes;
    long patchPeak = 0, applyPeak = 0;
    for (int round = 0; round < kOverlapRounds; ++round) {
      WriteFile(target, overlapTarget);
      long before = ResetPeakKilobytes();
      patchTimes.push_back(timePatch(overlapProgram, target));
      patchPeak = std::max(patchPeak, PeakKilobytes() - before);

      WriteFile(target, overlapTarget);
      before = ResetPeakKilobytes();
      applyOnlyTimes.push_back(Seconds([&] {
        const FileHandle programFile = files.Open(overlapProgram.string());
        if (!FindPayload(files, programFile).headerValid) throw std::runtime_error("payload not found");
        const FileHandle targetFile = files.Open(target.string());
        PayloadReader reader(files, programFile);
        RecordListener everyRecord;
        ApplyRecords(reader, everyRecord, files, targetFile, fs::file_size(overlapProgram));
        files.Close(programFile);
        files.Close(targetFile);
      }));
      applyPeak = std::max(applyPeak, PeakKilobytes() - before);
    }
    std::printf("overlap: %d one-byte records at random on a %zu MB target\n", kOverlappingRecords,
                kOverlapTargetSize >> 20);
    std::printf("        the record walk's apply %.1f ms (goal at most 1000 ms), %.1f MB at its peak\n",
                Median(applyOnlyTimes) * 1e3, static_cast<double>(applyPeak) / 1024);
    std::printf("        Patch! with its record list %.1f ms, %.1f MB at its peak\n", Median(patchTimes) * 1e3,
                static_cast<double>(patchPeak) / 1024);
  }

  // locate
  const Bytes small = Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 'x', 'E', 'O', 'F'};
  const fs::path located = folder / "small.exe";
  WriteFile(located, image, small);
  constexpr int kLocateRounds = 201;
  std::vector<double> locateTimes, readTimes;
  for (int round = 0; round < kLocateRounds; ++round) {
    locateTimes.push_back(Seconds([&] {
      const FileHandle file = files.Open(located.string());
      if (!FindPayload(files, file).headerValid) throw std::runtime_error("payload not found");
      files.Close(file);
    }));
    readTimes.push_back(Seconds([&] { PlainRead(files, located); }));
  }
  const double locate = Median(locateTimes), read = Median(readTimes);
  std::printf("locate: payload behind a %zu KB image\n", kImageSize / 1024);
  std::printf("        FindPayload %.3f ms, reading the file once %.3f ms: %.2fx (goal at most 1.5x)\n",
              locate * 1e3, read * 1e3, locate / read);

  fs::remove_all(folder);
  return 0;
}
