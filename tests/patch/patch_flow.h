#pragma once
// One program instance with its files and window, as the tests drive it.

#include <string>

#include "fake_file_system.h"
#include "file_error_of.h"
#include "fake_window.h"
#include "ips_builder.h"
#include "patch/patch_buttons.h"

inline const std::string kProgram = "C:\\Tools\\fix.exe";
inline const std::string kSelfCopy = "C:\\Tools\\fix.exe_backup";
inline const std::string kTarget = "D:\\Games\\game.bin";
inline const std::string kTargetBackup = "D:\\Games\\game.bin_backup";

struct PatchFlow {
  FakeFileSystem files;
  FakeWindow window;
  PatchState state;

  PatchFlow(const Bytes& executable, const Bytes& target) {
    files.programPath = kProgram;
    files.files[kProgram] = executable;
    files.files[kTarget] = target;
    window.nextPick = kTarget;
  }
  void SelectFile() { SelectFileButtonClick(window, files, state); }
  void Patch() { PatchButtonClick(window, files, state); }
  // The file error a handler ended with, or 0.
  int SelectFileError() { return FileErrorOf([&] { SelectFile(); }); }
  int PatchError() { return FileErrorOf([&] { Patch(); }); }

  // The grid's rows as "number offset end action" lines.
  std::vector<std::string> GridRows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < window.grid.RowCount(); ++row) {
      std::string line;
      for (int column = 0; column < 4; ++column) {
        if (column > 0) line += ' ';
        line += window.grid.Cell(column, row);
      }
      rows.push_back(line);
    }
    return rows;
  }
};
