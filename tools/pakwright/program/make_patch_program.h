#pragma once
// pakwright make as work on bytes: form.exe with the patch, its creation
// date and picture stamped in, with the music, the information text and the
// page that go beside it. It opens no file: the caller hands in every
// input with its name and writes the outputs it gets back, so the same
// work runs from the command line or in a browser.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "diff/ips_diff.h"
#include "diff/patch_layout.h"
#include "patch/byte_view.h"
#include "patch/content_identity.h"
#include "picture/picture_scaling.h"
#include "program/named_input.h"

// The patch the program carries: made elsewhere, ...
struct PatchFromIps {
  NamedInput ips;
};
// ... or made here from the file as the user has it and as it must become,
// as pakwright diff makes it; the program carries their identity.
struct PatchFromFiles {
  NamedInput original;
  NamedInput modified;
  bool keepTail = false;  // allows a shorter modified file
  DiffLayout layout = DiffLayout::kLayered;
  // Where a diff of these very files and settings may lie from an earlier
  // make, taken instead of diffing again, and where the one made here is
  // kept; may be null. The maker's preview makes the program again at every
  // change of its other inputs, and the diff is nearly all of that work.
  std::optional<IpsDiff>* kept = nullptr;
};

// Where the outputs go: the patch program, and its side files named after
// it (files/side_files.h). Messages name them so.
struct OutputNames {
  std::string program;  // e.g. "dist/fix.exe"; the page calls it by its file name
  std::string music;    // "dist/fix.xm"
  std::string text;     // "dist/fix.txt"
  std::string page;     // "dist/fix.html"
};

// A file that lies where a side file goes, from an earlier run: the
// program will find it.
struct FoundBeside {
  bool there = false;
  // Its bytes, read when a page is made: the page carries what the program
  // will find.
  std::optional<ByteSpan> bytes;
};

// The steps of the work, as each begins: the diff can take seconds.
enum class MakeStep { Diff, Picture, Music, Text, Stamp, Page };

struct MakeRequest {
  NamedInput program;  // form.exe, without a patch
  std::variant<PatchFromIps, PatchFromFiles> patch;
  // With PatchFromIps, the file the patch is for, when given: the program
  // then carries its identity and that of the file the patch makes of it,
  // and checks the file it patches. Without it the program checks nothing,
  // as ever.
  std::optional<NamedInput> expect;
  std::string date;  // "MM/DD/YYYY H:MM:SS"
  std::optional<NamedInput> picture;
  PictureFit pictureFit = PictureFit::Cover;
  std::optional<NamedInput> music;
  std::optional<NamedInput> text;
  std::optional<NamedInput> page;  // form.html, for the page beside the program
  OutputNames out;
  // What lies at out.music and out.text from before.
  FoundBeside musicBeside;
  FoundBeside textBeside;
  std::function<void(MakeStep)> stepBegins;  // may be empty
};

enum class OutputKind { Music, Text, Program, Page };

struct MadeOutput {
  OutputKind kind;
  std::string name;  // from OutputNames
  Bytes bytes;
};

struct MadePatchProgram {
  // In the order they are to take their names: the program last, after
  // its music, its text and its page, so that it never stands without them.
  std::vector<MadeOutput> outputs;
  std::vector<std::string> warnings;
  // What the summary tells.
  std::size_t records = 0;
  // What the program checks the file it patches against, when it does.
  std::optional<PatchIdentity> identity;
  std::string songTitle;  // with music: as the player keeps it
  std::uint32_t songChannels = 0;
  std::vector<std::string> textChanges;  // with a text: what was changed in it
};

// Checks every input before it makes anything, and refuses (Refusal) what
// the program could not use, naming the input and why: a date of another
// form, what pakwright diff refuses, a picture it cannot read, music the
// program would not play, a broken patch, a program that is not form.exe, a
// page that is not form.html, an expected file for a program that cannot
// carry its identity. Raises InternalError when the diff's patch fails its
// own check. Side files left from before are warned of.
MadePatchProgram MakePatchProgram(const MakeRequest& request);
