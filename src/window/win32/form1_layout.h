#pragma once
// Form1's geometry and control identifiers. Positions are relative to the
// parent's client area; every control but the panel sits on MainPanel.

struct ControlPlace {
  int left, top, width, height;
};

inline constexpr int kForm1ClientWidth = 337;
inline constexpr int kForm1ClientHeight = 393;
// Where Form1 is first placed, before it is centred on the mouse's monitor.
inline constexpr int kForm1InitialLeft = 182;
inline constexpr int kForm1InitialTop = 132;

inline constexpr ControlPlace kMainPanelPlace{0, 0, kForm1ClientWidth, kForm1ClientHeight};
inline constexpr ControlPlace kPictureBoxPlace{5, 5, 320, 224};
inline constexpr ControlPlace kMemo1Place{5, 237, 320, 89};
inline constexpr ControlPlace kSelectFileButtonPlace{5, 335, 105, 22};
inline constexpr ControlPlace kPatchButtonPlace{110, 335, 110, 22};
inline constexpr ControlPlace kAboutButtonPlace{220, 335, 105, 22};
inline constexpr ControlPlace kBackupCheckBoxPlace{4, 362, 190, 22};
inline constexpr ControlPlace kLabel1Place{194, 366, 132, 22};

// The font of Label1, Memo1, the three buttons and the check box: its
// height is the cell height, in pixels.
inline constexpr const char* kControlFontName = "MS Sans Serif";
inline constexpr int kControlFontCellHeight = 11;

enum ControlId : int {
  kLabel1Id = 101,
  kMemo1Id,
  kSelectFileButtonId,
  kPatchButtonId,
  kAboutButtonId,
  kBackupCheckBoxId,
  kPictureBoxId,
};

enum TimerId : int {
  kFadeInTimerId = 1,
  kFadeOutTimerId,
};

// Both fades tick as fast as the system allows.
inline constexpr unsigned kFadeTimerIntervalMs = 1;
