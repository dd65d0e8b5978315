// The movie source: a movie file opened by the platform's demuxing library, read through
// the platform's own file access (the library opens no file and no other resource by
// itself), with one output pin per video and audio stream.
//
// One thread reads the file's packets in the file's order and queues each on its
// stream's pin; each pin hands its queue on from a thread of its own. So a pin whose
// chain waits (a picture that is not due yet, a sound buffer that is full) holds up only
// its own stream until its queue is full, and a paused graph fills every chain it can.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "media/platform/clock.h"
#include "media/platform/file.h"
#include "media/platform/movie_streams.h"

namespace plat {
namespace {

// The demuxers whose containers the source opens: movie containers only, so that a
// damaged picture or a sound file named as a picture is not taken for a movie.
const char* const kContainers[] = {"mpeg", "mpegts", "mpegvideo", "m4v", "h264", "avi", "mov,mp4,m4a,3gp,3g2,mj2",
                                   "matroska,webm", "ogg", "asf", "flv"};

bool IsMovieContainer(const AVInputFormat* format) {
  if (format == nullptr || format->name == nullptr) return false;
  return std::any_of(std::begin(kContainers), std::end(kContainers),
                     [format](const char* name) { return std::strcmp(format->name, name) == 0; });
}

// The tables of an MP4 or QuickTime file: the demuxing library sizes each table by the
// count in the box's head before it reads a row, so a damaged count would ask for
// gigabytes. The source reads the boxes' heads first and refuses a file whose table
// counts more rows than its box holds.
class BoxTableCheck {
 public:
  BoxTableCheck(int fd, uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}

  // True when every table's rows fit its box; otherwise false with the table and its count.
  bool Check(std::string* why) {
    Walk(0, fileSize_, 0, why);
    return why->empty();
  }

 private:
  // Boxes beyond these are left to the library: the check only stops reading.
  static constexpr int kMaxDepth = 12;
  static constexpr int64_t kMaxBoxes = int64_t{1} << 20;

  static uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
  static bool IsContainerBox(uint32_t type) {
    static const char* const kBoxes[] = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf", "mvex", "moof", "traf", "mfra"};
    for (const char* name : kBoxes) {
      if (type == Be32(reinterpret_cast<const uint8_t*>(name))) return true;
    }
    return false;
  }

  // The boxes between `from` and `to`, each within it.
  void Walk(uint64_t from, uint64_t to, int depth, std::string* why) {
    uint64_t at = from;
    while (why->empty() && at + 8 <= to && depth < kMaxDepth && ++boxes_ <= kMaxBoxes) {
      uint8_t head[16];
      if (ReadFileAt(fd_, head, 8, at) != 8) return;
      uint64_t size = Be32(head);
      const uint32_t type = Be32(head + 4);
      uint64_t body = at + 8;
      if (size == 1) {
        if (at + 16 > to || ReadFileAt(fd_, head + 8, 8, at + 8) != 8) return;
        size = uint64_t{Be32(head + 8)} << 32 | Be32(head + 12);
        body = at + 16;
      } else if (size == 0) {
        size = to - at;  // the box runs to the end of what holds it
      }
      if (size < body - at) return;
      // A box cut short by the end of the file holds only what the file has.
      const uint64_t end = size > to - at ? to : at + size;
      if (IsContainerBox(type)) {
        Walk(body, end, depth + 1, why);
      } else {
        CheckTable(type, body, end, why);
      }
      if (size > to - at) return;
      at += size;
    }
  }

