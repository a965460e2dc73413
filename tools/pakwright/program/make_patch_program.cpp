#include "program/make_patch_program.h"

#include "diff/checked_diff.h"
#include "patch/crc32.h"
#include "patch/file_name.h"
#include "patch/resource_names.h"
#include "picture/picture.h"
#include "program/creation_date.h"
#include "program/info_text_file.h"
#include "program/music_check.h"
#include "program/patch_identity.h"
#include "program/patch_page.h"
#include "program/program_stamp.h"
#include "refusal.h"

namespace {

// The patch as given, or made by the diff; held is where a made one lives.
struct ThePatch {
  std::string name;  // for messages
  ByteSpan bytes;
};

ThePatch PatchOf(const MakeRequest& request, Bytes& held, std::vector<std::string>& warnings) {
  if (const auto* given = std::get_if<PatchFromIps>(&request.patch)) return {given->ips.name, given->ips.bytes};
  const PatchFromFiles& files = std::get<PatchFromFiles>(request.patch);
  if (request.stepBegins) request.stepBegins(MakeStep::Diff);
  const std::string name = "the patch from " + files.original.name + " to " + files.modified.name;
  const auto made = [&] {
    return CheckedDiff(files.original.bytes, files.modified.bytes,
                       {files.keepTail, files.original.name, files.modified.name, files.layout});
  };
  if (files.kept != nullptr) {
    if (!*files.kept) *files.kept = made();
    const IpsDiff& diff = **files.kept;
    warnings.insert(warnings.end(), diff.warnings.begin(), diff.warnings.end());
    return {name, diff.patch};
  }
  IpsDiff diff = made();
  warnings.insert(warnings.end(), diff.warnings.begin(), diff.warnings.end());
  held = std::move(diff.patch);
  return {name, held};
}

Bytes Copy(ByteSpan bytes) { return Bytes(bytes.begin(), bytes.end()); }

// The file the patch is for, when the request names one.
std::optional<ByteSpan> OriginalOf(const MakeRequest& request) {
  if (std::holds_alternative<PatchFromIps>(request.patch)) {
    if (!request.expect) return std::nullopt;
    return request.expect->bytes;
  }
  if (request.expect) throw Refusal("an expected file goes with a patch made elsewhere, not with the two files");
  return std::get<PatchFromFiles>(request.patch).original.bytes;
}

// What a patch made here makes of the original is known without applying
// it in memory, which would hold copies of both files: the modified file,
// then, where --keep-tail left the original longer, the original's bytes
// past its end. The diff's own check has shown the patch makes exactly that.
PatchIdentity IdentityOfFiles(const PatchFromFiles& files) {
  const ByteSpan original = files.original.bytes;
  const ByteSpan modified = files.modified.bytes;
  ContentIdentity makes{modified.size(), Crc32(modified)};
  if (original.size() > modified.size()) {
    makes.size = original.size();
    makes.crc32 = Crc32(original.subspan(modified.size()), makes.crc32);
  }
  return {IdentityOfBytes(original), makes};
}

// Stamps the identity of the file the patch is for into the program, when
// the request names that file. A program without the resource (a form.exe
// built before it) is made as it always was, checking nothing, unless the
// identity is all that was asked for.
std::optional<PatchIdentity> StampedIdentity(const MakeRequest& request, const ThePatch& patch, Bytes& program) {
  const std::optional<ByteSpan> original = OriginalOf(request);
  if (!original) return std::nullopt;
  const auto* files = std::get_if<PatchFromFiles>(&request.patch);
  const PatchIdentity identity = files != nullptr ? IdentityOfFiles(*files) : PatchIdentityOf(*original, patch.bytes);
  if (StampIdentity(program, request.program.name, identity)) return identity;
  if (request.expect) {
    throw Refusal(request.program.name + " has no " + kIdentityResourceName + " resource (a form.exe built " +
                  "before the check of the file it patches), so it cannot carry " + request.expect->name + "'s identity");
  }
  return std::nullopt;
}

}  // namespace

MadePatchProgram MakePatchProgram(const MakeRequest& request) {
  if (const auto problem = DateTextProblem(request.date)) throw Refusal(*problem);
  const auto begin = [&](MakeStep step) {
    if (request.stepBegins) request.stepBegins(step);
  };
  MadePatchProgram made;
  std::vector<std::string>& warnings = made.warnings;

  Bytes madePatch;
  const ThePatch patch = PatchOf(request, madePatch, warnings);
  std::optional<Bytes> pixels;
  if (request.picture) {
    begin(MakeStep::Picture);
    pixels = PicturePixels(request.picture->bytes, request.picture->name, request.pictureFit);
  }
  if (request.music) {
    begin(MakeStep::Music);
    const SongCheck song = CheckMusic(*request.music, warnings);
    made.songTitle = song.title;
    made.songChannels = song.channels;
  } else if (request.musicBeside.there) {
    warnings.push_back(request.out.music + " is left from before: the program will play it (give --music, or remove it)");
  }
  InfoTextFile info;
  if (request.text) {
    begin(MakeStep::Text);
    info = PrepareInfoText(request.text->bytes);
    AddWarnings(warnings, *request.text, info.warnings);
    made.textChanges = info.changes;
  } else if (request.textBeside.there) {
    warnings.push_back(request.out.text +
                       " is left from before: the program will show it instead of its own description (give --text, "
                       "or remove it)");
  }

  begin(MakeStep::Stamp);
  StampedProgram stamped =
      StampPatchProgram(request.program.bytes, request.program.name, patch.bytes, patch.name, request.date, pixels);
  // What concerns the patch itself comes first.
  warnings.insert(warnings.begin(), stamped.warnings.begin(), stamped.warnings.end());
  made.records = stamped.records;
  made.identity = StampedIdentity(request, patch, stamped.bytes);
  Bytes page;
  if (request.page) {
    begin(MakeStep::Page);
    // What the program will find beside it: the files made now, or those
    // left from before.
    const CarriedFiles carried{request.text ? ByteSpan(info.bytes) : request.textBeside.bytes,
                               request.music ? request.music->bytes : request.musicBeside.bytes};
    page = CarryInPage(request.page->bytes, request.page->name, stamped.bytes, FileNameOf(request.out.program),
                       carried);
  }

  if (request.music) made.outputs.push_back({OutputKind::Music, request.out.music, Copy(request.music->bytes)});
  if (request.text) made.outputs.push_back({OutputKind::Text, request.out.text, std::move(info.bytes)});
  if (request.page) made.outputs.push_back({OutputKind::Page, request.out.page, std::move(page)});
  made.outputs.push_back({OutputKind::Program, request.out.program, std::move(stamped.bytes)});
  return made;
}
