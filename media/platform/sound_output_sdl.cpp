// The SDL2 backend of the sound device: SDL's audio thread pulls the mix through the
// callback, which takes the mixer's mutex and nothing else.
#include <SDL.h>
#include <unistd.h>

#include "media/platform/sound_mixer.h"

namespace plat {
namespace {

constexpr Uint16 kPeriodFrames = 512;

class SdlSoundOutput : public SoundOutput {
 public:
  ~SdlSoundOutput() override { Stop(); }

  bool Start(SoundMixer& mixer, uint32_t rate, std::string& error) override {
    process_ = getpid();
    if (!subsystem_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
      }
      subsystem_ = true;
    }
    mixer_ = &mixer;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kPeriodFrames;
    want.callback = &SdlSoundOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts the mix for whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error = SDL_GetError();
      Stop();
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Stop() override {
    // A forked child has no audio thread of SDL's to wait for: it forgets the device.
    if (process_ != getpid()) {
      device_ = 0;
      subsystem_ = false;
    }
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);  // waits for a callback still running
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
  }

  void Enumerate(SoundEnumerateCallback callback, void* context) override {
    if (!subsystem_) return;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr) driver = "";
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      if (!callback(name != nullptr ? name : "", driver, context)) return;
    }
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlSoundOutput*>(self);
    std::lock_guard<std::mutex> guard(out->mixer_->mutex);
    out->mixer_->Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
  }

  SoundMixer* mixer_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  pid_t process_ = 0;
};

}  // namespace

std::unique_ptr<SoundOutput> MakeSdlSoundOutput() { return std::make_unique<SdlSoundOutput>(); }

}  // namespace plat