  // The rows a table box's head counts against the bytes after its head.
  void CheckTable(uint32_t type, uint64_t body, uint64_t end, std::string* why) {
    uint8_t h[24] = {};
    const uint64_t held = end - body;
    const size_t headBytes = size_t(std::min<uint64_t>(held, sizeof h));
    if (headBytes < 8 || ReadFileAt(fd_, h, headBytes, body) != int64_t(headBytes)) return;
    const uint32_t version = h[0];
    const uint32_t flags = Be32(h) & 0xFFFFFF;
    uint64_t count = 0, rowBits = 0, rowsAt = 8;
    char name[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    const std::string table = name;
    if (table == "stts" || table == "ctts" || table == "co64") {
      count = Be32(h + 4), rowBits = 64;
    } else if (table == "stsc") {
      count = Be32(h + 4), rowBits = 96;
    } else if (table == "stco" || table == "stss" || table == "stps") {
      count = Be32(h + 4), rowBits = 32;
    } else if (table == "dref") {
      count = Be32(h + 4), rowBits = 64;  // each row a box of at least its head
    } else if (table == "elst") {
      count = Be32(h + 4), rowBits = version == 1 ? 160 : 96;
    } else if (table == "stsz") {
      if (headBytes < 12 || Be32(h + 4) != 0) return;  // one size for every sample: no rows
      count = Be32(h + 8), rowBits = 32, rowsAt = 12;
    } else if (table == "stz2") {
      if (headBytes < 12) return;
      count = Be32(h + 8), rowBits = h[7], rowsAt = 12;
    } else if (table == "sbgp") {
      rowsAt = version == 1 ? 16 : 12;
      if (headBytes < rowsAt) return;
      count = Be32(h + rowsAt - 4), rowBits = 64;
    } else if (table == "trun") {
      count = Be32(h + 4);
      rowsAt = 8 + ((flags & 0x1) != 0 ? 4 : 0) + ((flags & 0x4) != 0 ? 4 : 0);
      for (uint32_t field : {0x100u, 0x200u, 0x400u, 0x800u}) rowBits += (flags & field) != 0 ? 32 : 0;
    } else if (table == "tfra") {
      if (headBytes < 12) return;
      const uint32_t lengths = Be32(h + 8);
      count = headBytes >= 16 ? Be32(h + 12) : 0, rowsAt = 16;
      rowBits = 8 * ((version == 1 ? 16 : 8) + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3);
    } else {
      return;
    }
    const uint64_t rowBytes = held > rowsAt ? held - rowsAt : 0;
    if (count * rowBits > rowBytes * 8) {
      *why = "a table " + table + " of " + std::to_string(count) + " rows in a box of " + std::to_string(held) + " bytes";
    }
  }

  int fd_;
  uint64_t fileSize_;
  int64_t boxes_ = 0;
};

// A queue holds at most this many packets or bytes before the reading thread waits.
constexpr size_t kMaxQueuedPackets = 96;
constexpr size_t kMaxQueuedBytes = size_t{32} << 20;
// Streams beyond this many are left out.
constexpr int kMaxPins = 16;
constexpr int kIoBufferBytes = 32768;
// Reads that fail this many times in a row without the file position moving end the
// stream: the file is damaged past reading.
constexpr int kMaxFailedReads = 64;
// The buffers a pin hands its packets on in: a packet larger than its buffer is dropped.
constexpr int64_t kMinVideoPacketBytes = 256 * 1024;
constexpr int64_t kMaxVideoPacketBytes = int64_t{32} << 20;
constexpr int32_t kAudioPacketBytes = 1 << 20;

class MovieSource : public GraphFilter {
 public:
  explicit MovieSource(int fd) : fd_(fd) {}

  // Opens the container and makes the pins; S_OK, or a failure with the reason noted.
  HRESULT OpenContainer(const char* path);

  int PinCount() override { return int(pins_.size()); }
  GraphPin* GetPin(int index) override {
    return index >= 0 && index < int(pins_.size()) ? pins_[size_t(index)].get() : nullptr;
  }

  HRESULT Pause() override {
    CriticalSectionGuard guard(filterLock_);
    const bool starting = State() == FilterState::Stopped;
    if (starting) interrupt_ = false;
    // A file that cannot be moved to the position ends its streams at once.
    const bool moved = !starting || !needSeek_ || SeekToPosition();
    const HRESULT hr = GraphFilter::Pause();
    if (Succeeded(hr) && starting) StartThreads(moved);
    return hr;
  }

