// page_facts FILE: writes, as JSON, what the page takes from the program's
// own code, so that nothing is copied by hand into its markup, styles,
// script or tests: Form1's controls (form1_controls.h), the page's events
// and the window operations by name and number (page_vocabulary.h), and
// the texts and numbers its script needs. make_page.py builds the page
// from it; the browser tests read their geometry from it.
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patch/picture_resource.h"
#include "patch/status_line.h"
#include "player/output_format.h"
#include "window/form1_controls.h"
#include "window/patch_name.h"
#include "window/web/page_vocabulary.h"
#include "xmrender/render_limits.h"

namespace {

// Texts of the program are 8-bit; those the page takes from it are ASCII,
// so they stand in JSON as they are.
bool Ascii(std::string_view text) {
  for (const char c : text) {
    // Where plain char is signed, bytes from 0x80 up are negative, so without the cast this
    // comparison would never be true.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Backslash, u, four hex digits and the terminating zero take 7 bytes, so 8 are enough.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// A null pointer becomes the bare JSON null, which a reader can tell from an empty string. The
// test must come first, since a string_view may not be built from a null pointer.
std::string TextOrNull(const char* text) { return text == nullptr ? "null" : Quoted(text); }

std::string Bool(bool value) { return value ? "true" : "false"; }

// Members joined into an object, or values into an array.
std::string Joined(std::span<const std::string> parts, std::string_view open, std::string_view close,
                   std::string_view between = ", ") {
  std::string joined(open);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so there is no trailing comma, which JSON
    // does not allow. With no parts the result is just open followed by close.
    if (i > 0) joined += between;
    joined += parts[i];
  }
  return joined + std::string(close);
}

// The span only views the list's own array, which lives until the call ends; Joined returns a new
// string, so nothing refers to it afterwards.
std::string Object(std::initializer_list<std::string> members) {
  return Joined(std::span(members.begin(), members.size()), "{", "}");
}

// Only the key is quoted here. The value must already be JSON text, from Quoted, Bool, Object or
// std::to_string: key left with value 8 gives "left": 8.
std::string Member(std::string_view key, const std::string& value) { return Quoted(key) + ": " + value; }

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::StaticText: return "StaticText";
    case ControlKind::Memo: return "Memo";
    case ControlKind::PushButton: return "PushButton";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::Picture: return "Picture";
  }
  // Reached only by a value without a case above, so a new ControlKind needs its own case to get a
  // name in the output.
  return "";
}

std::string Place(const ControlPlace& place) {
  return Object({Member("left", std::to_string(place.left)), Member("top", std::to_string(place.top)),
                 Member("width", std::to_string(place.width)), Member("height", std::to_string(place.height))});
}

// The page's id of the control with this identifier; null for none.
std::string PageIdOf(int id) {
  // The search stops at the first match, so if two controls shared an identifier the earlier row
  // would win.
  for (const Form1Control& control : kForm1Controls) {
    if (control.id == id) return Quoted(control.page.id);
  }
  return "null";
}

std::string Controls() {
  std::vector<std::string> rows;
  for (const Form1Control& control : kForm1Controls) {
    const PageControl& page = control.page;
    // Name, text and page id go straight to Quoted and so must not be null; role, label and
    // standIn may be, and then come out as null.
    rows.push_back(Object({
        Member("name", Quoted(control.name)),
        Member("id", std::to_string(control.id)),
        Member("kind", Quoted(KindName(control.kind))),
        Member("place", Place(control.place)),
        Member("text", Quoted(control.text)),
        Member("controlFont", Bool(control.font == ControlFont::Control)),
        Member("page", Object({Member("id", Quoted(page.id)), Member("role", TextOrNull(page.role)),
                               Member("label", TextOrNull(page.label)),
                               Member("standIn", TextOrNull(page.standIn))})),
    }));
  }
  return Joined(rows, "[\n    ", "\n  ]", ",\n    ");
}

std::string PageEvents() {
  std::vector<std::string> rows;
  for (const PageEventRow& row : kPageEvents) {
    // The event's button is stored as a control identifier; the page gets the matching page id
    // instead, or null when no control has that identifier.
    rows.push_back(Object({Member("name", Quoted(row.name)), Member("button", PageIdOf(row.button)),
                           Member("withFile", Bool(row.withFile)), Member("needsProgram", Bool(row.needsProgram))}));
  }
  return Joined(rows, "[\n    ", "\n  ]", ",\n    ");
}

// Only names are written, without numbers, so a row's place in kWindowOperations survives solely
// as the position in this array. Reordering the table changes those positions.
std::string WindowOperations() {
  std::vector<std::string> names;
  for (const WindowOperationRow& row : kWindowOperations) names.push_back(Quoted(row.name));
  return Joined(names, "[", "]");
}

// Every text the page takes from the program's code.
bool TextsAreAscii() {
  for (const Form1Control& control : kForm1Controls) {
    for (const char* text : {control.name, control.text, control.page.id, control.page.role, control.page.label,
                             control.page.standIn}) {
      // Null pointers are skipped because TextOrNull writes them as null, with no text to check.
      if (text != nullptr && !Ascii(text)) return false;
    }
  }
  return Ascii(kWaitingStatus) && Ascii(kControlFontName) && Ascii(kInfoTextFileExtension) && Ascii(kMusicFileExtension);
}

std::string Facts() {
  const std::string form1 = Object({
      Member("clientWidth", std::to_string(kForm1ClientWidth)),
      Member("clientHeight", std::to_string(kForm1ClientHeight)),
      Member("controlFont", Object({Member("name", Quoted(kControlFontName)),
                                    Member("cellHeight", std::to_string(kControlFontCellHeight))})),
  });
  const std::string picture = Object({
      Member("width", std::to_string(kPictureWidth)),
      Member("height", std::to_string(kPictureHeight)),
      Member("rowSize", std::to_string(kPictureRowSize)),
  });
  const std::string music = Object({
      Member("frameRate", std::to_string(kFrameRate)),
      Member("channels", std::to_string(kOutputChannels)),
      Member("blockFrames", std::to_string(kBlockFrames)),
      Member("mostRenderSeconds", std::to_string(kMostRenderSeconds)),
  });
  // Each value here is already finished JSON, so the last step only joins them into one object,
  // one member to a line, ending with a newline.
  const std::string members[] = {
      Member("form1", form1),
      Member("controls", Controls()),
      Member("pageEvents", PageEvents()),
      Member("windowOperations", WindowOperations()),
      Member("waitingStatus", Quoted(kWaitingStatus)),
      Member("sideFiles", Object({Member("infoText", Quoted(kInfoTextFileExtension)),
                                  Member("music", Quoted(kMusicFileExtension))})),
      Member("picture", picture),
      Member("music", music),
  };
  return Joined(members, "{\n  ", "\n}\n", ",\n  ");
}

}  // namespace

// Returns 2 for wrong usage, 1 when the check or the writing fails, and 0 once the file is written
// and closed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_facts FILE\n");
    return 2;
  }
  // Checked before the file is opened, so a failure here leaves an existing file untouched;
  // opening it for writing would empty it.
  if (!TextsAreAscii()) {
    std::fprintf(stderr, "page_facts: a text the page takes from the program is not ASCII\n");
    return 1;
  }
  const std::string facts = Facts();
  // Binary mode keeps each newline a single byte on Windows too, so the output is the same on
  // every platform.
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(facts.data(), 1, facts.size(), file) == facts.size();
  // fclose stands first so that it runs even after a short write. Its own result matters as well,
  // since buffered data may reach the disk, and fail to, only at this point.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
