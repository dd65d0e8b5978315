// The sources of a stream sound: added from a stream, a file or a memory image, kept as
// the keep mode says, closed again when the stream goes; and a plain sound turned into a
// stream over its own PCM.
#include <cstring>

#include "media/core/file_access.h"
#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/sound/sound_log.h"
#include "media/sound/sound_system_state.h"
#include "media/sound/stream_sound.h"

namespace {

// Wraps a memory stream record as a StreamDescriptor that carries the record's address as its
// data. CloseSource casts `stream.data` back to a MemoryStreamRecord, so that field must hold this
// pointer.
StreamDescriptor MemoryDescriptor(MemoryStreamRecord* record) {
  return StreamDescriptor{*GetMemoryStreamFunctions(), reinterpret_cast<uintptr_t>(record)};
}

// Closes what a source holds: its decoder, its memory stream and image, or the caller's
// stream where the source owns it.
void CloseSource(StreamSoundState& s, int index) {
  StreamSoundSource& source = s.sources[index];
  // The decoder is closed only when its `open` flag is 1, so a source that failed in
  // SelectSoundDecoder is skipped here.
  if (source.decoder.open == 1) CloseSoundDecoder(&source.decoder);
  // Keep modes 0 and 2 own a memory stream and the block under it. Keep mode 3 holds the caller's
  // stream, which is closed only when `closesStream` is set; AddFileStreamSource is the only code
  // that sets it.
  if (source.keepMode != kSoundLoadStreamFromFile) {
    if (source.stream.data != 0) CloseMemoryStream(reinterpret_cast<MemoryStreamRecord*>(source.stream.data));
    if (source.data != nullptr) QZ_FREE(source.data);
  } else if (s.closesStream[index] != 0 && source.stream.functions.close != nullptr) {
    source.stream.functions.close(source.stream.data);
  }
  // Zeroing the whole source leaves `open`, `stream.data` and `data` at 0, so a second close of
  // the same slot does nothing.
  std::memset(static_cast<void*>(&source), 0, sizeof source);
  s.closesStream[index] = 0;
}

// The whole sound of `stream` decoded into a WAV image; 0, or -1 with a log line.
int DecodeToWavImage(const StreamDescriptor* stream, void** image, int64_t* imageSize) {
  void* file = nullptr;
  int64_t fileSize = 0;
  if (ReadWholeStreamToMemory(stream, &file, &fileSize) != 0) {
    WriteLog("音声データの読み込みに失敗しました");
    return -1;
  }
  // The memory stream reads `file`, so it is closed before `file` is freed, on both the success
  // and the failure path.
  MemoryStreamRecord* memory = CreateMemoryStream(file, size_t(fileSize));
  SoundDecoderState decoder{};
  WaveFormatRecord format;
  void* pcm = nullptr;
  int64_t pcmSize = 0;
  bool decoded = false;
  if (memory != nullptr) {
    const StreamDescriptor over = MemoryDescriptor(memory);
    if (SelectSoundDecoder(&over, &decoder) == 0) {
      decoded = DecodeSoundToMemory(&decoder, &format, &pcm, &pcmSize) == 0;
      CloseSoundDecoder(&decoder);
    }
    CloseMemoryStream(memory);
  }
  QZ_FREE(file);
  if (!decoded) {
    WriteLog("音声データの変換に失敗しました");
    return -1;
  }
  // The decoded PCM is wrapped with a header built from `format`. The PCM block is freed whether
  // or not the build succeeds, and the result is BuildWavImageInMemory's own.
  const int result = BuildWavImageInMemory(image, imageSize, &format, kWaveFormatBytes, pcm, pcmSize);
  QZ_FREE(pcm);
  return result;
}

void RecountSamples(SoundHandleRecord* r) {
  // Sums whole frames per source. With a block align of 4, sources of 88200 and 44101 bytes give
  // 22050 + 11025 = 33075, since each division drops its own partial frame. A block align of 0
  // counts as 1, so the division never divides by zero.
  int64_t total = 0;
  const int64_t align = r->format.blockAlign > 0 ? r->format.blockAlign : 1;
  for (int i = 0; i < r->stream.sourceCount; ++i) {
    total += GetSoundDecoderPcmBytes(&r->stream.sources[i].decoder) / align;
  }
  r->stream.totalSamples = total;
}

}  // namespace