  HRESULT Stop() override {
    CriticalSectionGuard guard(filterLock_);
    StopThreads();
    return GraphFilter::Stop();
  }

  HRESULT GetDuration(int64_t* duration) override {
    if (duration == nullptr) return E_POINTER;
    int64_t longest = format_ != nullptr && format_->duration > 0 ? format_->duration * 10 : -1;
    if (longest < 0 && format_ != nullptr) {
      for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* s = format_->streams[i];
        if (s->duration > 0) longest = std::max(longest, av_rescale_q(s->duration, s->time_base, kGraphTimeBase));
      }
    }
    if (longest <= 0) return E_NOTIMPL;
    *duration = ClampStreamTime(longest);
    return S_OK;
  }

  HRESULT SetStreamPosition(int64_t position) override {
    CriticalSectionGuard guard(filterLock_);
    position_ = ClampStreamTime(std::max<int64_t>(position, 0));
    needSeek_ = true;
    return S_OK;
  }

 protected:
  ~MovieSource() override {
    StopThreads();
    DetachPins();
    pins_.clear();
    CloseContainer();
    CloseFile(fd_);
  }

 private:
  class Pin : public OutputPin {
   public:
    Pin(MovieSource* owner, const std::string& name, const AVStream* stream, int32_t bufferBytes)
        : OutputPin(owner, name.c_str()), owner_(owner), stream_(stream->index), timeBase_(stream->time_base),
          streamType_(MakeCodecStreamType(stream)), bufferBytes_(bufferBytes) {}
    ~Pin() override { Clear(); }

    HRESULT GetMediaType(int index, MediaType* type) override {
      if (type == nullptr) return E_POINTER;
      if (index != 0) return VFW_S_NO_MORE_ITEMS;
      *type = streamType_;
      return S_OK;
    }
    HRESULT CheckMediaType(const MediaType& type) override {
      const MediaType& mine = streamType_;
      const bool same = type.majorType == mine.majorType && type.subType == mine.subType &&
                        type.formatType == mine.formatType && type.format == mine.format;
      return same ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    int Stream() const { return stream_; }

    // The reading thread's side: waits for room; false when the packet was not taken
    // (the pin has stopped handing on, or the source stops), the caller keeping it.
    bool Push(AVPacket* packet) {
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [this] {
        return stopping_ || dead_ || (queue_.size() < kMaxQueuedPackets && bytes_ < kMaxQueuedBytes);
      });
      if (stopping_ || dead_) return false;
      queue_.push_back(packet);
      bytes_ += size_t(packet->size);
      lock.unlock();
      ready_.notify_all();
      return true;
    }
    void PushEnd() {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        ended_ = true;
      }
      ready_.notify_all();
    }

    void Start() {
      Clear();
      {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = dead_ = ended_ = false;
      }
      if (IsConnected() && !thread_.Start(&Entry, this)) {
        std::lock_guard<std::mutex> guard(mutex_);
        dead_ = true;
      }
    }
    // Ends the thread: a wait for a buffer or in the chain downstream ends as the graph
    // stops the filters downstream first.
    void Finish() {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
      }
      ready_.notify_all();
      room_.notify_all();
      if (MemoryAllocator* a = Allocator()) a->Decommit();
      thread_.Join();
      Clear();
    }

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties*) override {
      AllocatorProperties actual;
      return allocator->SetProperties(AllocatorProperties{2, bufferBytes_, 16, 0}, &actual);
    }

   private:
    static uint32_t Entry(void* self) {
      static_cast<Pin*>(self)->Loop();
      return 0;
    }
    void Loop();
    void Clear() {
      std::lock_guard<std::mutex> guard(mutex_);
      for (AVPacket* p : queue_) av_packet_free(&p);
      queue_.clear();
      bytes_ = 0;
    }

