#include "window/web/program_session.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "patch/file_name.h"
#include "patch/ips_format.h"
#include "patch/ips_walk.h"
#include "patch/last_chance_report.h"
#include "patch/patch_in_file.h"
#include "player/load/song_check.h"
#include "window/patch_name.h"
#include "window/web/instance_data.h"
#include "window/web/window_operations.h"

namespace {

// The page's files have names but no folders. The program and the target
// each get a folder of their own, so that files of the same name stay
// apart; the side files lie in the working directory, under relative
// names, where the start-up looks for them.
const std::string kProgramFolder = "/program/";
const std::string kTargetFolder = "/target/";

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The name the music start reads the module by (PatchName + ".xm"), for
// the page's words on a module the player refuses.
std::string musicName;

// The music start hands the module to the page, which plays it in its
// audio worklet once the browser lets it sound. One the player would not
// play is checked here by its own loader, so the page can say why at once.
int PlayInPage(const void* source, std::uintptr_t length, std::uint32_t) {
  const ByteSpan module(static_cast<const std::uint8_t*>(source), length);
  const SongCheck check = CheckSong(module);
  if (check.refusal) {
    SendToPage(WindowOperation::RefuseMusic, {.text = MusicRefusalText(musicName, check)});
    return 0;
  }
  SendToPage(WindowOperation::PlayMusic, {.bytes = module});
  return 1;
}

// Why the program could not run this file's payload, with the offsets
// pakwright inspect names; nothing when it could. The program's own scan
// and record walk, over the file in memory.
std::optional<std::string> WhyItCannotRun(ByteSpan program) {
  const auto located = LocatePatch(program);
  if (!located) return kNoPatchHere;
  const IpsWalk walk = WalkIps(program.subspan(located->header), located->header);
  if (!walk.complete) return walk.problem;
  return std::nullopt;
}

}  // namespace

ProgramSession::ProgramSession() : system_(files_), form1_(window_, system_, files_, patch_, PlayInPage) {}

std::uint8_t* ProgramSession::ReceiveBytes(std::size_t size) {
  try {
    received_.emplace(size, 0);
  } catch (const std::bad_alloc&) {
    received_.reset();
    return nullptr;
  }
  return received_->data();
}

void ProgramSession::Handle(PageEvent event, const std::string& fileName, std::int32_t number) {
  std::optional<Bytes> file = std::exchange(received_, std::nullopt);
  if (kPageEvents[static_cast<std::size_t>(event)].needsProgram && !HasProgram()) return;
  // The page shows the question modally, so nothing else should come
  // before its answer; whatever does takes it for No, the safe answer.
  if (patch_.AwaitingAnswer && event != PageEvent::QuestionAnswered) Answer(false);
  switch (event) {
    case PageEvent::ProgramChosen:
      ProgramArrived(std::move(file).value_or(Bytes()), fileName);
      Start();
      break;
    case PageEvent::SideFileChosen:
      SideFileArrived(std::move(file).value_or(Bytes()), fileName);
      Start();
      break;
    case PageEvent::SelectFileButtonClick: SelectFile(std::move(file), fileName); break;
    case PageEvent::PatchButtonClick: Patch(); break;
    case PageEvent::AboutButtonClick: form1_.AboutButtonClick(); break;
    case PageEvent::QuestionAnswered: Answer(number != 0); break;
    case PageEvent::SideFilesCleared:
      infoText_.reset();
      music_.reset();
      Start();
      break;
    case PageEvent::Count: break;
  }
}

void ProgramSession::ProgramArrived(Bytes program, const std::string& name) {
  files_.files.clear();
  files_.programPath.clear();
  targetPath_.clear();
  patch_.Identity.reset();
  // Said at once, rather than as the program would say it only once a
  // target is chosen ("End of file").
  if (const auto why = WhyItCannotRun(program)) {
    SendToPage(WindowOperation::RefuseProgram, {.text = "The page cannot run " + name + ": " + *why + "."});
    return;
  }
  // The zero prefix in front makes a plain IPS patch a payload the scan
  // finds as the program finds its own.
  plainIps_ = IsPlainIps(program);
  if (plainIps_) program.insert(program.begin(), kZeroPrefixSize, 0);
  files_.programPath = kProgramFolder + name;
  files_.files[files_.programPath] = std::move(program);
  patch_.Identity = IdentityOf(files_.files[files_.programPath]);
}

ByteSpan ProgramSession::ChosenProgram() const {
  return ByteSpan(files_.files.at(files_.programPath)).subspan(plainIps_ ? kZeroPrefixSize : 0);
}