int AddStreamSound(const StreamDescriptor* stream, int loopCount, int handle, int keepMode, int* callerStreamTaken,
                   int shareHandle) {
  // AddFileStreamSource and AddMemoryStreamSource call this while they already hold `g_soundLock`,
  // so the guard is entered a second time here.
  plat::CriticalSectionGuard hold(g_soundLock);
  // The flag is reset first, so every failure path below reports the stream as still the caller's.
  if (callerStreamTaken != nullptr) *callerStreamTaken = 0;
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr || stream == nullptr) return -1;
  StreamSoundState& s = r->stream;

  // 1. A handle that already holds a plain sound, a stream that plays, a full stream.
  if (r->kind != kSoundKindStream && (s.sourceCount > 0 || r->pcm != nullptr || r->buffers[0].inUse != 0)) {
    WriteLog("ストリーム風サウンドではないサウンドデータが渡されました in AddStreamSound\n");
    return -1;
  }
  // More sources are refused only while the ring plays for this handle. A stream with no source
  // yet skips the check.
  if (s.sourceCount > 0 && IsHandleBufferPlaying(handle) == 1) {
    WriteLog("既に再生中のストリームサウンドデータにデータを追加しようとしました\n");
    return -1;
  }
  if (s.sourceCount >= kMaxStreamSources) {
    WriteLog("ストリーム風サウンドの制御データ領域がいっぱいです\n");
    return -1;
  }

  // 2.
  const int index = s.sourceCount;
  StreamSoundSource& source = s.sources[index];
  // The slot is cleared before anything can fail, so CloseSource on any error path finds only what
  // this call opened.
  std::memset(static_cast<void*>(&source), 0, sizeof source);
  s.closesStream[index] = 0;
  // Any mode other than 3 or 2 is taken as 0; mode 1, for example, becomes a whole decode.
  keepMode = keepMode == kSoundLoadStreamFromFile   ? kSoundLoadStreamFromFile
             : keepMode == kSoundLoadStreamFromMemory ? kSoundLoadStreamFromMemory
                                                      : kSoundLoadWhole;
  source.keepMode = keepMode;
  source.endSample = -1;
  // The caller's stream is sought to offset 0 with origin 0 before the whole-image read, the
  // memory read or the decoder uses it.
  stream->functions.seek(stream->data, 0, 0);

  // 3. Keep modes 0 and 2 read through a memory stream over a block of their own.
  if (keepMode != kSoundLoadStreamFromFile) {
    void* image = nullptr;
    int64_t imageSize = 0;
    if (keepMode == kSoundLoadWhole) {
      if (DecodeToWavImage(stream, &image, &imageSize) != 0) return -1;
    } else if (ReadWholeStreamToMemory(stream, &image, &imageSize) != 0) {
      WriteLog("音声データのオープンに失敗しました");
      return -1;
    }
    // The block is recorded before the memory stream is made, so the CloseSource call at the next
    // failure still frees it.
    source.data = image;
    source.dataSize = size_t(imageSize);
    MemoryStreamRecord* memory = CreateMemoryStream(image, size_t(imageSize));
    if (memory == nullptr) {
      WriteLog("音声データのオープンに失敗しました");
      CloseSource(s, index);
      return -1;
    }
    source.stream = MemoryDescriptor(memory);
  } else {
    // Here the source reads the caller's own descriptor. `closesStream` stays 0, so none of the
    // failures below close it.
    source.stream = *stream;
  }
  if (SelectSoundDecoder(&source.stream, &source.decoder) != 0) {
    WriteLog("音声データのオープンに失敗しました");
    CloseSource(s, index);  // the caller's stream stays the caller's
    return -1;
  }
  WaveFormatRecord format;
  GetSoundDecoderFormat(&source.decoder, &format);

  if (index == 0) {
    // 4. The first source gives the format, and the ring: a share's when it has one of
    // its own of exactly this format.
    SoundHandleRecord* owner = shareHandle != -1 ? LookupSoundHandle(shareHandle) : nullptr;
    r->format = format;
    // The frequency is reset to the sample rate. CreateStreamSoundHandle restores its saved value
    // afterwards.
    r->frequency = static_cast<int32_t>(format.samplesPerSec);
    // A share takes effect only when its target is another stream that owns its ring (its own
    // `sharedOwner` is -1), has a buffer and has exactly this format. Any other `shareHandle`
    // quietly gets a ring of its own instead.
    if (owner != nullptr && owner != r && owner->kind == kSoundKindStream && owner->stream.sharedOwner == -1 &&
        owner->buffers[0].buffer != nullptr && SameWaveFormat(owner->format, format)) {
      ListInsertAfter(&g_sound.streamHead, &s.node, handle, reinterpret_cast<intptr_t>(r));
      s.sharedOwner = shareHandle;
      ++owner->stream.shareCount;
      r->copyCount = 1;
    } else {
      // A ring that cannot be made ends the program.
      if (CreateSoundHandleBuffers(-1, &format, 0, kSoundKindStream, 1, handle) != 0) {
        CloseSource(s, index);
        return -1;
      }
      s.sharedOwner = -1;
    }
    // The kind is set only after the ring is settled. From then on, the check at the top lets
    // later sources through.
    r->kind = kSoundKindStream;
    s.shareCount = 0;
    s.currentUser = -1;
    s.deletePending = 0;
    s.ringWriter = -1;
  } else if (!SameWaveFormat(r->format, format)) {
    // 5.
    WriteLog("フォーマットの違う音声データは同時に使うことは出来ません");
    // `sourceCount` has not moved yet, so the slot stays free for the next add.
    CloseSource(s, index);
    return -1;
  }

  // 6.
  source.loopCount = static_cast<uint8_t>(loopCount);
  // The count is raised only after every check has passed, so a failed add leaves the earlier
  // sources as they were.
  s.sourceCount = index + 1;
  RecountSamples(r);
  // Only mode 3 keeps the caller's descriptor, so only mode 3 reports the stream as taken.
  if (keepMode == kSoundLoadStreamFromFile && callerStreamTaken != nullptr) *callerStreamTaken = 1;
  return 0;
}