    MovieSource* owner_;
    int stream_;
    AVRational timeBase_;
    MediaType streamType_;
    int32_t bufferBytes_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a packet or the end came, or the source stops
    std::condition_variable room_;   // a packet left the queue, or the pin stopped
    std::deque<AVPacket*> queue_;
    size_t bytes_ = 0;
    bool ended_ = false;
    bool stopping_ = false;
    bool dead_ = false;
    Thread thread_;
  };

  static int ReadPacket(void* self, uint8_t* buffer, int size) {
    auto* s = static_cast<MovieSource*>(self);
    const int64_t got = ReadFileAt(s->fd_, buffer, size_t(size), uint64_t(s->filePosition_));
    if (got < 0) return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    s->filePosition_ += got;
    return int(got);
  }
  static int64_t SeekFile(void* self, int64_t offset, int whence) {
    auto* s = static_cast<MovieSource*>(self);
    uint64_t size = 0;
    if ((whence & AVSEEK_SIZE) != 0) return GetFileSize(s->fd_, size) ? int64_t(size) : -1;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        target = s->filePosition_ + offset;
        break;
      case SEEK_END:
        if (!GetFileSize(s->fd_, size)) return -1;
        target = int64_t(size) + offset;
        break;
      default:
        return -1;
    }
    if (target < 0) return -1;
    s->filePosition_ = target;
    return target;
  }
  // Nested files (playlists, references to other files) are never opened.
  static int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
  }
  static int Interrupted(void* self) { return static_cast<MovieSource*>(self)->interrupt_.load() ? 1 : 0; }

  bool OpenFormat(std::string* why);
  void CloseContainer() {
    avformat_close_input(&format_);
    if (io_ != nullptr) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  bool SeekToPosition();

  void StartThreads(bool read) {
    for (auto& pin : pins_) pin->Start();
    if (!read || format_ == nullptr || !reader_.Start(&ReadEntry, this)) {
      for (auto& pin : pins_) pin->PushEnd();
    }
    needSeek_ = true;
  }
  void StopThreads() {
    interrupt_ = true;
    for (auto& pin : pins_) pin->Finish();
    reader_.Join();
  }
  static uint32_t ReadEntry(void* self) {
    static_cast<MovieSource*>(self)->ReadLoop();
    return 0;
  }
  void ReadLoop();

  int fd_;
  int64_t filePosition_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  std::vector<std::unique_ptr<Pin>> pins_;
  std::vector<Pin*> pinOfStream_;
  Thread reader_;
  std::atomic<bool> interrupt_{false};
  // Stream time 0 falls on the file's start moved on by the position; both in 100 ns.
  int64_t fileStart_ = 0;
  int64_t position_ = 0;
  bool needSeek_ = false;
};

