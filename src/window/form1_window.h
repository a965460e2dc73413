#pragma once
// What Form1's own handlers (start-up, fades, close, about) need of the
// window, and nothing more. The Win32 window implements it over its
// controls; the unit tests use a fake.

#include <cstdint>
#include <string>

class Form1Window {
 public:
  virtual ~Form1Window() = default;

  virtual void SetMemo1Text(const std::string& text) = 0;
  // Adds text at the end of what Memo1 holds.
  virtual void AppendMemo1Text(const std::string& text) = 0;
  virtual void SetLabel1Text(const std::string& text) = 0;
  virtual void SetCaption(const std::string& text) = 0;

  // 0 fully transparent .. 255 fully opaque. The value is kept even where
  // the system cannot show it, so the fades run their course anyway.
  virtual std::uint8_t Opacity() = 0;
  virtual void SetOpacity(std::uint8_t opacity) = 0;

  // Starting a running timer or stopping a stopped one changes nothing.
  virtual void StartFadeInTimer() = 0;
  virtual void StopFadeInTimer() = 0;
  virtual void StartFadeOutTimer() = 0;
  virtual void StopFadeOutTimer() = 0;

  // Queues a close request to Form1; it reaches Form1Close later, from the
  // message loop.
  virtual void PostCloseRequest() = 0;

  // A message box owned by Form1, titled with its caption, one OK button,
  // no icon; returns when the user closed it.
  virtual void ShowNote(const std::string& text) = 0;
};
