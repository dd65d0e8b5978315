// The game's music, sound effects and sound slots on the real library with the manual
// sound device. The volume, play and stop calls of the slots are seen on their way into
// the library (the program links them wrapped) and then made as asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/game_sound.h"
#include "game/shell/sound_slots.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/platform/clock.h"
#include "media/qzlib.h"
#include "media/sound/sound_system_state.h"
#include "media/sound/tests/fixtures/sound_fixtures.h"

namespace {

struct Call {
  char what;  // 'v' SetSoundVolume(a = volume, b = handle), 'p' PlaySoundHandle(b, a = type, c = top), 's' StopSound(b)
  int a, b, c;
  bool operator==(const Call&) const = default;
};

// Lets gtest print a mismatched call readably, for example v(10, 3, 0).
void PrintTo(const Call& c, std::ostream* out) { *out << c.what << "(" << c.a << ", " << c.b << ", " << c.c << ")"; }

// A function-local static, so the wrappers can record into it at any time; it is shared by every
// test and cleared in SetUp.
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

}  // namespace

extern "C" {
// With the linker's --wrap option, these __real_ symbols reach the library's own functions, while
// calls from the program land in the __wrap_ functions below.
int __real__Z14SetSoundVolumeii(int volume, int handle);
int __real__Z15PlaySoundHandleiii(int handle, int playType, int topPosition);
int __real__Z9StopSoundi(int handle);

// Each wrapper records the call, then forwards it unchanged, so the library still acts on it and
// the tests can check its results.
int __wrap__Z14SetSoundVolumeii(int volume, int handle) {
  Calls().push_back({'v', volume, handle, 0});
  return __real__Z14SetSoundVolumeii(volume, handle);
}
int __wrap__Z15PlaySoundHandleiii(int handle, int playType, int topPosition) {
  Calls().push_back({'p', playType, handle, topPosition});
  return __real__Z15PlaySoundHandleiii(handle, playType, topPosition);
}
int __wrap__Z9StopSoundi(int handle) {
  Calls().push_back({'s', 0, handle, 0});
  return __real__Z9StopSoundi(handle);
}
}

namespace {

using shelltest::TakeBoxes;

// These builders lay out their fields the same way the wrappers do; Play, for example, puts the
// type in a and the handle in b.
Call Volume(int volume, int handle) { return {'v', volume, handle, 0}; }
Call Play(int handle, int type, int top) { return {'p', type, handle, top}; }
Call Stop(int handle) { return {'s', 0, handle, 0}; }

const sndfix::Bytes& EffectFile() {
  // 2205 mono samples at 22050 Hz make a tenth of a second. The file is kept static, so it is
  // encoded once and shared by all 38 effect files.
  static const sndfix::Bytes file = sndfix::VorbisEncode(22050, 1, sndfix::Signal(2205, 1));
  return file;
}

// Half a second: longer than the loop positions of the two pieces written.
const sndfix::Bytes& MusicFile() {
  static const sndfix::Bytes file = sndfix::VorbisEncode(44100, 1, sndfix::Signal(22050, 1, 7));
  return file;
}

class GameSoundTest : public shelltest::ShellLibraryTest {
 protected:
  void SetUp() override {
    // The manual device is chosen before the base SetUp runs, and TearDown puts the system device
    // back only after the base has finished.
    SelectSoundDevice(kSoundDeviceManual);
    ShellLibraryTest::SetUp();
    // The test moves the streams on itself, in step with what it renders.
    g_soundThreadStop.store(kSoundThreadStopRequested);
    // Waits up to 400 × 5 ms = 2 s for the sound thread to confirm that it has stopped.
    for (int i = 0; i < 400 && g_soundThreadStop.load() != kSoundThreadStopped; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(g_soundThreadStop.load(), kSoundThreadStopped);
    std::filesystem::create_directories(dir_.File("sound/SE"));
    std::filesystem::create_directories(dir_.File("sound/BGM"));
    for (int n = 1; n <= 38; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "sound/SE/%02d.ogg", n);
      Write(name, EffectFile());
    }
    Write("sound/BGM/dungeon.ogg", MusicFile());
    Write("sound/BGM/cooking.ogg", MusicFile());
    // Clearing the flag makes every test's first LoadSoundEffects actually load.
    g_soundEffectsLoaded = 0;
    game_ = std::make_unique<Game>();
    // Drops any calls made while the game was being built, so each test sees only its own.
    Calls().clear();
  }