bool MovieSource::OpenFormat(std::string* why) {
  filePosition_ = 0;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  io_ = buffer != nullptr ? avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadPacket, nullptr, &SeekFile)
                          : nullptr;
  if (io_ == nullptr) {
    av_free(buffer);
    *why = "out of memory";
    return false;
  }
  const AVInputFormat* input = nullptr;
  if (av_probe_input_buffer2(io_, &input, "", nullptr, 0, 0) < 0 || !IsMovieContainer(input)) {
    *why = "no movie container";
    return false;
  }
  uint64_t fileSize = 0;
  if (std::strcmp(input->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0 && GetFileSize(fd_, fileSize) &&
      !BoxTableCheck(fd_, fileSize).Check(why)) {
    return false;
  }
  format_ = avformat_alloc_context();
  if (format_ == nullptr) {
    *why = "out of memory";
    return false;
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = &RefuseNestedOpen;
  format_->interrupt_callback = AVIOInterruptCB{&Interrupted, this};
  // The open frees the context when it fails.
  if (avformat_open_input(&format_, "", input, nullptr) < 0) {
    *why = "the container does not open";
    return false;
  }
  // The decoders that look into the streams refuse pictures larger than a movie may have,
  // as the movie's own decoders do.
  std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", kMaxMoviePixels, 0);
  const int found = avformat_find_stream_info(format_, options.empty() ? nullptr : options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  if (found < 0) {
    *why = "the streams cannot be read";
    return false;
  }
  fileStart_ = format_->start_time != AV_NOPTS_VALUE ? ClampStreamTime(av_rescale_q(format_->start_time, AV_TIME_BASE_Q, kGraphTimeBase)) : 0;
  return true;
}

HRESULT MovieSource::OpenContainer(const char* path) {
  SetUpMovieLibraries();
  std::string why;
  if (!OpenFormat(&why)) {
    NoteGraphProblem(std::string("movie source: ") + path + ": " + why);
    return VFW_E_UNSUPPORTED_STREAM;
  }
  pinOfStream_.assign(format_->nb_streams, nullptr);
  int videos = 0, audios = 0;
  // The streams the library would choose first come first, so that the chain built for
  // them takes the movie's renderer.
  const int bestVideo = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int bestAudio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  std::vector<int> order;
  for (int best : {bestVideo, bestAudio}) {
    if (best >= 0) order.push_back(best);
  }
  for (int i = 0; i < int(format_->nb_streams); ++i) {
    if (i != bestVideo && i != bestAudio) order.push_back(i);
  }
  for (int i : order) {
    AVStream* s = format_->streams[i];
    s->discard = AVDISCARD_ALL;
    const AVCodecParameters* p = s->codecpar;
    const bool video = p->codec_type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
    const bool audio = p->codec_type == AVMEDIA_TYPE_AUDIO;
    if ((!video && !audio) || p->codec_id == AV_CODEC_ID_NONE || int(pins_.size()) >= kMaxPins) continue;
    int32_t bufferBytes = kAudioPacketBytes;
    if (video) {
      const int64_t pixels = int64_t{p->width} * p->height;
      if (p->width <= 0 || p->height <= 0 || pixels > kMaxMoviePixels) {
        NoteGraphProblem(std::string("movie source: ") + path + ": a picture of " + std::to_string(p->width) + " x " +
                         std::to_string(p->height) + " is refused");
        continue;
      }
      bufferBytes = int32_t(std::clamp(pixels * 3 + 65536, kMinVideoPacketBytes, kMaxVideoPacketBytes));
    }
    const std::string name = video ? "Video " + std::to_string(++videos) : "Audio " + std::to_string(++audios);
    pins_.push_back(std::make_unique<Pin>(this, name, s, bufferBytes));
    pinOfStream_[size_t(i)] = pins_.back().get();
    s->discard = AVDISCARD_DEFAULT;
  }
  if (pins_.empty()) {
    NoteGraphProblem(std::string("movie source: ") + path + ": no video or audio stream");
    return VFW_E_UNSUPPORTED_STREAM;
  }
  return S_OK;
}

// Moves the file to the position. A container that cannot seek is opened anew for the
// start (the loop of a movie).
bool MovieSource::SeekToPosition() {
  needSeek_ = false;
  const int64_t target = av_rescale_q(ClampStreamTime(fileStart_ + position_), kGraphTimeBase, AV_TIME_BASE_Q);
  if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) >= 0 ||
      av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) {
    return true;
  }
  if (position_ != 0) return false;
  CloseContainer();
  std::string why;
  if (!OpenFormat(&why)) {
    CloseContainer();
    return false;
  }
  // The same file gives the same streams.
  if (format_->nb_streams != pinOfStream_.size()) return false;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    format_->streams[i]->discard = pinOfStream_[i] != nullptr ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  return true;
}

