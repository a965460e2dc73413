/*
 * Works the program from outside, as another process: it finds windows by process, class, title
 * and owner, reads them with sent messages and triggers actions with posted ones. The constructor
 * only writes the program file; Launch starts the process, and Start also finds Form1, whose
 * handle the control functions, RequestClose and the boxes owned by Form1 depend on. Since posted
 * messages return before they are handled, actions are followed by polling for their effect, such
 * as a dialog opening or a box vanishing. A wait that runs out throws through Check, and the
 * destructor then ends the process.
 */
#include <windows.h>

#include <functional>

#include "driver.h"

namespace {

std::string TextOf(HWND window) {
  // WM_GETTEXT is carried across processes by the system.
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  // One byte more than the length, for the terminating zero that WM_GETTEXT writes; the count it
  // returns leaves that zero out, so the resize below drops it.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Returning false stops the walk.
using Visit = std::function<bool(HWND)>;

// Bridges the C callback to a Visit passed by address. The pointer stays valid because the
// enumeration calls return only when the walk is over.
BOOL CALLBACK VisitWindow(HWND window, LPARAM data) {
  return (*reinterpret_cast<Visit*>(data))(window) ? TRUE : FALSE;
}

// EnumChildWindows also walks the children of children, so a control nested in another control is
// found as well.
void ForEachChild(HWND parent, Visit visit) {
  EnumChildWindows(parent, VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

// The visible top-level windows of one process.
std::vector<HWND> WindowsOf(DWORD processId) {
  std::vector<HWND> found;
  Visit visit = [&](HWND window) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Hidden windows are left out, so a window that exists but has not been shown yet keeps the
    // waiting functions waiting.
    if (owner == processId && IsWindowVisible(window)) found.push_back(window);
    return true;
  };
  EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&visit));
  return found;
}

// The first descendant with this id, or null when there is none.
HWND FindChild(HWND parent, int id) {
  HWND found = nullptr;
  ForEachChild(parent, [&](HWND window) {
    if (GetDlgCtrlID(window) != id) return true;
    found = window;
    return false;
  });
  return found;
}

bool IsIcon(HWND window) {
  // The kind of a static control is a number in the low style bits, not a flag, so it is masked
  // out and compared as a whole.
  return ClassOf(window) == "Static" && (GetWindowLongA(window, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

constexpr const char* kFileDialogTitle = " Please open the file...";

}  // namespace

FormUnderTest::FormUnderTest(const std::string& formExe, const std::string& folder, const std::string& name,
                             const Bytes& payload)
    : path_(JoinPath(folder, name)) {
  // "fix.exe" gives "fix". Without a dot rfind returns npos and substr keeps the whole name.
  caption_ = name.substr(0, name.rfind('.'));
  Bytes image = ReadBytes(WindowsPath(formExe));
  // The signature is the image's four closing zero bytes and "PATCH".
  if (image.size() < 4 || image.compare(image.size() - 4, 4, std::string(4, '\0')) != 0) {
    // Added only when the image does not already end in four zero bytes, so the payload directly
    // follows them in either case.
    image += std::string(4, '\0');
  }
  WriteBytes(path_, image + payload);
}

FormUnderTest::~FormUnderTest() {
  // Nothing was launched, so there are no handles to close.
  if (process_.hProcess == nullptr) return;
  // A case that failed half-way leaves the program running; it is ended here so that it does not
  // outlive the case.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

void FormUnderTest::Launch(const std::string& workingFolder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // CreateProcessA takes a writable command line, hence the local string; the quotes keep a path
  // with spaces together as one argument.
  std::string commandLine = "\"" + path_ + "\"";
  Check(CreateProcessA(path_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       workingFolder.c_str(), &startup, &process_) != FALSE,
        "cannot start " + path_);
}

bool FormUnderTest::Form1Shown() {
  for (HWND window : WindowsOf(process_.dwProcessId)) {
    // "#32770" is the system's dialog class, which message boxes use. The test does not need
    // form1_, so it also works after Launch alone.
    if (ClassOf(window) != "#32770") return true;
  }
  return false;
}

void FormUnderTest::Start(const std::string& workingFolder) {
  Launch(workingFolder);
  const bool shown = WaitUntil([&] {
    for (HWND window : WindowsOf(process_.dwProcessId)) {
      // The last-chance report has no owner and the same title: not Form1.
      if (GetWindow(window, GW_OWNER) == nullptr && TextOf(window) == caption_ &&
          ClassOf(window) != "#32770") {
        form1_ = window;
        return true;
      }
    }
    // Also stops waiting when the program has already ended. form1_ is then still null, so the
    // check below fails at once instead of after the full time-out.
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  });
  Check(shown && form1_ != nullptr, "Form1 with caption \"" + caption_ + "\" did not show");
  Trace(caption_ + " shown");
}

// Looks the control up afresh on each call and fails the case when it is missing, so callers never
// get a null handle. Needs Start to have found Form1.
HWND FormUnderTest::Control(int id) {
  HWND control = FindChild(form1_, id);
  Check(control != nullptr, "no control " + std::to_string(id));
  return control;
}

std::string FormUnderTest::ControlText(int id) { return TextOf(Control(id)); }

RECT FormUnderTest::ControlScreenRect(int id) {
  RECT rect;
  GetWindowRect(Control(id), &rect);
  return rect;
}

RECT FormUnderTest::ControlRectInParent(int id) {
  HWND control = Control(id);
  RECT rect = ControlScreenRect(id);
  // The rectangle is passed as two points, its top left and bottom right corners, which is what
  // the count 2 stands for.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool FormUnderTest::ControlEnabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }

void FormUnderTest::Click(int id) {
  HWND button = Control(id);
  // A user cannot click a disabled button.
  Check(IsWindowEnabled(button) != FALSE, "button " + std::to_string(id) + " is disabled");
  // Posted: the handler may run a dialog of its own before it returns.
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

int FormUnderTest::FocusedControl() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Focus belongs to a thread, so it is asked of the program's first thread, the one
  // CreateProcessA reported.
  if (!GetGUIThreadInfo(process_.dwThreadId, &info) || info.hwndFocus == nullptr) return 0;
  return GetDlgCtrlID(info.hwndFocus);
}

void FormUnderTest::PressKey(WORD key) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  Check(GetGUIThreadInfo(process_.dwThreadId, &info) && info.hwndFocus != nullptr, "nothing has the focus");
  PostMessageA(info.hwndFocus, WM_KEYDOWN, key, 1);
  // The low word is the repeat count 1; the two top bits say that the key was down before and is
  // now being released, as in a real WM_KEYUP.
  PostMessageA(info.hwndFocus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// BM_SETCHECK changes the state without sending the parent a click notification. It is sent, not
// posted, so the box is ticked when this returns.
void FormUnderTest::Tick(int id) { SendMessageA(Control(id), BM_SETCHECK, BST_CHECKED, 0); }

bool FormUnderTest::Checked(int id) { return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

int FormUnderTest::Opacity() {
  BYTE alpha = 255;
  DWORD flags = 0;
  // The call fails for a window without layered attributes, and without LWA_ALPHA the alpha value
  // is not in use; both count as opaque.
  if (!GetLayeredWindowAttributes(form1_, nullptr, &alpha, &flags) || (flags & LWA_ALPHA) == 0) return 255;
  if ((GetWindowLongA(form1_, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return 255;
  return alpha;
}

void FormUnderTest::WaitForOpacity(int opacity) {
  Check(WaitUntil([&] { return Opacity() == opacity; }), "opacity did not reach " + std::to_string(opacity) +
                                                             " (stands at " + std::to_string(Opacity()) + ")");
}

void FormUnderTest::WaitForLabel1(const std::string& text) {
  // The result is ignored on purpose: after a time-out the comparison below fails and shows the
  // text that Label1 really had.
  WaitUntil([&] { return ControlText(kLabel1Id) == text; });
  CheckEqual(ControlText(kLabel1Id), text, "Label1");
}

HWND FormUnderTest::WaitForFileDialog() {
  HWND dialog = nullptr;
  Check(WaitUntil([&] {
          for (HWND window : WindowsOf(process_.dwProcessId)) {
            // Message boxes share this class, so the title tells the file dialog apart; WaitForBox
            // uses the same title to leave it out.
            if (ClassOf(window) == "#32770" && TextOf(window) == kFileDialogTitle) dialog = window;
          }
          return dialog != nullptr;
        }),
        "no file dialog titled \"" + std::string(kFileDialogTitle) + "\"");
  Check(GetWindow(dialog, GW_OWNER) == form1_, "the file dialog is not owned by Form1");
  Trace("file dialog open");
  return dialog;
}

namespace {

// The explorer-style dialog's file-name box: a combo box (cmb13) on newer
// systems, an edit (edt1) on older ones.
HWND FileNameBox(HWND dialog) {
  HWND box = GetDlgItem(dialog, 0x47C);
  if (box == nullptr) box = GetDlgItem(dialog, 0x480);
  Check(box != nullptr, "the file dialog has no file-name box");
  return box;
}

}  // namespace

std::string FormUnderTest::FileDialogName(HWND dialog) { return TextOf(FileNameBox(dialog)); }

void FormUnderTest::PickFile(HWND dialog, const std::string& path) {
  // Sent, so the name is in the box before the posted OK is handled.
  SendMessageA(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // The dialog stays open when it does not accept the name, so its disappearance is the sign that
  // the path was taken.
  Check(WaitUntil([&] { return !IsWindow(dialog); }), "the file dialog did not take " + path);
}

void FormUnderTest::CancelFileDialog(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  Check(WaitUntil([&] { return !IsWindow(dialog); }), "the file dialog did not close");
  Trace("file dialog cancelled");
}

Box FormUnderTest::WaitForBox(BoxOwner owner) {
  Box box;
  // A last-chance report has no owner, so BoxOwner::Nobody looks for a null owner. That also works
  // after Launch, when form1_ is not set.
  const HWND expectedOwner = owner == BoxOwner::Form1 ? form1_ : nullptr;
  Check(WaitUntil([&] {
          for (HWND window : WindowsOf(process_.dwProcessId)) {
            if (ClassOf(window) == "#32770" && TextOf(window) != kFileDialogTitle &&
                GetWindow(window, GW_OWNER) == expectedOwner) {
              box.window = window;
            }
          }
          return box.window != nullptr;
        }),
        owner == BoxOwner::Form1 ? "no message box of Form1" : "no message box without owner");
  box.title = TextOf(box.window);
  Trace("message box open");
  // The text is the box's static control that is not the icon.
  ForEachChild(box.window, [&](HWND child) {
    if (ClassOf(child) == "Static" && !IsIcon(child)) {
      const std::string text = TextOf(child);
      // Empty statics are passed over; if several have text, the last one visited wins.
      if (!text.empty()) box.text = text;
    }
    return true;
  });
  return box;
}

void FormUnderTest::Dismiss(const Box& box) {
  // Presses OK by its command id, so it fits boxes with an OK button; questions with Yes and No
  // are closed by Answer.
  PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  Check(WaitUntil([&] { return !IsWindow(box.window); }), "the message box did not close");
  Trace("message box closed");
}

void FormUnderTest::ExpectNote(const std::string& text) {
  const Box box = WaitForBox(BoxOwner::Form1);
  CheckEqual(box.title, caption_, "title of the note");
  CheckEqual(box.text, text, "text of the note");
  // One OK button and no icon.
  Check(GetDlgItem(box.window, IDOK) != nullptr || GetDlgItem(box.window, IDCANCEL) != nullptr, "no OK button");
  Check(GetDlgItem(box.window, IDNO) == nullptr && GetDlgItem(box.window, IDRETRY) == nullptr, "more buttons");
  bool icon = false;
  ForEachChild(box.window, [&](HWND child) {
    // An icon control alone is not enough: it must be visible and hold an image, since STM_GETICON
    // gives 0 for an empty one.
    if (IsWindowVisible(child) && IsIcon(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0) icon = true;
    return true;
  });
  Check(!icon, "the note shows an icon");
  Dismiss(box);
}

namespace {

bool ShowsAnIcon(HWND box) {
  bool icon = false;
  ForEachChild(box, [&](HWND child) {
    if (IsWindowVisible(child) && IsIcon(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0) icon = true;
    return true;
  });
  return icon;
}

}  // namespace

// Leaves the question open, so a case can look at the program meanwhile; Answer must follow to
// close it.
Box FormUnderTest::WaitForQuestion(const std::string& text) {
  const Box box = WaitForBox(BoxOwner::Form1);
  CheckEqual(box.title, caption_, "title of the question");
  CheckEqual(box.text, text, "text of the question");
  Check(GetDlgItem(box.window, IDYES) != nullptr && GetDlgItem(box.window, IDNO) != nullptr, "no Yes and No");
  Check(GetDlgItem(box.window, IDOK) == nullptr && GetDlgItem(box.window, IDCANCEL) == nullptr, "more buttons");
  // The default button is drawn as such, and Enter presses it.
  const auto isDefault = [&](int id) {
    // The button kind is a number in the low style bits, so it is masked out before comparing.
    return (GetWindowLongA(GetDlgItem(box.window, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  Check(isDefault(IDNO) && !isDefault(IDYES), "No is not the default button");
  Check(!ShowsAnIcon(box.window), "the question shows an icon");
  return box;
}

void FormUnderTest::Answer(const Box& question, bool yes) {
  const int button = yes ? IDYES : IDNO;
  PostMessageA(question.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(question.window, button)));
  Check(WaitUntil([&] { return !IsWindow(question.window); }), "the question did not close");
  Trace(yes ? "answered Yes" : "answered No");
}

Box FormUnderTest::ExpectQuestion(const std::string& text, bool yes) {
  const Box box = WaitForQuestion(text);
  Answer(box, yes);
  // The window handle in the returned box is dead by now; only its title and text are still of
  // use.
  return box;
}

// Posted, so it returns before the program has reacted; WaitForExit or a wait for a question has
// to follow.
void FormUnderTest::RequestClose() { PostMessageA(form1_, WM_CLOSE, 0, 0); }

DWORD FormUnderTest::WaitForExit(DWORD ms) {
  Check(WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0, "the program did not end");
  DWORD code = 0;
  // Asked only after the wait has succeeded, because a running process would report STILL_ACTIVE
  // instead of an exit code. The handle stays open until the destructor.
  GetExitCodeProcess(process_.hProcess, &code);
  Trace(caption_ + " ended with " + std::to_string(code));
  return code;
}
