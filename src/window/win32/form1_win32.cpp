#include "window/win32/form1_win32.h"

#include <stdexcept>

#include "patch/file_routines.h"
#include "patch/resource_names.h"
#include "player/control/play_song.h"
#include "window/win32/instance_data.h"
#include "window/win32/opacity.h"
#include "window/win32/show_note.h"
#include "window/win32/window_placement.h"

namespace {

constexpr const char* kFrameClass = "FormMainWindow";
constexpr const char* kPanelClass = "FormPanel";
constexpr const char* kPictureClass = "FormPicture";

// A fixed-size dialog-like window: no sizing frame, no maximize box.
constexpr DWORD kForm1Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

enum TimerId : int {
  kFadeInTimerId = 1,
  kFadeOutTimerId,
};

// Both fades tick as fast as the system allows.
constexpr UINT kFadeTimerIntervalMs = 1;

// The window class and styles of each kind of control.
struct ControlClass {
  const char* name;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::StaticText: return {"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Memo:
      return {"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PushButton: return {"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::CheckBox: return {"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::Picture: return {kPictureClass, WS_BORDER, 0};
  }
  return {"STATIC", 0, 0};
}

}  // namespace

Win32Form1::Win32Form1(HINSTANCE instance, Form1System& system, FileRoutines& files)
    : instance_(instance),
      files_(files),
      logic_(*this, system, files, patchState_, PlaySong),
      label1Colour_(GetSysColor(COLOR_WINDOWTEXT)) {
  patchState_.Identity = ReadOwnIdentity();
  icon_ = static_cast<HICON>(LoadImageA(instance_, kIconResourceName, IMAGE_ICON,
                                        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageA(instance_, kIconResourceName, IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  RegisterTargetClass(instance_, kFrameClass, icon_, smallIcon_);
  RegisterTargetClass(instance_, kPanelClass, nullptr, nullptr);
  RegisterTargetClass(instance_, kPictureClass, nullptr, nullptr);

  CreateForm1();
  CreateControls();
  // Both timers start here; Form1Start stops the fade-out again. Nothing
  // ticks before the message loop runs.
  StartFadeInTimer();
  fileDialog_.SetOwner(form1_);
  StartFadeOutTimer();
  CentreOnMouseMonitor(form1_);
  MakeNotResizable();
  logic_.Form1Start();
}

Win32Form1::~Win32Form1() {
  if (IsWindow(form1_)) DestroyWindow(form1_);
  if (pictureBrush_) DeleteObject(pictureBrush_);
  if (picture_) DeleteObject(picture_);
  if (controlFont_) DeleteObject(controlFont_);
  if (icon_) DestroyIcon(icon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

void Win32Form1::CreateForm1() {
  RECT outer{0, 0, kForm1ClientWidth, kForm1ClientHeight};
  AdjustWindowRectEx(&outer, kForm1Style, FALSE, 0);
  form1_ = CreateTargetWindow(instance_, kFrameClass, frameTarget_, WS_EX_CONTROLPARENT, kForm1Style, "Form1",
                              kForm1InitialLeft, kForm1InitialTop, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, 0);
  if (form1_ == nullptr) throw std::runtime_error("The main window cannot be created");
}

void Win32Form1::CreateControl(const Form1Control& control) {
  const ControlClass windowClass = ClassOf(control.kind);
  const ControlPlace& place = control.place;
  HWND window = nullptr;
  if (control.kind == ControlKind::Picture) {
    // Its background is the picture's pattern brush, painted by its target.
    window = CreateTargetWindow(instance_, windowClass.name, pictureTarget_, windowClass.exStyle,
                                WS_CHILD | WS_VISIBLE | windowClass.style, control.text, place.left, place.top,
                                place.width, place.height, mainPanel_, control.id);
  } else {
    window = CreateWindowExA(windowClass.exStyle, windowClass.name, control.text,
                             WS_CHILD | WS_VISIBLE | windowClass.style, place.left, place.top, place.width,
                             place.height, mainPanel_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                             instance_, nullptr);
  }
  if (window == nullptr) throw std::runtime_error(std::string("A control cannot be created: ") + control.name);
  if (control.font == ControlFont::Control) {
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
  }
  // Room for any information text: the limit is for typing, not for us.
  if (control.kind == ControlKind::Memo) SendMessageA(window, EM_SETLIMITTEXT, 0, 0);
}

void Win32Form1::CreateControls() {
  controlFont_ = CreateFontA(kControlFontCellHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             kControlFontName);

  mainPanel_ = CreateTargetWindow(instance_, kPanelClass, panelTarget_, WS_EX_CONTROLPARENT,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, "", kMainPanelPlace.left,
                                  kMainPanelPlace.top, kMainPanelPlace.width, kMainPanelPlace.height, form1_, 0);
  if (mainPanel_ == nullptr) throw std::runtime_error("The main panel cannot be created");

  picture_ = static_cast<HBITMAP>(LoadImageA(instance_, kPictureResourceName, IMAGE_BITMAP, 0, 0, 0));
  if (picture_) pictureBrush_ = CreatePatternBrush(picture_);
  for (const Form1Control& control : kForm1Controls) CreateControl(control);
}

bool Win32Form1::IsPushButton(HWND window) const {
  for (const Form1Control& control : kForm1Controls) {
    if (control.kind == ControlKind::PushButton && Control(control.id) == window) return true;
  }
  return false;
}

void Win32Form1::MakeNotResizable() {
  RECT outer{};
  GetWindowRect(form1_, &outer);
  fixedSize_ = {outer.right - outer.left, outer.bottom - outer.top};
  EnableMenuItem(GetSystemMenu(form1_, FALSE), SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  DrawMenuBar(form1_);
}

void Win32Form1::Show() {
  ShowWindow(form1_, SW_SHOWNORMAL);
  UpdateWindow(form1_);
  SetForegroundWindow(form1_);
  SetFocus(Control(kSelectFileButtonId));
}

void Win32Form1::SetMemo1Text(const std::string& text) {
  memo1Text_ = text;
  SetWindowTextA(Control(kMemo1Id), memo1Text_.c_str());
}

void Win32Form1::AppendMemo1Text(const std::string& text) { SetMemo1Text(memo1Text_ + text); }

void Win32Form1::SetLabel1Text(const std::string& text) { SetWindowTextA(Control(kLabel1Id), text.c_str()); }

void Win32Form1::SetLabel1FontColour(Colour colour) {
  label1Colour_ = RGB(colour.red, colour.green, colour.blue);
  InvalidateRect(Control(kLabel1Id), nullptr, TRUE);
}

void Win32Form1::SetCaption(const std::string& text) { SetWindowTextA(form1_, text.c_str()); }

void Win32Form1::SetOpacity(std::uint8_t opacity) {
  opacity_ = opacity;
  ApplyOpacity(form1_, opacity);
}

void Win32Form1::SetTimerRunning(int id, bool run, bool& running) {
  if (run == running) return;
  if (run) {
    running = SetTimer(form1_, static_cast<UINT_PTR>(id), kFadeTimerIntervalMs, nullptr) != 0;
  } else {
    KillTimer(form1_, static_cast<UINT_PTR>(id));
    running = false;
  }
}

void Win32Form1::StartFadeInTimer() { SetTimerRunning(kFadeInTimerId, true, fadeInRunning_); }
void Win32Form1::StopFadeInTimer() { SetTimerRunning(kFadeInTimerId, false, fadeInRunning_); }
void Win32Form1::StartFadeOutTimer() { SetTimerRunning(kFadeOutTimerId, true, fadeOutRunning_); }
void Win32Form1::StopFadeOutTimer() { SetTimerRunning(kFadeOutTimerId, false, fadeOutRunning_); }

void Win32Form1::PostCloseRequest() { PostMessageA(form1_, WM_CLOSE, 0, 0); }

void Win32Form1::ShowNote(const std::string& text) { ShowNoteOwnedBy(form1_, text); }

std::optional<bool> Win32Form1::AskQuestion(const std::string& text) { return AskQuestionOwnedBy(form1_, text); }

void Win32Form1::DisablePatchButton() {
  // The keyboard focus must not stay behind on a button that cannot be
  // pressed.
  HWND patchButton = Control(kPatchButtonId);
  if (GetFocus() == patchButton) SetFocus(Control(kSelectFileButtonId));
  EnableWindow(patchButton, FALSE);
}

bool Win32Form1::BackupCheckBoxTicked() {
  return SendMessageA(Control(kBackupCheckBoxId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Form1::OnCommand(int id, int notification) {
  if (notification != BN_CLICKED) return;
  // A click of a disabled button cannot come from the user.
  HWND button = GetDlgItem(mainPanel_, id);
  if (button == nullptr || !IsWindowEnabled(button)) return;
  switch (id) {
    case kSelectFileButtonId: SelectFileButtonClick(*this, files_, patchState_); break;
    case kPatchButtonId: PatchButtonClick(*this, files_, patchState_); break;
    case kAboutButtonId: logic_.AboutButtonClick(); break;
    default: break;
  }
}

LRESULT Win32Form1::OnControlColour(HDC dc, HWND control) {
  // Memo1 (read-only, so it asks as a static), Label1 and the check box
  // all sit on the button face.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetDlgCtrlID(control) == kLabel1Id ? label1Colour_ : GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Win32Form1::FrameTarget::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      bool accept = true;
      owner.logic_.Form1Close(accept);
      if (accept) DestroyWindow(window);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused push button, as in a dialog.
      HWND focus = GetFocus();
      const bool button = owner.IsPushButton(focus) && IsWindowEnabled(focus);
      return button ? MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID) : 0;
    }
    case WM_COMMAND:
      // That press arrives here rather than at the button's parent.
      owner.OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kFadeInTimerId) owner.logic_.FadeInTimerTick();
      if (wParam == kFadeOutTimerId) owner.logic_.FadeOutTimerTick();
      return 0;
    case WM_ACTIVATE:
      // Keyboard focus comes back to the control that had it, as in a
      // dialog; the first time to "Select file".
      if (LOWORD(wParam) == WA_INACTIVE) {
        owner.focused_ = GetFocus();
      } else {
        const bool back = IsWindow(owner.focused_) && IsChild(window, owner.focused_) &&
                          IsWindowEnabled(owner.focused_);
        SetFocus(back ? owner.focused_ : owner.Control(kSelectFileButtonId));
      }
      return 0;
    case WM_GETMINMAXINFO:
      if (owner.fixedSize_.cx != 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {owner.fixedSize_.cx, owner.fixedSize_.cy};
        limits->ptMaxTrackSize = limits->ptMinTrackSize;
        limits->ptMaxSize = limits->ptMinTrackSize;
      }
      return 0;
    case WM_NCHITTEST: {
      // The frame does not offer sizing, whatever the style says.
      const LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
      return (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) ? HTBORDER : hit;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT Win32Form1::PanelTarget::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      owner.OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return owner.OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT Win32Form1::PictureTarget::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client,
               owner.pictureBrush_ ? owner.pictureBrush_ : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
