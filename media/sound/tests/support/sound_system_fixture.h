// A fixture for tests of the sound system on the manual sound device: the log captured,
// and sound handle records placed in the table by hand (the handle operations make them
// in the running library), removed again before the sound system ends.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/platform/sound_device.h"
#include "media/platform/text.h"
#include "media/platform/thread.h"
#include "media/sound/sound_device_choice.h"
#include "media/sound/sound_handle.h"
#include "media/sound/sound_system.h"
#include "media/sound/sound_system_buffers.h"
#include "media/sound/sound_system_state.h"
#include "testing/log_capture.h"

namespace qztest {

inline WaveFormatRecord PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
  WaveFormatRecord f;
  f.formatTag = kWaveFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  f.bitsPerSample = bits;
  return f;
}

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { SelectSoundDevice(kSoundDeviceManual); }

  void TearDown() override {
    {
      plat::CriticalSectionGuard hold(g_soundLock);  // the sound thread walks the list
      for (int handle : handles_) DropRecord(handle);
      handles_.clear();
    }
    EndSoundSystem();
    plat::FailSoundCallsForTest(0);
    plat::RefuseSoundBufferFlagsForTest(0);
    plat::FailSoundDuplicatesAfterForTest(-1);
    plat::OverrideSoundCapsForTest(nullptr);
    plat::FailThreadStartsForTest(0);
    SelectSoundDevice(kSoundDeviceSystem);
    g_libEndRequest = 0;
  }

  // A zeroed record in the slot, as the handle table holds one.
  int AddRecord(int slot, int check, const WaveFormatRecord& format) {
    auto* r = static_cast<SoundHandleRecord*>(QZ_ALLOC_ZEROED(sizeof(SoundHandleRecord)));
    r->checkNumber = check;
    r->format = format;
    g_soundHandles.slots[slot] = r;
    const int handle = MakeSoundHandle(check, slot);
    handles_.push_back(handle);
    return handle;
  }

  static void DropRecord(int handle) {
    SoundHandleRecord* r = LookupSoundHandle(handle);
    if (r == nullptr) return;
    for (SoundBufferEntry& e : r->buffers) ReleaseSoundBuffer(&e);
    if (r->stream.node.prev != nullptr) ListRemove(&r->stream.node);
    g_soundHandles.slots[handle & 0xFFFF] = nullptr;
    QZ_FREE(r);
  }

  // Writes 16-bit samples at the start of the entry's buffer.
  static void Write(SoundBufferEntry* entry, std::initializer_list<int16_t> samples) {
    LockedSoundRegions regions;
    ASSERT_EQ(LockSoundBuffer(entry, 0, static_cast<uint32_t>(2 * samples.size()), &regions), 0);
    std::memcpy(regions.write[0], samples.begin(), 2 * samples.size());
    ASSERT_EQ(UnlockSoundBuffer(entry, &regions), 0);
  }

  static std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    EXPECT_EQ(RenderManualSound(out.data(), frames), frames);
    return out;
  }

  // The log with its line ends as the texts write them ("\n", not the file's CR LF).
  std::string Log() {
    std::string text = log_.Contents();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    }
    return out;
  }

  // Each text must appear in the log, in this order.
  void ExpectInOrder(std::initializer_list<const char*> texts) {
    const std::string contents = Log();
    size_t at = 0;
    for (const char* text : texts) {
      const size_t found = contents.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << plat::Cp932ToUtf8Lossy(text);
      at = found + std::strlen(text);
    }
  }

  // The text is in the log (from byte `from` on).
  bool Logged(const char* text, size_t from = 0) { return Log().find(text, from) != std::string::npos; }
  size_t LogSize() { return Log().size(); }

  ScopedLogCapture log_;
  std::vector<int> handles_;
};

}  // namespace qztest
