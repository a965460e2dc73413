#pragma once
// What passes between the maker's page and pakwright's core in its worker,
// each named once here: the inputs the page hands in, and the reports that
// come back while make works. The page takes the names from the worker
// (MakerVocabulary) and refuses to start when its own lists differ.

#include <cstddef>
#include <cstdint>

#include "program/make_patch_program.h"

// The files of a make, each held until the page replaces or drops it.
enum class MakerInput : std::uint32_t {
  Program,   // form.exe, which the page carries
  Page,      // form.html, which the page carries
  Original,  // the file as the users have it ...
  Modified,  // ... and as it must become
  Ips,       // or a patch made elsewhere, with the original it is for if given
  Picture,
  Music,
  Text,
  Count  // not an input: how many there are
};

struct MakerInputRow {
  MakerInput input;
  const char* name;
};

inline constexpr MakerInputRow kMakerInputs[] = {
    {MakerInput::Program, "Program"}, {MakerInput::Page, "Page"},       {MakerInput::Original, "Original"},
    {MakerInput::Modified, "Modified"}, {MakerInput::Ips, "Ips"},       {MakerInput::Picture, "Picture"},
    {MakerInput::Music, "Music"},       {MakerInput::Text, "Text"},
};

// From the core to the page while a make runs, each the moment it happens.
// Each carries a text, bytes and a number; the rows say which it uses.
enum class MakerReport : std::uint32_t {
  StepBegins,  // number: the MakeStep
  Warning,     // text: pakwright's warning
  Refusal,     // text: pakwright's refusal; nothing is made
  Output,      // text: the file's name; bytes: the file; number: its OutputKind
  Made,        // text: the summary, a line per output; number: the patch's records
  Missing,     // text: what a preview goes without that the folder to ship needs
  Identity,    // text: the file the program is for and the file it makes of it, as inspect says it
  Count        // not a report: how many there are
};

struct MakerReportRow {
  MakerReport report;
  const char* name;
};

inline constexpr MakerReportRow kMakerReports[] = {
    {MakerReport::StepBegins, "StepBegins"}, {MakerReport::Warning, "Warning"}, {MakerReport::Refusal, "Refusal"},
    {MakerReport::Output, "Output"},         {MakerReport::Made, "Made"},       {MakerReport::Missing, "Missing"},
    {MakerReport::Identity, "Identity"},
};

// The steps of MakePatchProgram and the kinds of its outputs, by number.
struct MakeStepRow {
  MakeStep step;
  const char* name;
};

inline constexpr MakeStepRow kMakeSteps[] = {
    {MakeStep::Diff, "Diff"},   {MakeStep::Picture, "Picture"}, {MakeStep::Music, "Music"},
    {MakeStep::Text, "Text"},   {MakeStep::Stamp, "Stamp"},     {MakeStep::Page, "Page"},
};

struct OutputKindRow {
  OutputKind kind;
  const char* name;
};

inline constexpr OutputKindRow kOutputKinds[] = {
    {OutputKind::Music, "Music"}, {OutputKind::Text, "Text"}, {OutputKind::Program, "Program"},
    {OutputKind::Page, "Page"},
};

// How a make is asked for: bits of its options.
enum MakerOption : std::uint32_t {
  kMakerPictureFit = 1,  // --picture-fit
  kMakerKeepTail = 2,    // --keep-tail
  kMakerWithPage = 4,    // --html: the page beside the program (the preview goes without)
  kMakerDisjoint = 8,    // --layout disjoint
};

struct MakerOptionRow {
  MakerOption option;
  const char* name;
};

inline constexpr MakerOptionRow kMakerOptions[] = {
    {kMakerPictureFit, "PictureFit"}, {kMakerKeepTail, "KeepTail"}, {kMakerWithPage, "WithPage"},
    {kMakerDisjoint, "Disjoint"}};

// Row i is the row of the value i, and every value has its row.
template <typename Row, typename Value, std::size_t Rows>
constexpr bool MakerRowsInOrder(const Row (&rows)[Rows], Value Row::*value, std::size_t count) {
  if (Rows != count) return false;
  for (std::size_t i = 0; i < Rows; ++i) {
    if (static_cast<std::size_t>(rows[i].*value) != i) return false;
  }
  return true;
}
static_assert(MakerRowsInOrder(kMakerInputs, &MakerInputRow::input, static_cast<std::size_t>(MakerInput::Count)));
static_assert(MakerRowsInOrder(kMakerReports, &MakerReportRow::report, static_cast<std::size_t>(MakerReport::Count)));
static_assert(MakerRowsInOrder(kMakeSteps, &MakeStepRow::step, static_cast<std::size_t>(MakeStep::Page) + 1));
static_assert(MakerRowsInOrder(kOutputKinds, &OutputKindRow::kind, static_cast<std::size_t>(OutputKind::Page) + 1));