  void TearDown() override {
    game_.reset();
    ShellLibraryTest::TearDown();
    SelectSoundDevice(kSoundDeviceSystem);
  }

  void Write(const std::string& name, const sndfix::Bytes& bytes) {
    qztest::WriteWholeFile(dir_.File(name), std::string(bytes.begin(), bytes.end()));
  }

  // The slots after the sentinel, in list order.
  std::vector<SoundSlot*> Slots() const {
    std::vector<SoundSlot*> out;
    // The slots form a circular list headed by a sentinel, so the walk ends on returning to it.
    for (SoundSlot* s = game_->soundSlots->next; s != game_->soundSlots; s = s->next) out.push_back(s);
    return out;
  }

  static void Render(int frames) {
    // Two int16 samples per frame; the mix itself is thrown away, since only the streams' progress
    // matters.
    std::vector<int16_t> mix(static_cast<size_t>(frames) * 2);
    RenderManualSound(mix.data(), frames);
  }

  std::unique_ptr<Game> game_;
};

// Removing effect 17 leaves a gap: its slot is still made, with handle -1, and still gets a volume
// call, so the list keeps all 38 ids from 1001 upward and no message box appears until the effect
// is asked for.
TEST_F(GameSoundTest, EffectsLoadOnceUnderTheirDoubledSeparators) {
  std::filesystem::remove(dir_.File("sound/SE/17.ogg"));
  LoadSoundEffects(*game_);
  const std::vector<SoundSlot*> slots = Slots();
  ASSERT_EQ(slots.size(), 38u);
  std::vector<Call> volumes;
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i]->id, 1001 + static_cast<int>(i));
    EXPECT_EQ(slots[i]->kind, kSoundEffectSlot);
    EXPECT_EQ(slots[i]->removeWhenDone, 1);
    EXPECT_EQ(slots[i]->handle == -1, slots[i]->id == 1017) << slots[i]->id;
    volumes.push_back(Volume(10, slots[i]->handle));
  }
  EXPECT_EQ(Calls(), volumes);
  EXPECT_TRUE(TakeBoxes().empty());

  // A second load adds no slots, because the loaded flag set by the first load is still on.
  LoadSoundEffects(*game_);
  EXPECT_EQ(Slots().size(), 38u);

  // The missing one is reported when it is asked for, every time.
  game_->soundRequests[17] = 1;
  UpdateSoundSlots(*game_);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Message|error:Play"});
}

