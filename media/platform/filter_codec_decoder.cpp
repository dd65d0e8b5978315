// The shared part of the movie decoders: pins, codec and the decoding of each sample.
#include "media/platform/filter_codec_decoder.h"

#include <string>

namespace plat {

// Index 0 is the input pin and 1 the output pin, matching PinCount's 2; any other index, negative
// ones included, gives null.
GraphPin* CodecDecoderFilter::GetPin(int index) {
  return index == 0 ? static_cast<GraphPin*>(&input_) : index == 1 ? static_cast<GraphPin*>(&output_) : nullptr;
}

HRESULT CodecDecoderFilter::Stop() {
  CriticalSectionGuard guard(filterLock_);
  // A streaming thread waiting for an output buffer is answered at once; the one in the
  // decoder finishes before the decoder is reset.
  if (MemoryAllocator* a = output_.Allocator()) a->Decommit();
  const HRESULT hr = GraphFilter::Stop();
  // The lock is taken only after the decommit: Decode holds it for as long as it delivers frames,
  // so a thread still waiting for an output buffer has to be released first, or this would wait on
  // it.
  std::lock_guard<std::mutex> receiving(receiveLock_);
  // The result of the base Stop is returned even though the decoder is reset after it.
  Reset();
  return hr;
}

// --- the input pin ---

HRESULT CodecDecoderFilter::In::CheckMediaType(const MediaType& type) {
  const Kind& kind = owner_->kind_;
  // A wrong major type or subtype is refused quietly; only streams of the right shape whose
  // parameters then fail leave a problem note.
  if (type.majorType != kind.majorType || type.subType != MEDIASUBTYPE_CodecPackets) return VFW_E_TYPE_NOT_ACCEPTED;
  AVCodecParameters* p = avcodec_parameters_alloc();
  const char* why = nullptr;
  // The checks run in order: the parameters read, the decoder kind accepts them, and a decoder
  // exists for the codec. The first failure picks the reason.
  if (p == nullptr || !ReadCodecStreamType(type, p, nullptr)) {
    why = kind.unreadable;
  } else if (const char* refused = owner_->RefusedStream(*p)) {
    why = refused;
  } else if (avcodec_find_decoder(p->codec_id) == nullptr) {
    why = kind.unknownCodec;
  }
  if (why != nullptr) {
    // The codec's name is appended only when the parameters exist and their codec id has a
    // descriptor, giving notePrefix + reason + " (name)".
    const AVCodecDescriptor* d = p != nullptr ? avcodec_descriptor_get(p->codec_id) : nullptr;
    NoteGraphProblem(std::string(kind.notePrefix) + why + (d != nullptr ? std::string(" (") + d->name + ")" : ""));
  }
  avcodec_parameters_free(&p);
  return why == nullptr ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CodecDecoderFilter::In::Receive(MediaSample* sample) {
  const HRESULT hr = CheckStreaming();
  // Any answer of CheckStreaming other than S_OK, success codes included, is handed back and the
  // sample is not decoded.
  return hr != S_OK ? hr : owner_->Decode(sample);
}

HRESULT CodecDecoderFilter::In::EndOfStream() {
  const HRESULT hr = CheckStreaming();
  return hr != S_OK ? hr : owner_->Drain();
}

HRESULT CodecDecoderFilter::In::BeginFlush() {
  InputPin::BeginFlush();
  // The decoder is not reset here but in EndFlush, once no sample can still be in Decode.
  return owner_->output_.DeliverBeginFlush();
}

HRESULT CodecDecoderFilter::In::EndFlush() {
  {
    // The inner scope releases receiveLock_ before the end of the flush goes downstream, so the
    // lock is held only while the codec is flushed.
    std::lock_guard<std::mutex> receiving(owner_->receiveLock_);
    owner_->Reset();
  }
  InputPin::EndFlush();
  return owner_->output_.DeliverEndFlush();
}

void CodecDecoderFilter::In::BreakConnect() {
  // CompleteConnect opens the codec again on the next connection, with the type the input pin
  // holds.
  owner_->CloseCodec();
  InputPin::BreakConnect();
}

// --- the output pin ---

HRESULT CodecDecoderFilter::Out::GetMediaType(int index, MediaType* type) {
  if (type == nullptr) return E_POINTER;
  // The output offers its one type only while a codec is open, which it is only after the input
  // has connected.
  if (index != 0 || owner_->codec_ == nullptr) return VFW_S_NO_MORE_ITEMS;
  *type = owner_->OutputType();
  return S_OK;
}

HRESULT CodecDecoderFilter::Out::CheckMediaType(const MediaType& type) {
  if (owner_->codec_ == nullptr) return VFW_E_NOT_CONNECTED;
  const MediaType mine = owner_->OutputType();
  // All four fields must equal the decoder's own output type; a type with any other format is
  // refused.
  return type.majorType == mine.majorType && type.subType == mine.subType && type.formatType == mine.formatType &&
                 type.format == mine.format
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

// The allocator's proposed properties are ignored. The decoder's wanted ones are set, and only the
// HRESULT of SetProperties is returned, with the actual properties dropped.
HRESULT CodecDecoderFilter::Out::DecideBufferSize(MemoryAllocator* allocator, AllocatorProperties*) {
  AllocatorProperties wanted;
  const HRESULT hr = owner_->OutputBuffers(&wanted);
  if (Failed(hr)) return hr;
  AllocatorProperties actual;
  return allocator->SetProperties(wanted, &actual);
}

// --- the codec ---

HRESULT CodecDecoderFilter::OpenCodec(const MediaType& type) {
  // Closing first means a reconnect does not keep the previous context, packet or frame.
  CloseCodec();
  AVCodecParameters* p = avcodec_parameters_alloc();
  int64_t frameTime = 0;
  // The default reason covers a failed allocation of the parameters; OpenStreamDecoder may replace
  // it with its own.
  const char* why = "out of memory";
  if (p != nullptr && ReadCodecStreamType(type, p, &frameTime)) codec_ = OpenStreamDecoder(p, &why);
  if (codec_ != nullptr) TakeStream(*p, frameTime);
  avcodec_parameters_free(&p);
  // The packet and frame are made even when the codec failed to open; CloseCodec below frees
  // whichever exist.
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
    NoteGraphProblem(std::string(kind_.notePrefix) + why);
    CloseCodec();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // Flushes the new codec and lets the decoder kind clear its own stream state before the first
  // sample.
  Reset();
  return S_OK;
}

void CodecDecoderFilter::CloseCodec() {
  // Each of these library calls also sets its pointer to null, so CloseCodec may run more than
  // once, as it does from OpenCodec and BreakConnect.
  avcodec_free_context(&codec_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  CloseConverter();
}

// The decoder forgets what it held, for a new start of the stream.
void CodecDecoderFilter::Reset() {
  if (codec_ != nullptr) avcodec_flush_buffers(codec_);
  ForgetStream();
}

HRESULT CodecDecoderFilter::Decode(MediaSample* sample) {
  std::lock_guard<std::mutex> receiving(receiveLock_);
  if (codec_ == nullptr) return VFW_E_NOT_CONNECTED;
  av_packet_unref(packet_);
  // The packet points into the sample's buffer without owning it; data and size are cleared after
  // sending so that the packet does not keep that pointer past this call.
  packet_->data = sample->Pointer();
  packet_->size = sample->ActualDataLength();
  int64_t start = 0, stop = 0;
  // The sample's start time becomes the packet's pts when it is set; otherwise the decoder gets no
  // time. The decode time is always left unknown.
  packet_->pts = Succeeded(sample->GetTime(&start, &stop)) ? start : AV_NOPTS_VALUE;
  packet_->dts = AV_NOPTS_VALUE;
  // A packet the decoder cannot take now goes in once it has given out its frames; a
  // damaged packet is left out, and the stream goes on.
  int sent = avcodec_send_packet(codec_, packet_);
  // On EAGAIN the codec's ready frames go out first, then the packet is sent once more. The second
  // result is not checked, so a packet refused again is skipped.
  if (sent == AVERROR(EAGAIN)) {
    const HRESULT hr = DeliverFrames();
    if (hr != S_OK) return hr;
    sent = avcodec_send_packet(codec_, packet_);
  }
  packet_->data = nullptr;
  packet_->size = 0;
  return DeliverFrames();
}

HRESULT CodecDecoderFilter::DeliverFrames() {
  for (;;) {
    // Any negative answer, whether more input is needed, the end of the stream or an error, ends
    // the loop with S_OK.
    if (avcodec_receive_frame(codec_, frame_) < 0) return S_OK;
    const HRESULT hr = DeliverFrame(frame_);
    // The frame is unreferenced after each delivery so frame_ can be reused for the next receive.
    av_frame_unref(frame_);
    if (hr != S_OK) return hr;
  }
}

HRESULT CodecDecoderFilter::Drain() {
  {
    std::lock_guard<std::mutex> receiving(receiveLock_);
    if (codec_ == nullptr) return VFW_E_NOT_CONNECTED;
    // A null packet puts the codec into draining, so the frames it still buffers come out below.
    avcodec_send_packet(codec_, nullptr);
    HRESULT hr = DeliverFrames();
    // DeliverHeld runs only when every frame went out with S_OK; a success code other than S_OK
    // skips it but still lets the end of the stream go downstream.
    if (hr == S_OK) hr = DeliverHeld();
    if (Failed(hr)) return hr;
  }
  // The end of the stream is delivered after receiveLock_ is released.
  return output_.DeliverEndOfStream();
}

}  // namespace plat