int AddFileStreamSource(const char* fileName, int loopCount, int handle, int keepMode, int shareHandle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  const FileHandle file = fileName != nullptr ? FileOpenThunk(fileName, 0, 1, 0) : 0;
  if (file == 0) {
    WriteSoundLog("右記のＷＡＶファイルのロードに失敗しました：%s \n", fileName != nullptr ? fileName : "");
    return -1;
  }
  const StreamDescriptor stream{*GetFileStreamFunctions(), file};
  int taken = 0;
  if (AddStreamSound(&stream, loopCount, handle, keepMode, &taken, shareHandle) != 0) {
    FileCloseThunk(file);
    WriteSoundLog("右記のＷＡＶファイルのセットアップに失敗しました：%s \n", fileName);
    return -1;
  }
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (taken != 0) {
    // AddStreamSound has just raised the count, so `sourceCount - 1` is the source added. Its ring
    // will close the file when the source closes; modes 0 and 2 read their own block, so the file
    // is closed here.
    r->stream.closesStream[r->stream.sourceCount - 1] = 1;
  } else {
    FileCloseThunk(file);
  }
  return 0;
}

int AddMemoryStreamSource(const void* data, size_t size, int loopCount, int handle, int keepMode, int shareHandle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  // A mode 3 source would go on reading through `memory`, which is closed below, so mode 3 is
  // taken as 2.
  if (keepMode == kSoundLoadStreamFromFile) keepMode = kSoundLoadStreamFromMemory;
  MemoryStreamRecord* memory = data != nullptr ? CreateMemoryStream(data, size) : nullptr;
  if (memory == nullptr) {
    WriteLog("ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n");
    return -1;
  }
  const StreamDescriptor stream = MemoryDescriptor(memory);
  const int result = AddStreamSound(&stream, loopCount, handle, keepMode, nullptr, shareHandle);
  // Keep modes 0 and 2 read their own copy: the caller's block is not needed any more.
  CloseMemoryStream(memory);
  if (result != 0) {
    WriteLog("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n");
    return -1;
  }
  return 0;
}

int CreateStreamSoundHandle(int handle) {
  plat::CriticalSectionGuard hold(g_soundLock);
  SoundHandleRecord* r = LookupSoundHandle(handle);
  if (r == nullptr) return -1;
  if (r->kind == kSoundKindStream) return 0;
  void* image = nullptr;
  int64_t imageSize = 0;
  if (r->pcm == nullptr ||
      BuildWavImageInMemory(&image, &imageSize, &r->format, kWaveFormatBytes, r->pcm, r->pcmBytes) != 0) {
    WriteLog("ストリームサウンドハンドルの作成に失敗しました\n");
    return -1;
  }
  // What the caller set on the sound stays with it.
  const int32_t volume = r->volume;
  const int32_t pan = r->pan;
  const int32_t frequency = r->frequency;
  // The handle is deleted and added again under the same number, so callers keep their handle. The
  // new source decodes `image` into a block of its own, which is why `image` is freed at the end
  // in every case.
  StopSound(handle);
  DeleteSound(handle);
  int result = -1;
  if (AddSoundHandle(handle) == handle) {
    result = AddMemoryStreamSource(image, size_t(imageSize), 0, handle, kSoundLoadWhole, -1);
    SoundHandleRecord* made = LookupSoundHandle(handle);
    if (result == 0) {
      made->volume = volume;
      made->pan = pan;
      // This restore is needed because AddStreamSound set the frequency to the sample rate.
      made->frequency = frequency;
    } else {
      DeleteSound(handle);
    }
  }
  QZ_FREE(image);
  if (result != 0) {
    WriteLog("ストリームサウンドハンドルの作成に失敗しました\n");
    return -1;
  }
  return 0;
}

void ReleaseStreamSources(SoundHandleRecord* r) {
  StreamSoundState& s = r->stream;
  // A non-null `prev` means the stream is linked into `g_sound.streamHead` as a sharer.
  if (s.node.prev != nullptr) ListRemove(&s.node);
  for (int i = 0; i < s.sourceCount; ++i) CloseSource(s, i);
  s.sourceCount = 0;
  // Only the ring and the sources go. The record, its volume, pan and frequency stay, and it keeps
  // the stream kind.
  ReleaseSoundBuffer(&r->buffers[0]);
}
