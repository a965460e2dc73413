#pragma once
// Writes files whole or not at all: the bytes go to a temporary file in the
// same folder, which then takes the name in one step (temporary_file.h).

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "patch/byte_view.h"

// Files that belong together (a patch program and the music and text
// beside it): each is written to a temporary file in its folder first, and
// only once all of them are written do they take their names, in the order
// they were staged. Folders that do not exist yet are made. Refuses (with
// the system's reason) when a file cannot be written; whatever was staged
// and not committed, temporary files and new folders alike, goes when the
// object does.
class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // A program gets the execute bits a program is given; data files do not.
  enum class Kind { Data, Program };
  void Stage(const std::string& path, ByteSpan bytes, Kind kind = Kind::Data);
  // Gives every staged file its name. A rename that fails (which only a
  // change to the folder in the meantime can cause) leaves the files
  // renamed before it in place.
  void Commit();

 private:
  struct Staged {
    std::string path;
    std::string temporary;
  };
  void MakeFolders(const std::filesystem::path& folder);

  std::vector<Staged> staged_;
  std::vector<std::filesystem::path> madeFolders_;  // outermost first
};

// One file on its own, as OutputFiles writes it.
void WriteWholeFile(const std::string& path, ByteSpan bytes);

// Refuses an output that is one of the inputs (the same file under any
// name): what would be written replaces it, so saying so beats losing it.
// what names the output in the message ("the patch program").
void RefuseWritingOverInputs(const std::string& output, std::initializer_list<std::string> inputs,
                             const std::string& what);