void MovieSource::ReadLoop() {
  AVPacket* packet = av_packet_alloc();
  int failures = 0;
  int64_t failedAt = -1;
  while (packet != nullptr && format_ != nullptr && !interrupt_.load()) {
    const int r = av_read_frame(format_, packet);
    if (r == AVERROR(EAGAIN)) {
      Sleep(2);
      continue;
    }
    if (r < 0) {
      // A damaged stretch may be skipped by the demuxer on the next read; the end of
      // the file, or failures that do not move on, end the streams.
      const int64_t at = format_->pb != nullptr ? avio_tell(format_->pb) : -1;
      if (r == AVERROR_EOF || r == AVERROR_EXIT || (format_->pb != nullptr && avio_feof(format_->pb))) break;
      failures = at == failedAt ? failures + 1 : 1;
      failedAt = at;
      if (failures >= kMaxFailedReads) break;
      continue;
    }
    failures = 0;
    Pin* pin = packet->stream_index >= 0 && size_t(packet->stream_index) < pinOfStream_.size()
                   ? pinOfStream_[size_t(packet->stream_index)]
                   : nullptr;
    if (pin == nullptr || !pin->IsConnected() || packet->size <= 0) {
      av_packet_unref(packet);
      continue;
    }
    if (pin->Push(packet)) {
      packet = av_packet_alloc();
    } else {
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  if (interrupt_.load()) return;
  for (auto& pin : pins_) pin->PushEnd();
}

void MovieSource::Pin::Loop() {
  const AVRational timeBase = timeBase_;
  const int64_t origin = ClampStreamTime(owner_->fileStart_ + owner_->position_);
  for (;;) {
    AVPacket* packet = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || ended_ || !queue_.empty(); });
      if (stopping_) break;
      if (!queue_.empty()) {
        packet = queue_.front();
        queue_.pop_front();
        bytes_ -= size_t(packet->size);
      }
    }
    room_.notify_all();
    if (packet == nullptr) {
      DeliverEndOfStream();
      break;
    }
    MediaSample* sample = nullptr;
    if (Failed(GetDeliveryBuffer(&sample))) {
      av_packet_free(&packet);
      break;
    }
    // A packet larger than any the stream can have is damage: it is left out.
    if (packet->size > sample->Size()) {
      sample->Release();
      av_packet_free(&packet);
      continue;
    }
    std::memcpy(sample->Pointer(), packet->data, size_t(packet->size));
    sample->SetActualDataLength(packet->size);
    // A picture's packet without a presentation time gets none: its decoding time is
    // not when it shows (the decoder reorders pictures), and the decoder times such a
    // picture from the one before. Sound is not reordered.
    const bool video = streamType_.majorType == MEDIATYPE_Video;
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE || video ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE) {
      const int64_t start = ClampStreamTime(ClampStreamTime(av_rescale_q(stamp, timeBase, kGraphTimeBase)) - origin);
      const int64_t length = packet->duration > 0 ? ClampStreamTime(av_rescale_q(packet->duration, timeBase, kGraphTimeBase)) : 1;
      sample->SetTime(start, start + std::max<int64_t>(length, 1));
    }
    av_packet_free(&packet);
    const HRESULT hr = Deliver(sample);
    sample->Release();
    if (Failed(hr)) break;
  }
  // The reading thread no longer waits for this pin.
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dead_ = true;
  }
  room_.notify_all();
}

}  // namespace

bool SniffMovieFile(const uint8_t* head, size_t size) {
  if (head == nullptr || size == 0) return false;
  SetUpMovieLibraries();
  std::vector<uint8_t> padded(size + AVPROBE_PADDING_SIZE, 0);
  std::memcpy(padded.data(), head, size);
  AVProbeData probe{};
  probe.filename = "";
  probe.buf = padded.data();
  probe.buf_size = int(std::min<size_t>(size, 1 << 20));
  int score = 0;
  const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
  return IsMovieContainer(format) && score >= AVPROBE_SCORE_RETRY;
}

GraphFilter* OpenMovieSource(const char* path, HRESULT* result) {
  HRESULT ignored = S_OK;
  if (result == nullptr) result = &ignored;
  const int fd = path != nullptr ? OpenFile(path, FileOpen::ReadExisting) : -1;
  if (fd < 0) {
    *result = kFileNotFound;
    return nullptr;
  }
  auto* source = new (std::nothrow) MovieSource(fd);
  if (source == nullptr) {
    CloseFile(fd);
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
  *result = source->OpenContainer(path);
  if (Failed(*result)) {
    source->Release();
    return nullptr;
  }
  return source;
}

}  // namespace plat
