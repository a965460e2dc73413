#include "program/make_patch_page.h"

#include "patch/file_name.h"
#include "program/music_check.h"
#include "program/patch_page.h"

MadePatchPage MakePatchPage(const PageRequest& request) {
  const CheckedProgram checked = CheckPatchProgram(request.program.bytes, request.program.name);
  MadePatchPage made;
  made.records = checked.records;
  made.warnings = checked.warnings;
  if (request.music) CheckMusic(*request.music, made.warnings);
  CarriedFiles carried;
  if (request.text) carried.text = request.text->bytes;
  if (request.music) carried.music = request.music->bytes;
  made.bytes = CarryInPage(request.page.bytes, request.page.name, request.program.bytes,
                           FileNameOf(request.program.name), carried);
  return made;
}
