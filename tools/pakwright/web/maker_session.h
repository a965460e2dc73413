#pragma once
// pakwright make in the maker page's worker: the inputs the page handed in,
// held until it replaces them, and make run on them with the page's
// settings, every step, warning, refusal and output reported to the page
// as it happens (maker_reports.h).

#include <cstdint>
#include <optional>
#include <string>

#include "diff/ips_diff.h"
#include "diff/patch_layout.h"
#include "patch/byte_view.h"
#include "web/maker_vocabulary.h"

// What the page asks for besides the files.
struct MakerSettings {
  std::string name;  // the program's name, "fix" for fix.exe
  std::string date;  // "MM/DD/YYYY H:MM:SS"
  std::uint32_t options = 0;  // MakerOption bits
};

enum class MakePurpose {
  // The folder to ship: a patch is required, and the page goes with it.
  Ship,
  // What the preview shows, as the inputs stand: without a patch yet, the
  // program carries the empty one.
  Preview,
};

class MakerSession {
 public:
  // Room for the size bytes of an input by this name, in place of the one
  // held; null for a file that is not empty when the memory cannot be had.
  std::uint8_t* ReceiveInput(MakerInput input, std::size_t size, std::string name);
  void DropInput(MakerInput input);
  // Runs make on the inputs held; false when it refused.
  bool Make(const MakerSettings& settings, MakePurpose purpose);

 private:
  struct Held {
    std::string name;
    Bytes bytes;
  };
  std::optional<Held> inputs_[static_cast<std::size_t>(MakerInput::Count)];
  // The diff of the original and modified file held, with the settings it
  // was made with: a new file of either, or other settings, make it again.
  struct KeptDiff {
    bool keepTail = false;
    DiffLayout layout = DiffLayout::kLayered;
    std::optional<IpsDiff> diff;
  };
  KeptDiff kept_;
};
