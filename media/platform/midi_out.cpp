/*
 * Keeps one mutex-guarded state shared by all the functions below: the selected backend, the fake
 * backend's command log, and the last play with whether it still plays. Under Null, play and stop
 * only return 0. Under Fake they append to the log, and FinishFakeMidiPiece ends the remembered
 * play by posting its notification. Switching backends empties the log and ends any play.
 */
#include "media/platform/midi_out.h"

#include <mutex>

namespace plat {
namespace {

struct MidiOutState {
  std::mutex mutex;
  MidiOutBackend backend = MidiOutBackend::Null;
  std::vector<MidiCommand> commands;
  bool playing = false;
  MidiCommand lastPlay{};
};

// A function-local static, built on first use and shared by every caller.
MidiOutState& State() {
  static MidiOutState state;
  return state;
}

}  // namespace

void SelectMidiOutBackend(MidiOutBackend backend) {
  MidiOutState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.backend = backend;
  s.commands.clear();
  s.playing = false;
}

uint32_t MidiPlayFromStart(MidiDeviceId device, HWND window) {
  MidiOutState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.backend == MidiOutBackend::Fake) {
    s.lastPlay = MidiCommand{MCI_PLAY, MCI_NOTIFY | MCI_FROM, 0, device, window};
    s.commands.push_back(s.lastPlay);
    s.playing = true;
  }
  return 0;
}

uint32_t MidiStop(MidiDeviceId device) {
  MidiOutState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (s.backend == MidiOutBackend::Fake) {
    s.commands.push_back(MidiCommand{MCI_STOP, 0, 0, device, nullptr});
    // Only a stop of the device that was last played ends the piece.
    if (s.lastPlay.device == device) s.playing = false;
  }
  return 0;
}

std::vector<MidiCommand> FakeMidiCommands() {
  MidiOutState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.commands;
}

void ClearFakeMidiCommands() {
  MidiOutState& s = State();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.commands.clear();
}

bool FinishFakeMidiPiece() {
  MidiCommand play;
  {
    MidiOutState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.backend != MidiOutBackend::Fake || !s.playing) return false;
    s.playing = false;
    play = s.lastPlay;
  }
  // The play is copied under the lock and posted after the lock is released; the result is whether
  // the post succeeded.
  return PostMessage(play.window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(play.device));
}

}  // namespace plat
