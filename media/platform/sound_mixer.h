// Inside the sound device layer: the buffers' records, the mixer that renders them, and
// the backends that pull the mix (sound_device.h describes the rules they follow).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/platform/sound_device.h"

namespace plat {

// The bytes of a buffer and of its duplicates. Held as 16-bit words so that the mixer
// reads 16-bit samples as what they are; callers write them through byte pointers.
struct SoundBlock {
  std::unique_ptr<int16_t[]> words;
  uint32_t bytes = 0;
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words.get()); }
};

struct SoundBuffer {
  SoundDevice* device = nullptr;
  uint32_t flags = 0;
  bool primary = false;
  SoundPcmFormat format;
  std::shared_ptr<SoundBlock> block;
  uint8_t* bytes = nullptr;  // the block's first byte
  uint32_t size = 0;         // bytes
  uint32_t frames = 0;       // whole frames in the block (at least 1)

  // Mixer state, read and written under the device's mutex.
  bool playing = false;
  bool looping = false;
  uint32_t index = 0;      // source frame to play next
  uint32_t phase = 0;      // fractional accumulator, 0 .. output rate - 1
  int32_t volume = 0;      // 1/100 dB
  int32_t pan = 0;         // 1/100 dB taken off the other side
  uint32_t frequency = 0;  // source frames per second
  int32_t gainLeft = 65536;  // 16.16 gains of each side, from volume and pan
  int32_t gainRight = 65536;
};

// The linear 16.16 gain of an attenuation in 1/100 dB: 10^(mB / 2000); 0 dB is exactly
// 65536, and -10000 or less is silence.
int32_t SoundGainOf(int32_t millibels);
// Sets the buffer's side gains from its volume and pan: a pan lowers the other side by
// its magnitude.
void UpdateSoundGains(SoundBuffer& buffer);

class SoundMixer {
 public:
  std::mutex mutex;
  uint32_t rate = 44100;                // output frames per second
  std::vector<SoundBuffer*> buffers;    // every secondary buffer of the device

  // Renders signed 16-bit stereo frames and moves the playing buffers on; the caller
  // holds the mutex.
  void Render(int16_t* stereo, size_t frames);

 private:
  std::vector<int32_t> sums_;
};

// A backend that pulls the mix: started at an output rate, stopped before the rate
// changes and before the device goes.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // False, with the reason, when the output cannot run.
  virtual bool Start(SoundMixer& mixer, uint32_t rate, std::string& error) = 0;
  virtual void Stop() = 0;
  virtual void Enumerate(SoundEnumerateCallback callback, void* context) {}
};

std::unique_ptr<SoundOutput> MakeSdlSoundOutput();
std::unique_ptr<SoundOutput> MakeNullSoundOutput();

}  // namespace plat