void ProgramSession::SideFileArrived(Bytes file, const std::string& name) {
  const std::string lower = LowerCase(name);
  if (lower.ends_with(kInfoTextFileExtension)) {
    infoText_ = std::move(file);
  } else if (lower.ends_with(kMusicFileExtension)) {
    music_ = std::move(file);
  }
}

std::string ProgramSession::SideFileName(const std::string& extension) const {
  return PatchNameOf(files_.programPath) + extension;
}

void ProgramSession::ReportLastChance() {
  SendToPage(WindowOperation::ShowLastChanceReport,
             {.text = LastChanceReportForCurrentException(FileNameOf(files_.programPath))});
  // As the program ends: the failed handler's files closed, SelfCopy gone.
  DeleteSelfCopyAfterFailure(files_);
}

// A handler runs to its end; a file failure ends the program, which then
// starts again.
template <typename Handler>
void ProgramSession::Run(Handler handler) {
  try {
    handler();
  } catch (...) {
    ReportLastChance();
    Start();
  }
}

void ProgramSession::Start() {
  if (!HasProgram()) return;
  // A program starting again finds only itself and its side files: SelfCopy
  // went when it ended, and no target is chosen yet.
  std::erase_if(files_.files, [&](const auto& file) { return file.first != files_.programPath; });
  targetPath_.clear();
  if (infoText_) files_.files[SideFileName(kInfoTextFileExtension)] = *infoText_;
  if (music_) files_.files[SideFileName(kMusicFileExtension)] = *music_;
  musicName = SideFileName(kMusicFileExtension);

  const auto pixels = PicturePixelsOf(files_.files.at(files_.programPath));
  SendToPage(WindowOperation::ShowPicture, {.bytes = pixels.value_or(ByteSpan())});
  files_.BeginWork(0);
  // The start-up's own failures (a module that cannot be read) end the
  // program before its window shows: the report, and nothing more.
  try {
    form1_.Form1Start();
  } catch (...) {
    ReportLastChance();
  }
}

void ProgramSession::SelectFile(std::optional<Bytes> target, const std::string& name) {
  const bool picked = target.has_value();
  const ByteSpan program = HasProgram() ? ChosenProgram() : ByteSpan();
  if (picked && std::equal(target->begin(), target->end(), program.begin(), program.end())) {
    SendToPage(WindowOperation::ShowNote,
               {.text = name + " is the patch program itself, byte for byte: a patch cannot be applied to itself. "
                               "Choose the file it patches."});
    return;
  }
  if (picked) {
    if (!targetPath_.empty()) files_.files.erase(targetPath_);
    targetPath_ = kTargetFolder + name;
    targetName_ = name;
    files_.files[targetPath_] = std::move(*target);
  }
  window_.AnswerFileDialog(picked ? std::optional(targetPath_) : std::nullopt);
  if (!picked) DropTarget();
  // SelfCopy is read whole, and with an identity the target too.
  const std::uint64_t checked = patch_.Identity && picked ? files_.FileSize(targetPath_).value_or(0) : 0;
  files_.BeginWork(files_.FileSize(files_.programPath).value_or(0) + checked);
  Run([&] {
    SelectFileButtonClick(window_, files_, patch_);
    ShowRecordCount();
  });
}

void ProgramSession::Answer(bool patchAnyway) {
  // An answer that comes late, to a question given up, changes nothing.
  if (!patch_.AwaitingAnswer) return;
  files_.BeginWork(0);
  Run([&] {
    QuestionAnswered(window_, files_, patch_, patchAnyway);
    if (!patch_.FileSelected) DropTarget();
    ShowRecordCount();
  });
}

void ProgramSession::ShowRecordCount() {
  SendToPage(WindowOperation::ShowRecordCount,
             {.number = static_cast<double>(patch_.FileSelected ? window_.ListedRecords() : 0)});
}

void ProgramSession::DropTarget() {
  if (targetPath_.empty()) return;
  files_.files.erase(targetPath_);
  targetPath_.clear();
}

void ProgramSession::Patch() {
  // SelfCopy and the target, which the result check reads once more.
  const std::uint64_t target = targetPath_.empty() ? 0 : files_.FileSize(targetPath_).value_or(0);
  const std::uint64_t work = files_.FileSize(files_.programPath).value_or(0) + target * (patch_.CheckResult ? 2 : 1);
  files_.BeginWork(work);
  Run([&] {
    PatchButtonClick(window_, files_, patch_);
    // The target is opened only once the payload has been found; from there
    // the handler either writes every record or fails.
    if (!targetPath_.empty() && files_.Opened(targetPath_)) {
      SendToPage(WindowOperation::OfferPatchedCopy, {.text = targetName_, .bytes = files_.files.at(targetPath_)});
    }
  });
}
