// MIDI output standing in for the multimedia library's MIDI sequencer device: a piece
// opened on a device is played from its start with an end notification to a window, or
// stopped. The notification is the message MM_MCINOTIFY (window.h) with
// MCI_NOTIFY_SUCCESSFUL and the device id, posted to the window's thread.
//
// Backends (SelectMidiOutBackend):
// - Null: takes every command and plays nothing; a piece never ends, so nothing is
//   posted. The system has no way to load MIDI music, so this is the product's.
// - Fake: records every command; FinishFakeMidiPiece ends the piece that plays, posting
//   the notification as a real device would.
#pragma once

#include <cstdint>
#include <vector>

#include "media/platform/window.h"

namespace plat {

using MidiDeviceId = uint32_t;

// The command numbers and flags of the device's commands.
constexpr uint32_t MCI_STOP = 0x0804;
constexpr uint32_t MCI_PLAY = 0x0806;
constexpr uint32_t MCI_NOTIFY = 0x00000001;
constexpr uint32_t MCI_FROM = 0x00000004;
// wParam of the notification when a piece has played to its end.
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;

enum class MidiOutBackend { Null, Fake };
void SelectMidiOutBackend(MidiOutBackend backend);

// Plays the device's piece from position 0, notifying `window` at its end; 0, or a
// nonzero error.
uint32_t MidiPlayFromStart(MidiDeviceId device, HWND window);
// Stops the device's piece; 0, or a nonzero error.
uint32_t MidiStop(MidiDeviceId device);

// --- the fake device ---
struct MidiCommand {
  uint32_t command;  // MCI_PLAY or MCI_STOP
  uint32_t flags;    // MCI_NOTIFY | MCI_FROM for a play from the start
  uint32_t from;     // the start position of a play
  MidiDeviceId device;
  HWND window;       // the window a play notifies
};
std::vector<MidiCommand> FakeMidiCommands();
void ClearFakeMidiCommands();
// The piece of the last play that was not stopped ends: the notification is posted to
// that play's window. False when no piece plays.
bool FinishFakeMidiPiece();

}  // namespace plat