TEST_F(GameSoundTest, RequestsPlayTheirEffectOnceHighestFirst) {
  LoadSoundEffects(*game_);
  const std::vector<SoundSlot*> slots = Slots();
  Calls().clear();
  // Requests 0 and 39 fall outside the 38 effects and play nothing, and the doubled 34 plays once,
  // so three plays result, in the order 38, 34, 1.
  for (int n : {0, 39, 1, 34, 34, 38}) game_->soundRequests[n] = 1;
  UpdateSoundSlots(*game_);
  EXPECT_EQ(Calls(), (std::vector<Call>{Play(slots[37]->handle, 1, 1), Play(slots[33]->handle, 1, 1),
                                        Play(slots[0]->handle, 1, 1)}));
  for (uint8_t request : game_->soundRequests) EXPECT_EQ(request, 0);
  EXPECT_EQ(IsSoundPlaying(slots[33]->handle), 1);
  // Effects stay in the list whether they play or not.
  Render(22050);
  UpdateSoundSlots(*game_);
  EXPECT_EQ(IsSoundPlaying(slots[33]->handle), 0);
  EXPECT_EQ(Slots().size(), 38u);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GameSoundTest, FadeInTakesTwentyStepsAndReadsTheSettingAtEach) {
  game_->bgmVolume = 200;
  SetBgm(*game_, 3);
  SoundSlot* music = game_->musicSlot;
  const int h = music->handle;
  // Stopping the piece first lets the fade start it again from its first step.
  StopSound(h);
  Calls().clear();
  FadeInSound(music);  // the owner starts it; the frame's update carries it on
  for (int step = 2; step <= 20; ++step) {
    if (step == 11) game_->bgmVolume = 100;
    UpdateSoundSlots(*game_);
  }
  std::vector<Call> expected{Volume(10, h), Play(h, 3, 1)};
  // Each step k sets the volume to setting * k / 20, read afresh at every step: 200 * 2 / 20 = 20
  // for k = 2, then 100 * 11 / 20 = 55 once the setting drops at step 11; the twentieth step makes
  // no volume call.
  for (int k = 2; k <= 10; ++k) expected.push_back(Volume(200 * k / 20, h));
  for (int k = 11; k <= 19; ++k) expected.push_back(Volume(100 * k / 20, h));
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(music->fadeCounter, 0);
  EXPECT_EQ(IsSoundPlaying(h), 1);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GameSoundTest, FadeOutTakesTwentyStepsThenStopsAndResumesWhereItStopped) {
  game_->bgmVolume = 20;
  SetBgm(*game_, 3);
  SoundSlot* music = game_->musicSlot;
  const int h = music->handle;
  Render(4410);
  const int stoppedAt = GetSoundPlayPositionMs(h);
  // At 44100 Hz, 4410 rendered frames are 100 ms of the piece.
  EXPECT_EQ(stoppedAt, 100);
  Calls().clear();
  FadeOutSound(music);
  for (int step = 2; step <= 20; ++step) UpdateSoundSlots(*game_);
  std::vector<Call> expected;
  // With a setting of 20, step k of the fade-out gives 20 * k / 20 = k, so the volumes run 19 down
  // to 1.
  for (int k = 19; k >= 1; --k) expected.push_back(Volume(k, h));
  // The last step stops it; the same frame's update sees the end, stops it again, marks
  // it for resuming and puts the volume back.
  expected.insert(expected.end(), {Stop(h), Stop(h), Volume(20, h)});
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(music->fadeCounter, 0);
  EXPECT_EQ(music->resume, 1);
  EXPECT_EQ(IsSoundPlaying(h), 0);

  // Stopped by a fade, it stays; the next play goes on from where it stopped.
  UpdateSoundSlots(*game_);
  EXPECT_EQ(game_->musicSlot, music);
  Calls().clear();
  PlaySoundSlot(music);
  // A top argument of 0 continues from the stored position instead of restarting from the top.
  EXPECT_EQ(Calls(), std::vector<Call>{Play(h, 3, 0)});
  EXPECT_EQ(music->resume, 0);
  Render(2205);
  // 2205 more frames at 44100 Hz add 50 ms to the position.
  EXPECT_EQ(GetSoundPlayPositionMs(h), stoppedAt + 50);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GameSoundTest, FadesOfASlotWithoutASoundReportEachVolumeStep) {
  SoundSlot slot;
  slot.owner = game_.get();
  slot.kind = kMusicSlot;
  // A slot with no handle reports each failed volume step as a box: 19 boxes for 20 calls. The
  // counter is left at 1 and the slot is marked for resuming.
  for (int i = 0; i < 20; ++i) FadeOutSound(&slot);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>(19, "Message|error:SetVolume"));
  EXPECT_EQ(slot.fadeCounter, 1);
  EXPECT_EQ(slot.resume, 1);

  slot.fadeCounter = 0;
  // Fading in the same slot reports the failed play after the first volume step, then one box per
  // further volume step, and none of these calls reach the library.
  for (int i = 0; i < 20; ++i) FadeInSound(&slot);
  std::vector<std::string> expected{"Message|error:SetVolume", "Message|error:Play"};
  expected.insert(expected.end(), 18, "Message|error:SetVolume");
  EXPECT_EQ(TakeBoxes(), expected);
  EXPECT_EQ(slot.fadeCounter, 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GameSoundTest, MusicIsReplacedAndSilenced) {
  // Silence makes no slot and no library call.
  SetBgm(*game_, kSilence);
  EXPECT_EQ(game_->musicSlot, nullptr);
  EXPECT_TRUE(Slots().empty());
  EXPECT_TRUE(Calls().empty());

  SetBgm(*game_, 3);
  SoundSlot* first = game_->musicSlot;
  ASSERT_NE(first, nullptr);
  const int h = first->handle;
  EXPECT_EQ(first->kind, kMusicSlot);
  EXPECT_EQ(first->id, 3);
  EXPECT_EQ(Calls(), (std::vector<Call>{Volume(10, h), Play(h, 3, 1)}));
  EXPECT_EQ(IsSoundPlaying(h), 1);
  // A load mode of 2 is checked after a music load.
  EXPECT_EQ(GetSoundLoadMode(), 2);  // music streams

  SetBgm(*game_, 14);
  EXPECT_EQ(IsSoundPlaying(h), -1);  // deleted with its slot
  EXPECT_EQ(Slots(), std::vector<SoundSlot*>{game_->musicSlot});
  EXPECT_EQ(game_->musicSlot->id, 14);

  // Maps outside 1..22 keep the music; map 2 plays 3; map 22 is silent.
  const SoundSlot* kept = game_->musicSlot;
  SelectMapBgm(*game_, 0);
  SelectMapBgm(*game_, 23);
  EXPECT_EQ(game_->musicSlot, kept);
  SelectMapBgm(*game_, 2);
  EXPECT_EQ(game_->musicSlot->id, 3);
  SelectMapBgm(*game_, 22);
  EXPECT_EQ(game_->musicSlot, nullptr);
  EXPECT_TRUE(Slots().empty());
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GameSoundTest, AMusicFileThatDoesNotLoadEndsTheGame) {
  // The scene is set to 2 first so that its change to -2 shows the failed load ending the game.
  game_->scene = 2;
  SetBgm(*game_, 5);
  EXPECT_EQ(game_->scene, -2);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|error:SetBgm\n5", "Message|sound\\BGM\\rinkai.ogg",
                                                   "Message|error:SetLoopPos\n529973", "Message|error:Play"}));
  // Of the four messages, only the play error is written to the log file.
  EXPECT_EQ(LogFile(), "error:Play\r\n");
  // Not playing, it goes at the next frame, and the game forgets it with it.
  UpdateSoundSlots(*game_);
  EXPECT_EQ(game_->musicSlot, nullptr);
  EXPECT_TRUE(Slots().empty());
  SetBgm(*game_, 3);
  EXPECT_NE(game_->musicSlot->handle, -1);
}

