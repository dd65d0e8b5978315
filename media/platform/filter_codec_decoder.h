// What the audio and the video decoder of movie streams share: the input pin that takes a
// stream's packets of one major type, the output pin that offers the one type the decoder
// makes, the codec opened when the input connects, and the decoding of each sample under
// one lock, so that a stop or a flush resets the decoder only between two samples. A
// decoder adds what its kind does with the stream: which parameters it refuses, what it
// takes from them, its output type and buffers, and how decoded frames are handed on.
#pragma once

#include <mutex>

#include "media/platform/movie_streams.h"

namespace plat {

class CodecDecoderFilter : public GraphFilter {
 public:
  int PinCount() override { return 2; }
  GraphPin* GetPin(int index) override;
  HRESULT Stop() override;

 protected:
  // The kind of stream a decoder takes, and the words of its problem notes.
  struct Kind {
    MediaTypeId majorType;
    const char* notePrefix;    // "audio decoder: "
    const char* unreadable;    // the stream's parameters do not read
    const char* unknownCodec;  // no decoder of the libraries knows the codec
  };

  explicit CodecDecoderFilter(const Kind& kind) : kind_(kind), input_(this), output_(this) {}
  // A decoder detaches its pins and closes the codec in its own destructor, while what it
  // holds besides the codec can still be freed through CloseConverter.
  ~CodecDecoderFilter() override = default;

  // Why a stream whose parameters read is refused; null when it is taken.
  virtual const char* RefusedStream(const AVCodecParameters& parameters) const = 0;
  // The codec is open for these parameters (`averageTimePerFrame` 0 when unknown).
  virtual void TakeStream(const AVCodecParameters& parameters, int64_t averageTimePerFrame) = 0;
  virtual MediaType OutputType() const = 0;
  // The output buffers wanted, or a failure when the stream needs more than can be had.
  virtual HRESULT OutputBuffers(AllocatorProperties* wanted) const = 0;
  // The decoder's own state for a new start of the stream (the codec is flushed already).
  virtual void ForgetStream() = 0;
  // Frees what the decoder made besides the codec.
  virtual void CloseConverter() = 0;
  // Hands on one decoded frame: S_OK to go on with the next.
  virtual HRESULT DeliverFrame(const AVFrame* frame) = 0;
  // At the end of the stream, after the last frames: what the decoder still holds.
  virtual HRESULT DeliverHeld() { return S_OK; }

  void CloseCodec();
  OutputPin& Output() { return output_; }

 private:
  class In : public InputPin {
   public:
    explicit In(CodecDecoderFilter* owner) : InputPin(owner, "Input"), owner_(owner) {}
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT Receive(MediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

   protected:
    HRESULT CompleteConnect(GraphPin*) override { return owner_->OpenCodec(type_); }
    void BreakConnect() override;

   private:
    CodecDecoderFilter* owner_;
  };

  class Out : public OutputPin {
   public:
    explicit Out(CodecDecoderFilter* owner) : OutputPin(owner, "Output"), owner_(owner) {}
    HRESULT GetMediaType(int index, MediaType* type) override;
    HRESULT CheckMediaType(const MediaType& type) override;

   protected:
    HRESULT DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties*) override;

   private:
    CodecDecoderFilter* owner_;
  };

  HRESULT OpenCodec(const MediaType& type);
  void Reset();
  HRESULT Decode(MediaSample* sample);
  HRESULT Drain();
  // Every frame the codec has ready; S_OK, or what delivering one answered when it was
  // not S_OK.
  HRESULT DeliverFrames();

  const Kind kind_;
  In input_;
  Out output_;
  // Held while a sample is decoded, so that a stop resets the decoder only between two.
  std::mutex receiveLock_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

}  // namespace plat
