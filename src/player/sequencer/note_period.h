#pragma once
// Turning a note into a period, under the song's frequency table.

#include <cstdint>

struct XmSample;
struct XmSong;

// Linear periods fall by this much per semitone.
inline constexpr int32_t kLinearUnitsPerSemitone = 64;

// The period of a real note (note plus relative note, counted from 0) with
// the sample's FineTune: the linear table when bit 0 of the song's Flags is
// set, else Amiga periods.
int32_t PeriodOfNote(const XmSong& song, int32_t realNote, const XmSample& sample);

// Amiga period of a real note under the sample's FineTune; the arpeggio
// takes its steps from it too.
int32_t AmigaPeriod(int32_t realNote, const XmSample& sample);