TEST_F(GameSoundTest, MusicStoppedWithoutAFadeIsDropped) {
  LoadSoundEffects(*game_);
  SetBgm(*game_, 3);
  const int h = game_->musicSlot->handle;
  UpdateSoundSlots(*game_);
  EXPECT_NE(game_->musicSlot, nullptr);
  // Stopping the piece outside a fade makes the next update delete the music slot, while the 38
  // effects stay.
  StopSound(h);
  UpdateSoundSlots(*game_);
  EXPECT_EQ(game_->musicSlot, nullptr);
  EXPECT_EQ(IsSoundPlaying(h), -1);
  EXPECT_EQ(Slots().size(), 38u);
}

TEST_F(GameSoundTest, TheGameTakesItsSoundsAndItsTimerWithIt) {
  LoadSoundEffects(*game_);
  SetBgm(*game_, 3);
  const int effect = Slots().front()->handle;
  const int music = game_->musicSlot->handle;
  // The play-clock timer is set on the window, so the check below shows that it goes away with the
  // game.
  plat::SetTimer(Window(), kPlayClockTimerId, 10, nullptr);
  game_.reset();
  EXPECT_EQ(IsSoundPlaying(effect), -1);
  EXPECT_EQ(IsSoundPlaying(music), -1);
  // 50,000,000 ns is 50 ms on the manual clock, far past the timer's period of 10, yet the play
  // clock stays at 0.
  plat::AdvanceManualClock(50'000'000);
  Pass();
  EXPECT_EQ(g_playClock, 0);
}

TEST_F(GameSoundTest, AGameDestroyedAfterTheLibraryTouchesNothingOfIt) {
  g_soundEffectsLoaded = 0;
  LoadSoundEffects(*game_);
  SetBgm(*game_, 3);
  // The library is ended first, so destroying the game afterwards must make none of the recorded
  // volume, play or stop calls.
  EndMediaLibrary();
  Calls().clear();
  game_.reset();
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
