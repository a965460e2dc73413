#pragma once
// Form1's controls in one table: what each is, where it stands, what it
// says, its font, and how the page shows it. The Win32 window creates its
// controls from this table, the web build writes the page's markup and the
// places in its styles from it, and the tests take their geometry from it.
// Places are relative to MainPanel's client area: MainPanel fills Form1's
// and every control sits on it.

// Left, top, width and height, in pixels.
struct ControlPlace {
  int left, top, width, height;
};

inline constexpr int kForm1ClientWidth = 337;
inline constexpr int kForm1ClientHeight = 393;
inline constexpr ControlPlace kMainPanelPlace{0, 0, kForm1ClientWidth, kForm1ClientHeight};
// Where Form1 is first placed, before it is centred on the mouse's monitor.
inline constexpr int kForm1InitialLeft = 182;
inline constexpr int kForm1InitialTop = 132;

// The font of the controls in ControlFont::Control; its height is the cell
// height, in pixels. The other controls keep the system's font.
inline constexpr const char* kControlFontName = "MS Sans Serif";
inline constexpr int kControlFontCellHeight = 11;

enum class ControlKind {
  StaticText,
  // Multi-line, read-only, on the button face; lines wrap, and a vertical
  // scroll bar shows.
  Memo,
  PushButton,
  CheckBox,
  // A bordered box that the background picture fills.
  Picture,
};

enum class ControlFont { System, Control };

// The control identifiers, by which the window and the Wine tests find the
// controls.
enum ControlId : int {
  kLabel1Id = 101,
  kMemo1Id,
  kSelectFileButtonId,
  kPatchButtonId,
  kAboutButtonId,
  kBackupCheckBoxId,
  kPictureBoxId,
};

// How the page shows a control: the id of its element; its role and its
// accessible name where the element gives neither; and for a control the
// page does without, the line it shows in the control's place.
struct PageControl {
  const char* id;
  const char* role = nullptr;
  const char* label = nullptr;
  const char* standIn = nullptr;
};

struct Form1Control {
  const char* name;
  ControlId id;
  ControlKind kind;
  ControlPlace place;
  // As the control is built; Form1Start replaces those of Label1 and Memo1.
  const char* text;
  ControlFont font;
  PageControl page;
};

// In the order the window creates them, which is also the order of the
// Tab key among those that take the focus.
inline constexpr Form1Control kForm1Controls[] = {
    {"Label1", kLabel1Id, ControlKind::StaticText, {194, 366, 132, 22}, "Label1", ControlFont::Control,
     {.id = "status", .role = "status"}},
    {"Memo1", kMemo1Id, ControlKind::Memo, {5, 237, 320, 89}, "Memo1\r\n", ControlFont::Control,
     {.id = "memo1", .label = "Information"}},
    {"SelectFileButton", kSelectFileButtonId, ControlKind::PushButton, {5, 335, 105, 22}, "Select file",
     ControlFont::Control, {.id = "select-file-button"}},
    {"PatchButton", kPatchButtonId, ControlKind::PushButton, {110, 335, 110, 22}, "Patch!", ControlFont::Control,
     {.id = "patch-button"}},
    {"AboutButton", kAboutButtonId, ControlKind::PushButton, {220, 335, 105, 22}, "About...", ControlFont::Control,
     {.id = "about-button"}},
    // The page never changes the user's file: it hands back a patched copy.
    {"BackupCheckBox", kBackupCheckBoxId, ControlKind::CheckBox, {4, 362, 190, 22},
     "Create a backup copy of the file", ControlFont::Control,
     {.id = "original-note", .standIn = "Your original file stays as it is"}},
    {"PictureBox", kPictureBoxId, ControlKind::Picture, {5, 5, 320, 224}, "", ControlFont::System,
     {.id = "picture-box", .role = "img", .label = "The patch program's picture"}},
};
