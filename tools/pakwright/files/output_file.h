#pragma once
// Writes files whole or not at all. Every destination is checked before
// anything is written; each file is then written under a temporary name
// beside its place and takes its name in one step (temporary_file.h).

#include <filesystem>
#include <string>
#include <vector>

#include "files/path_facts.h"
#include "files/temporary_file.h"
#include "patch/byte_view.h"

// Files that belong together (a patch program and the music, text and page
// beside it; a patched file and its backup): all of them take their names,
// or none does. Folders that do not exist yet are made. Whatever was
// staged and not committed, temporary files and new folders alike, goes
// when the object does.
class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Checks, before anything is written, that path can take a whole new
  // file: a regular file that may be written, or a new name in a folder
  // that may be written in (or is to be made). A symbolic link is followed:
  // the file it names is replaced, the link kept. Refuses a folder, a
  // device, FIFO or socket, a file that may not be written, and a path that
  // is one of the inputs or another planned output (the same file under any
  // name). what names the output in messages ("the patch program").
  void Plan(const std::string& path, const std::string& what, const std::vector<std::string>& inputs);

  // Writes the bytes of a planned path to its temporary file.
  void Stage(const std::string& path, ByteSpan bytes, FileMode mode = FileMode::Data);
  // A copy of the file from, for a planned path: the temporary's name
  // comes back, for the caller to change the copy before Commit.
  std::string StageCopy(const std::string& path, const std::string& from);

  // Gives every staged file its name, in the order they were staged. Should
  // a rename fail (only a change to the folder since the check can make it
  // fail), the files renamed before it get back what they were, and the
  // refusal says why: nothing is written.
  void Commit();

 private:
  struct Planned {
    std::string path;  // as given: for messages
    std::string what;
    PathFacts facts;   // facts.file is where the bytes go
    std::string temporary;
  };
  Planned& PlannedFor(const std::string& path);
  void MakeFolders(const std::filesystem::path& folder);

  std::vector<Planned> planned_;
  std::vector<std::size_t> staged_;                  // indices into planned_, in staging order
  std::vector<std::filesystem::path> madeFolders_;  // outermost first
};
