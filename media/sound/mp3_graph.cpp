// MP3 through a filter graph, the last decoder (kind 3): the whole file image is served
// by the memory reader, the platform adds the MPEG audio decoder, the sample grabber
// collects the PCM, and the null renderer ends the chain so that nothing plays. The
// graph runs without a clock, as fast as it can, while this thread pumps messages.
#include <cstring>

#include "media/core/log.h"
#include "media/core/memory.h"
#include "media/core/window.h"
#include "media/sound/mp3_graph_filters.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_decoder_internal.h"

using namespace plat;

HRESULT AppendGrabbedPcm(MediaSample* sample, int64_t*, int64_t*, int, void* user) {
  auto* state = static_cast<SoundDecoderState*>(user);
  if (state == nullptr || sample == nullptr || state->pcmBlock == nullptr) return S_OK;
  const int64_t length = sample->ActualDataLength();
  if (state->pcmSize + length > state->pcmCapacity) {
    int64_t capacity = state->pcmCapacity;
    while (state->pcmSize + length > capacity) capacity += kGrabbedPcmStep;
    auto* grown = static_cast<uint8_t*>(QZ_ALLOC(size_t(capacity)));
    if (grown == nullptr) {
      QZ_FREE(state->pcmBlock);
      state->pcmBlock = nullptr;
      return S_OK;
    }
    if (state->pcmSize > 0) std::memcpy(grown, state->pcmBlock, size_t(state->pcmSize));
    QZ_FREE(state->pcmBlock);
    state->pcmBlock = grown;
    state->pcmCapacity = capacity;
  }
  if (length > 0) std::memcpy(state->pcmBlock + state->pcmSize, sample->Pointer(), size_t(length));
  state->pcmSize += length;
  return S_OK;
}

namespace {

// Milliseconds of each wait for the end of the conversion between message pumps.
constexpr uint32_t kCompletionWaitMs = 100;

// What a conversion makes; released in reverse, the graph stopped first.
struct Conversion {
  uint8_t* image = nullptr;
  int64_t imageSize = 0;
  CMemStream* stream = nullptr;
  Ref<CMemReader> reader;
  Ref<GraphFilter> nullRenderer;
  Ref<FilterGraph> graph;
  Ref<CSampleGrabber> grabber;

  // Stops the graph: when this returns, no streaming thread is left to call the grabber,
  // so the PCM block may be read or freed.
  void StopGraph() {
    if (graph) graph->Stop();
  }

