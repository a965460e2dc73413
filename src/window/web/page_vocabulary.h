#pragma once
// What passes between the program in the page's worker and the page, each
// named once here: the page's events, which the program handles one at a
// time as its message loop would, and the window operations the program
// asks of the page while it handles them. The web build writes both lists
// into the page's script by name and number (web/page_facts.cpp), and the
// page refuses to start when its handlers do not match them.

#include <cstddef>
#include <cstdint>

#include "window/form1_controls.h"

// From the page to the program. Each comes with a number, and may come
// with a file the user chose: its name and bytes.
enum class PageEvent : std::uint32_t {
  ProgramChosen,
  SideFileChosen,
  SelectFileButtonClick,
  PatchButtonClick,
  AboutButtonClick,
  QuestionAnswered,
  SideFilesCleared,
  Count  // not an event: how many there are
};

struct PageEventRow {
  PageEvent event;
  const char* name;
  // The push button whose click it is, 0 for none: the page wires its click
  // to the event. A click that reaches its turn after the button has been
  // disabled goes nowhere, as the program's window ignores it.
  int button;
  // It brings a file, or none when the user cancelled the choice; a
  // button's event asks for it with the page's file dialog.
  bool withFile;
  // Before a patch program is there the page answers it with its own
  // guidance, and the program ignores it.
  bool needsProgram;
};

inline constexpr PageEventRow kPageEvents[] = {
    // The patch program, or a plain IPS patch; the program starts afresh.
    {PageEvent::ProgramChosen, "ProgramChosen", 0, true, false},
    // Its music (.xm) or information text (.txt); the program starts afresh.
    {PageEvent::SideFileChosen, "SideFileChosen", 0, true, false},
    {PageEvent::SelectFileButtonClick, "SelectFileButtonClick", kSelectFileButtonId, true, true},
    {PageEvent::PatchButtonClick, "PatchButtonClick", kPatchButtonId, false, true},
    {PageEvent::AboutButtonClick, "AboutButtonClick", kAboutButtonId, false, false},
    // The answer to the question the program asked last (AskQuestion): its
    // number is 1 for Yes, 0 for No.
    {PageEvent::QuestionAnswered, "QuestionAnswered", 0, false, true},
    // The side files given so far are forgotten, as if the program's folder
    // had none; the program starts afresh. The maker's preview changes them.
    {PageEvent::SideFilesCleared, "SideFilesCleared", 0, false, false},
};

// From the program to the page, while it handles an event, each the moment
// it happens and in order. Each carries a text, bytes and a number; the
// rows say which it uses.
enum class WindowOperation : std::uint32_t {
  SetMemo1Text,
  AppendMemo1Text,
  SetCaption,
  SetLabel1Text,
  SetLabel1FontColour,
  SetPatchButtonEnabled,
  ShowRecordCount,
  ShowNote,
  AskQuestion,
  ShowLastChanceReport,
  ShowPicture,
  PlayMusic,
  RefuseMusic,
  RefuseProgram,
  ShowProgress,
  OfferPatchedCopy,
  Count  // not an operation: how many there are
};

struct WindowOperationRow {
  WindowOperation operation;
  const char* name;
};

inline constexpr WindowOperationRow kWindowOperations[] = {
    {WindowOperation::SetMemo1Text, "SetMemo1Text"},                  // text
    {WindowOperation::AppendMemo1Text, "AppendMemo1Text"},            // text
    {WindowOperation::SetCaption, "SetCaption"},                      // text
    {WindowOperation::SetLabel1Text, "SetLabel1Text"},                // text
    {WindowOperation::SetLabel1FontColour, "SetLabel1FontColour"},    // number: 0xRRGGBB
    {WindowOperation::SetPatchButtonEnabled, "SetPatchButtonEnabled"},  // number: 1 enabled, 0 disabled
    // number: the records "Select file" found to write.
    {WindowOperation::ShowRecordCount, "ShowRecordCount"},
    // text; the page queues the notes, so the handler goes on at once.
    {WindowOperation::ShowNote, "ShowNote"},
    // text: the note with Yes and No, No the default, queued as the notes
    // are; the handler ends there, and the answer comes back as the event
    // QuestionAnswered.
    {WindowOperation::AskQuestion, "AskQuestion"},
    {WindowOperation::ShowLastChanceReport, "ShowLastChanceReport"},  // text
    // bytes: the picture's pixels as the program's resource holds them;
    // none for a program without a picture.
    {WindowOperation::ShowPicture, "ShowPicture"},
    {WindowOperation::PlayMusic, "PlayMusic"},  // bytes: the module
    // text: why the player would not play the module, naming it; the page
    // says so beside its music button.
    {WindowOperation::RefuseMusic, "RefuseMusic"},
    // text: why the chosen file cannot run as a patch program, naming it;
    // the page is then as before any program was chosen.
    {WindowOperation::RefuseProgram, "RefuseProgram"},
    // number: the fraction of its work the running handler has done.
    {WindowOperation::ShowProgress, "ShowProgress"},
    // text: the target's name; bytes: the patched file.
    {WindowOperation::OfferPatchedCopy, "OfferPatchedCopy"},
};

// Row i is the row of the value i, and every value has its row.
template <typename Row, typename Value, std::size_t Rows>
constexpr bool RowsInOrder(const Row (&rows)[Rows], Value Row::*value, Value count) {
  if (Rows != static_cast<std::size_t>(count)) return false;
  for (std::size_t i = 0; i < Rows; ++i) {
    if (static_cast<std::size_t>(rows[i].*value) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(kPageEvents, &PageEventRow::event, PageEvent::Count));
static_assert(RowsInOrder(kWindowOperations, &WindowOperationRow::operation, WindowOperation::Count));
