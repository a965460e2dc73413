// A patch program as pakwright makes it for a patch maker: a photo for its
// background and an information text beside it. The user sees the photo
// pixel for pixel as pakwright converted it, and the text as pakwright
// wrote it.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver.h"
#include "patch/resource_names.h"
#include "scenarios.h"

namespace {

constexpr int kWidth = 318;
constexpr int kHeight = 224;
constexpr int kRowBytes = (kWidth * 3 + 3) / 4 * 4;
// Where the control's border may put the picture's corner.
constexpr int kMostBorder = 3;

// The background bitmap's rows as the program carries them: bottom-up,
// blue-green-red.
std::string PictureRows(const std::string& exe) {
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "cannot load the resources of " + exe);
  HRSRC resource = FindResourceA(module, kPictureResourceName, RT_BITMAP);
  Check(resource != nullptr, std::string("no ") + kPictureResourceName + " resource");
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  Check(header->biWidth == kWidth && header->biHeight == kHeight && header->biBitCount == 24,
        "the picture is not 318 x 224 x 24");
  std::string rows(bytes + header->biSize, kRowBytes * kHeight);
  FreeLibrary(module);
  return rows;
}

struct Screen {
  int width;
  int height;
  std::vector<DWORD> pixels;  // 0x00RRGGBB, top-down
};

Screen Capture(const RECT& place) {
  Screen screen{place.right - place.left, place.bottom - place.top, {}};
  screen.pixels.resize(static_cast<std::size_t>(screen.width) * screen.height);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), screen.width, -screen.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC display = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(display);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(display, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, screen.width, screen.height, display, place.left, place.top, SRCCOPY);
  GdiFlush();
  std::memcpy(screen.pixels.data(), bits, screen.pixels.size() * sizeof(DWORD));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, display);
  return screen;
}

struct Match {
  int left = 0, top = 0, width = 0, height = 0;
  long wrong = -1;
};

// The picture laid inside a border of left by top pixels (as wide on the
// other sides): how many of the pixels it covers there differ by more than
// rounding.
Match Compare(const Screen& screen, const std::string& rows, int left, int top) {
  Match match{left, top, std::min(kWidth, screen.width - 2 * left), std::min(kHeight, screen.height - 2 * top), 0};
  for (int y = 0; y < match.height; ++y) {
    const char* row = rows.data() + static_cast<std::size_t>(kHeight - 1 - y) * kRowBytes;
    for (int x = 0; x < match.width; ++x) {
      const DWORD seen = screen.pixels[static_cast<std::size_t>(y + top) * screen.width + x + left];
      for (int channel = 0; channel < 3; ++channel) {
        const int expected = static_cast<unsigned char>(row[3 * x + channel]);
        if (std::abs(static_cast<int>(seen >> (8 * channel) & 0xFF) - expected) > 2) {
          ++match.wrong;
          break;
        }
      }
    }
  }
  return match;
}

}  // namespace

void PictureShown(const Args& args) {
  const std::string made = WindowsPath(args.formExe);
  FormUnderTest form(made, args.folder, "Photo patch.exe", PayloadOf(IpsBuilder()));
  // The text pakwright wrote beside the program, in the program's working
  // folder.
  const std::string text = made.substr(0, made.rfind('.')) + ".txt";
  Check(FileExists(text), "no " + text + " beside the patch program");
  WriteBytes(JoinPath(args.folder, "Photo patch.txt"), ReadBytes(text));

  form.Start(args.folder);
  form.WaitForOpacity(255);
  Sleep(300);
  CheckEqual(form.ControlText(kMemo1Id), ReadBytes(text), "Memo1 shows the text pakwright wrote");

  const std::string rows = PictureRows(form.Path());
  const Screen screen = Capture(form.ControlScreenRect(kPictureBoxId));
  Match best;
  for (int top = 0; top <= kMostBorder; ++top) {
    for (int left = 0; left <= kMostBorder; ++left) {
      const Match match = Compare(screen, rows, left, top);
      if (best.wrong < 0 || match.wrong < best.wrong) best = match;
    }
  }
  Check(best.width >= kWidth - 2 && best.height >= kHeight - 4 && best.wrong >= 0,
        "the picture box shows only " + std::to_string(best.width) + " x " + std::to_string(best.height));
  Check(best.wrong == 0, std::to_string(best.wrong) + " pixels of the " + std::to_string(best.width) + " x " +
                             std::to_string(best.height) + " shown at " + std::to_string(best.left) + ", " +
                             std::to_string(best.top) + " differ from the picture");
  Trace("the picture shows pixel for pixel: " + std::to_string(best.width) + " x " + std::to_string(best.height) +
        " at " + std::to_string(best.left) + ", " + std::to_string(best.top));
  HoldForScreenshotAndClose(form, args.folder);
}
