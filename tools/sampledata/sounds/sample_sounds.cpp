#include "tools/sampledata/sounds/sample_sounds.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/sampledata/sounds/effects.h"
#include "tools/sampledata/sounds/music.h"
#include "tools/sampledata/sounds/vorbis_writer.h"

namespace sampledata::sounds {

namespace {

// One serial number for every stream: the files' bytes depend on nothing but their sound.
constexpr int kStreamSerial = 0x436F7276;
// Music is streamed and long, so it is kept small; the effects are short and loaded whole,
// and a little more quality keeps their attacks clean.
constexpr float kMusicQuality = 0.2f;
constexpr float kEffectQuality = 0.3f;

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out || bytes.empty()) {
    std::fprintf(stderr, "sample sounds: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> MakeMusicFile(int index) {
  return EncodeVorbis(RenderPiece(ComposeMusic(index)), kMusicQuality, kStreamSerial);
}

std::vector<uint8_t> MakeEffectFile(int number) {
  return EncodeVorbis(RenderEffect(number), kEffectQuality, kStreamSerial);
}

bool WriteSampleSounds(const std::string& gameRoot) {
  namespace fs = std::filesystem;
  const fs::path music = fs::path(gameRoot) / "sound" / "BGM";
  const fs::path effects = fs::path(gameRoot) / "sound" / "SE";
  std::error_code error;
  fs::create_directories(music, error);
  fs::create_directories(effects, error);
  if (!fs::is_directory(music) || !fs::is_directory(effects)) {
    std::fprintf(stderr, "sample sounds: cannot make the folders under %s\n", gameRoot.c_str());
    return false;
  }

  // Every file is a job of its own, and its bytes depend on nothing the other jobs do.
  // The music goes first, so the longest piece (the second) starts at once and the short
  // effects fill in at the end.
  const int jobs = kMusicFileCount + kEffectCount;
  std::atomic<int> next{0};
  std::atomic<bool> ok{true};
  auto work = [&] {
    for (int job = next++; job < jobs; job = next++) {
      bool written;
      if (job < kMusicFileCount) {
        written = WriteFile(music / MusicFileAt(job).name, MakeMusicFile(job));
      } else {
        const int number = job - kMusicFileCount + 1;
        char name[16];
        std::snprintf(name, sizeof name, "%02d.ogg", number);
        written = WriteFile(effects / name, MakeEffectFile(number));
      }
      if (!written) ok = false;
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return ok;
}

}  // namespace sampledata::sounds