  ~Conversion() {
    StopGraph();
    graph.Reset();
    nullRenderer.Reset();
    reader.Reset();
    grabber.Reset();
    DeleteMemStream(stream);
    QZ_FREE(image);
  }
};

// The first filter with an input and no output whose input is connected is the
// renderer that rendering put at the end of the chain: its upstream pin goes to the
// null renderer instead.
bool SwapRenderer(FilterGraph* graph, GraphFilter* nullRenderer) {
  for (const Ref<GraphFilter>& f : graph->Filters()) {
    Ref<GraphPin> in = Ref<GraphPin>::Adopt(FindFilterPin(f.get(), PinDirection::Input));
    Ref<GraphPin> out = Ref<GraphPin>::Adopt(FindFilterPin(f.get(), PinDirection::Output));
    if (!in || out || !in->IsConnected()) continue;
    GraphPin* upstream = in->ConnectedTo();
    Ref<GraphPin> nullIn = Ref<GraphPin>::Adopt(FindFilterPin(nullRenderer, PinDirection::Input));
    return nullIn && Succeeded(graph->Disconnect(in.get())) && Succeeded(graph->Disconnect(upstream)) &&
           Succeeded(graph->Connect(upstream, nullIn.get()));
  }
  return false;
}

// Builds and runs the graph into the state's PCM block: null on success, else the
// failure's message. The graph may still run when this returns.
const char* Convert(SoundDecoderState* state, Conversion* c) {
  // 1.
  if (snd::ReadStreamImage(state->stream, &c->image, &c->imageSize) != 0) return "";
  // 2.
  c->stream = CreateMemStream(c->image, c->imageSize, kMemStreamUnpaced);
  if (c->stream == nullptr) return "MP3変換用 CMemStream の作成に失敗しました";
  MediaType streamType;
  streamType.majorType = MEDIATYPE_Stream;
  streamType.subType = MEDIASUBTYPE_MPEG1Audio;
  HRESULT hr = S_OK;
  c->reader = Ref<CMemReader>::Adopt(CreateMemReader(c->stream, streamType, &hr));
  if (!c->reader || Failed(hr)) return "MP3変換用 CMemReader の作成に失敗しました";
  // 3.
  c->nullRenderer = Ref<GraphFilter>::Adopt(CreateNullRenderer());
  if (!c->nullRenderer) return "MP3変換用 NullRender の作成に失敗しました";
  c->graph = FilterGraph::Create();
  if (!c->graph) return "MP3変換用 IGraphBuilder の作成に失敗しました";
  c->grabber = Ref<CSampleGrabber>::Adopt(CreateSampleGrabber(nullptr, &hr));
  if (!c->grabber || Failed(hr)) return "MP3変換用 CSampleGrabber の作成に失敗しました";
  // 4.
  MediaType pcm;
  pcm.majorType = MEDIATYPE_Audio;
  pcm.subType = MEDIASUBTYPE_PCM;
  if (Failed(c->grabber->SetAcceptedMediaType(&pcm))) return "サンプルグラバフィルタのメディアタイプの設定に失敗しました";
  FilterGraph* graph = c->graph.get();
  if (Failed(graph->AddFilter(c->grabber.get(), "SampleGrabber"))) {
    return "サンプルグラバフィルタのグラフへの追加に失敗しました";
  }
  if (Failed(graph->AddFilter(c->reader.get(), "MemFile"))) return "メモリファイルフィルタのグラフへの追加に失敗しました";
  Ref<GraphPin> readerOut = Ref<GraphPin>::Adopt(FindFilterPin(c->reader.get(), PinDirection::Output));
  if (!readerOut || Failed(graph->Render(readerOut.get()))) return "グラフの構築に失敗しました";
  if (Failed(graph->AddFilter(c->nullRenderer.get(), "File Renderer"))) {
    return "ヌルレンダラーフィルタのグラフへの追加に失敗しました";
  }
  // 5.
  if (!SwapRenderer(graph, c->nullRenderer.get())) return "既存レンダラーをNullレンダラーと交換する処理が失敗しました";
  // 6.
  MediaType connected;
  if (Failed(c->grabber->GetConnectedMediaType(&connected))) {
    return "音声が含まれていないか、オーディオフォーマットの取得に失敗しました。";
  }
  if (connected.formatType != FORMAT_WaveFormatEx) return "サポート外のストリームフォーマットです。";
  if (connected.format.size() < 16 || ReadLe16(connected.format.data()) != kWaveFormatPcm) {
    return "サポート外のオーディオフォーマットです。";
  }
  WaveFormatRecord f;
  f.formatTag = kWaveFormatPcm;
  f.channels = ReadLe16(connected.format.data() + 2);
  f.samplesPerSec = ReadLe32(connected.format.data() + 4);
  f.blockAlign = ReadLe16(connected.format.data() + 12);
  f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
  f.bitsPerSample = static_cast<uint16_t>(f.channels != 0 ? f.blockAlign * 8 / f.channels : 0);
  f.extraSize = 0;
  // A format the sound device cannot play would pass here as a sound of nonsense.
  if (!snd::IsPlayablePcm(f)) return "サポート外のオーディオフォーマットです。";
  state->format = f;
  // 7.
  if (Failed(c->grabber->SetCallback(&AppendGrabbedPcm, state))) return "コールバック関数を設定できません";
  state->pcmBlock = static_cast<uint8_t*>(QZ_ALLOC(0));
  state->pcmCapacity = 0;
  state->pcmSize = 0;
  if (state->pcmBlock == nullptr) return "PCMデータを格納するメモリ領域の確保に失敗しました";
  // 8. The graph is the media filter, control and event interfaces at once.
  if (Failed(graph->SetSyncSource(nullptr))) return "IMediaFilter の取得に失敗しました";
  // A run that does not start would never complete.
  if (Failed(graph->Run())) return "MP3変換の途中でエラーが発生しました";
  // 9.
  while (ProcessMessagesOnce() == 0) {
    int32_t code = 0;
    hr = graph->WaitForCompletion(kCompletionWaitMs, &code);
    if (hr == E_ABORT) continue;
    if (Failed(hr) || code == EC_ERRORABORT) return "MP3変換の途中でエラーが発生しました";
    if (code == EC_COMPLETE) {
      return state->pcmBlock == nullptr ? "PCMデータを格納するメモリ領域の再確保に失敗しました" : nullptr;
    }
  }
  return "MP3変換の途中でソフトが終了しました";
}

}  // namespace

int ConvertMp3ByGraph(SoundDecoderState* state) {
  Conversion c;
  const char* failure = Convert(state, &c);
  // Every streaming thread has ended before the PCM block, or anything else the graph
  // touches, is freed.
  c.StopGraph();
  if (failure != nullptr) {
    if (failure[0] != 0) WriteLogFormat("%s", failure);
    QZ_FREE(state->pcmBlock);
    state->pcmBlock = nullptr;
    state->pcmCapacity = 0;
    state->pcmSize = 0;
    return -1;
  }
  // 10.
  state->kind = kSoundDecoderGraphPcm;
  state->workSize = static_cast<int32_t>(state->format.avgBytesPerSec);
  state->pcmReadPosition = 0;
  return 0;
}
