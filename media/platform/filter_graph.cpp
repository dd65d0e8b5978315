// The graph: its filters, connections, rendering, state changes, completion events and
// positions; and the registries of transforms and sources.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/platform/clock.h"
#include "media/platform/file.h"
#include "media/platform/filter_graph.h"

namespace plat {
namespace {

// Chains longer than this are not built: a registry whose filters feed each other would
// otherwise render for ever.
constexpr int kMaxRenderDepth = 8;
// Bytes of a file that the sources' sniffs see.
constexpr size_t kSniffBytes = 4096;

// One registered transform: the id that removes it, the name it gets in a graph, and the function
// that makes a new instance.
struct TransformEntry {
  int id;
  std::string name;
  GraphFilterMaker make;
};

// A registered source: its id with the entry's sniff and open functions.
struct SourceEntry {
  int id;
  GraphSourceEntry entry;
};

// One mutex guards both registries and the id counter. It is a function-local static, so it exists
// before the first registration.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// The counter is shared by both lists, so ids are unique across transforms and sources. The
// built-in entries take the first ids in the order their lists are first used.
int g_nextRegistryId = 1;

std::vector<TransformEntry>& Transforms() {
  // The order here is the order rendering tries them in, and the first transform that connects is
  // kept.
  static std::vector<TransformEntry> list{{g_nextRegistryId++, "MPEG Audio Decoder", &CreateMpegAudioDecoder},
                                          {g_nextRegistryId++, "Video Decoder", &CreateVideoDecoder},
                                          {g_nextRegistryId++, "Audio Decoder", &CreateAudioDecoder}};
  return list;
}

std::vector<SourceEntry>& Sources() {
  static std::vector<SourceEntry> list{
      {g_nextRegistryId++, GraphSourceEntry{"Movie Source", &SniffMovieFile, &OpenMovieSource}}};
  return list;
}

// Problems met while rendering, kept per thread: a file is rendered on one thread.
thread_local std::vector<std::string> t_problems;
// More than this many are not kept: a file with thousands of refused streams says enough.
constexpr size_t kMaxProblems = 16;

template <class F>
void ForEachPin(GraphFilter* filter, PinDirection direction, F f) {
  // Pins are visited in index order; null pins and pins of the other direction are skipped.
  for (int i = 0, n = filter->PinCount(); i < n; ++i) {
    GraphPin* pin = filter->GetPin(i);
    if (pin != nullptr && pin->Direction() == direction) f(pin);
  }
}

// A filter that ends streams: it has a connected input and no output.
bool IsSink(GraphFilter* filter) {
  // For example, a renderer whose one input is connected counts as a sink, while a decoder with an
  // output does not, however it is connected.
  bool connectedInput = false, output = false;
  for (int i = 0, n = filter->PinCount(); i < n; ++i) {
    GraphPin* pin = filter->GetPin(i);
    if (pin == nullptr) continue;
    if (pin->Direction() == PinDirection::Output) output = true;
    if (pin->Direction() == PinDirection::Input && pin->IsConnected()) connectedInput = true;
  }
  return connectedInput && !output;
}

// Breaks both ends of a pin's connection.
void DisconnectBoth(GraphPin* pin) {
  // The peer end is broken first, then this one; a pin without a connection only has its own
  // Disconnect called.
  if (GraphPin* peer = pin->ConnectedTo()) peer->Disconnect();
  pin->Disconnect();
}

}  // namespace

void NoteGraphProblem(const std::string& text) {
  // A repeated note is dropped, and so is every note after the sixteenth distinct one.
  if (t_problems.size() < kMaxProblems &&
      std::find(t_problems.begin(), t_problems.end(), text) == t_problems.end()) {
    t_problems.push_back(text);
  }
}

std::vector<std::string> TakeGraphProblems() {
  std::vector<std::string> taken;
  // Swapping empties the thread's list, so each call returns only the notes since the previous
  // one.
  taken.swap(t_problems);
  return taken;
}

int AddGraphTransform(const char* name, GraphFilterMaker make) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  // The id is returned for RemoveGraphTransform; the name is copied, so the caller's string need
  // not outlive the entry.
  const int id = g_nextRegistryId++;
  Transforms().push_back({id, name, make});
  return id;
}

void RemoveGraphTransform(int id) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto& list = Transforms();
  // An id that is not registered leaves the list unchanged.
  list.erase(std::remove_if(list.begin(), list.end(), [id](const TransformEntry& e) { return e.id == id; }),
             list.end());
}

int AddGraphSource(const GraphSourceEntry& entry) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  const int id = g_nextRegistryId++;
  Sources().push_back({id, entry});
  return id;
}

void RemoveGraphSource(int id) {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto& list = Sources();
  list.erase(std::remove_if(list.begin(), list.end(), [id](const SourceEntry& e) { return e.id == id; }), list.end());
}

// new(std::nothrow) gives null instead of throwing when memory runs out.
Ref<FilterGraph> FilterGraph::Create() { return Ref<FilterGraph>::Adopt(new (std::nothrow) FilterGraph); }

FilterGraph::~FilterGraph() {
  // Filters are stopped, then every pin of every filter is disconnected before any filter is
  // released, so no release happens while a peer still points at its pins.
  Stop();
  for (GraphFilter* f : filters_) {
    for (int i = 0, n = f->PinCount(); i < n; ++i) {
      if (GraphPin* pin = f->GetPin(i)) DisconnectBoth(pin);
    }
  }
  for (GraphFilter* f : filters_) {
    f->graph_ = nullptr;
    f->name_.clear();
    f->Release();
  }
}

bool FilterGraph::Contains(GraphFilter* filter) {
  return std::find(filters_.begin(), filters_.end(), filter) != filters_.end();
}

HRESULT FilterGraph::AddFilter(GraphFilter* filter, const char* name) {
  if (filter == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  // A filter that already belongs to this or another graph is refused.
  if (Contains(filter) || filter->graph_ != nullptr) return E_INVALIDARG;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  std::string unique = name != nullptr ? name : "";
  auto taken = [this](const std::string& n) {
    return std::any_of(filters_.begin(), filters_.end(), [&n](GraphFilter* f) { return f->name_ == n; });
  };
  // Suffixes are built from the original name each time: a second "Video Decoder" becomes "Video
  // Decoder 0001", a third "Video Decoder 0002".
  for (int i = 1; taken(unique) && i < 10000; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %04d", i);
    unique = std::string(name != nullptr ? name : "") + suffix;
  }
  // The graph keeps its own reference until RemoveFilter or its destructor releases it.
  filter->AddRef();
  filter->graph_ = this;
  filter->name_ = unique;
  filters_.push_back(filter);
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(GraphFilter* filter) {
  CriticalSectionGuard guard(graphLock_);
  if (!Contains(filter)) return VFW_E_NOT_FOUND;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  for (int i = 0, n = filter->PinCount(); i < n; ++i) {
    if (GraphPin* pin = filter->GetPin(i)) DisconnectBoth(pin);
  }
  filters_.erase(std::find(filters_.begin(), filters_.end(), filter));
  filter->graph_ = nullptr;
  filter->name_.clear();
  filter->Release();
  return S_OK;
}

std::vector<Ref<GraphFilter>> FilterGraph::Filters() {
  CriticalSectionGuard guard(graphLock_);
  // The filters are returned as references, so the caller can keep them after the lock is
  // released.
  return std::vector<Ref<GraphFilter>>(filters_.begin(), filters_.end());
}

HRESULT FilterGraph::FindFilterByName(const char* name, GraphFilter** filter) {
  if (name == nullptr || filter == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  for (GraphFilter* f : filters_) {
    if (f->name_ == name) {
      // The caller gets an added reference and must release it.
      f->AddRef();
      *filter = f;
      return S_OK;
    }
  }
  *filter = nullptr;
  return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(GraphPin* output, GraphPin* input, const MediaType* type) {
  if (output == nullptr || input == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  auto* out = dynamic_cast<OutputPin*>(output);
  auto* in = dynamic_cast<InputPin*>(input);
  // The casts decide direction: the first pin must be an output and the second an input. Both
  // filters must be in this graph, and connecting is allowed only while stopped.
  if (out == nullptr || in == nullptr) return VFW_E_INVALID_DIRECTION;
  if (!Contains(out->Filter()) || !Contains(in->Filter())) return VFW_E_NOT_FOUND;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  return out->Connect(in, type);
}

HRESULT FilterGraph::Connect(GraphPin* output, GraphPin* input) {
  const HRESULT direct = ConnectDirect(output, input, nullptr);
  // These failures cannot be helped by a filter in between, so they are returned. Any other
  // failure, such as a type the two pins do not share, tries one registered transform.
  if (Succeeded(direct) || direct == E_POINTER || direct == VFW_E_INVALID_DIRECTION || direct == VFW_E_NOT_FOUND ||
      direct == VFW_E_NOT_STOPPED || direct == VFW_E_ALREADY_CONNECTED) {
    return direct;
  }
  // graphLock_ is taken again by AddFilter and ConnectDirect inside, so it has to admit re-entry
  // by the same thread.
  CriticalSectionGuard guard(graphLock_);
  return ConnectThrough(output, input, 0);
}

// One registered transform between the two pins.
HRESULT FilterGraph::ConnectThrough(GraphPin* output, GraphPin* input, int) {
  std::vector<TransformEntry> transforms;
  {
    std::lock_guard<std::mutex> registry(RegistryMutex());
    // The registry is copied and its mutex released before any maker runs.
    transforms = Transforms();
  }
  for (const TransformEntry& t : transforms) {
    // Adopt takes the maker's reference, and AddFilter adds the graph's own, so a removed filter
    // is freed when f goes out of scope.
    Ref<GraphFilter> f = Ref<GraphFilter>::Adopt(t.make());
    if (!f || Failed(AddFilter(f.get(), t.name.c_str()))) continue;
    bool joined = false;
    ForEachPin(f.get(), PinDirection::Input, [&](GraphPin* in) {
      if (joined || in->IsConnected() || Failed(ConnectDirect(output, in, nullptr))) return;
      ForEachPin(f.get(), PinDirection::Output, [&](GraphPin* out) {
        if (!joined && !out->IsConnected() && Succeeded(ConnectDirect(out, input, nullptr))) joined = true;
      });
      // An input connected to the upstream output is undone when none of the transform's outputs
      // reaches the downstream input, so the next input or transform starts from a free output.
      if (!joined) DisconnectBoth(in);
    });
    if (joined) return S_OK;
    RemoveFilter(f.get());
  }
  return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Disconnect(GraphPin* pin) {
  if (pin == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  if (!Contains(pin->Filter())) return VFW_E_NOT_FOUND;
  return pin->Disconnect();
}

HRESULT FilterGraph::Render(GraphPin* output) {
  if (output == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  if (output->Direction() != PinDirection::Output) return VFW_E_INVALID_DIRECTION;
  if (!Contains(output->Filter())) return VFW_E_NOT_FOUND;
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  return RenderPin(output, 0);
}

// Each level of a chain adds one to depth; once it is past 8, rendering fails, which stops
// transforms that feed each other.
HRESULT FilterGraph::RenderPin(GraphPin* output, int depth) {
  auto* out = dynamic_cast<OutputPin*>(output);
  if (out == nullptr) return VFW_E_INVALID_DIRECTION;
  if (out->IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (depth > kMaxRenderDepth) return VFW_E_CANNOT_RENDER;

  // A free input of a filter already in the graph whose own outputs render in turn.
  auto tryFilter = [&](GraphFilter* f) {
    bool rendered = false;
    ForEachPin(f, PinDirection::Input, [&](GraphPin* pin) {
      auto* in = static_cast<InputPin*>(pin);
      // A free input takes the output; then the filter's own outputs must render one level deeper,
      // or the input is disconnected and the next one is tried.
      if (rendered || in->IsConnected() || Failed(out->Connect(in, nullptr))) return;
      if (Succeeded(RenderOutputs(f, depth + 1))) {
        rendered = true;
      } else {
        DisconnectBoth(in);
      }
    });
    return rendered;
  };
  // Iterates a copy, because the nested rendering inside tryFilter adds filters to filters_.
  for (GraphFilter* f : std::vector<GraphFilter*>(filters_)) {
    if (f != out->Filter() && tryFilter(f)) return S_OK;
  }

  std::vector<TransformEntry> transforms;
  {
    std::lock_guard<std::mutex> registry(RegistryMutex());
    transforms = Transforms();
  }
  // Registered transforms are tried only when no filter already in the graph takes the pin.
  for (const TransformEntry& t : transforms) {
    Ref<GraphFilter> f = Ref<GraphFilter>::Adopt(t.make());
    if (!f || Failed(AddFilter(f.get(), t.name.c_str()))) continue;
    if (tryFilter(f.get())) return S_OK;
    RemoveFilter(f.get());
  }

  // Audio that nothing else takes ends in the audio renderer.
  Ref<GraphFilter> audio = Ref<GraphFilter>::Adopt(CreateAudioRenderer());
  // The audio renderer is the last choice, after every transform; it is removed again when it does
  // not take the pin.
  if (audio && Succeeded(AddFilter(audio.get(), "Audio Renderer"))) {
    if (tryFilter(audio.get())) return S_OK;
    RemoveFilter(audio.get());
  }
  return VFW_E_CANNOT_RENDER;
}

// Renders every free output of a filter: S_OK when all render, VFW_S_PARTIAL_RENDER when
// some do, a failure when none does. A filter without outputs ends the chain.
HRESULT FilterGraph::RenderOutputs(GraphFilter* filter, int depth) {
  int outputs = 0, rendered = 0;
  ForEachPin(filter, PinDirection::Output, [&](GraphPin* pin) {
    // Outputs already connected are neither counted nor rendered, so a filter whose outputs are
    // all connected also gives S_OK.
    if (pin->IsConnected()) return;
    ++outputs;
    if (Succeeded(RenderPin(pin, depth))) ++rendered;
  });
  if (outputs == 0 || rendered == outputs) return S_OK;
  // For example, two free outputs of which one renders give VFW_S_PARTIAL_RENDER.
  return rendered > 0 ? VFW_S_PARTIAL_RENDER : VFW_E_CANNOT_RENDER;
}

HRESULT FilterGraph::RenderFile(const char* path) {
  if (path == nullptr) return E_POINTER;
  const int fd = OpenFile(path, FileOpen::ReadExisting);
  // Both an open failure and a read failure are answered with kFileNotFound.
  if (fd < 0) return kFileNotFound;
  uint8_t head[kSniffBytes];
  // Reads at most 4096 bytes from the start; a shorter file is sniffed on the bytes it has.
  const int64_t got = ReadFileAt(fd, head, sizeof head, 0);
  CloseFile(fd);
  if (got < 0) return kFileNotFound;
  std::vector<SourceEntry> sources;
  {
    std::lock_guard<std::mutex> registry(RegistryMutex());
    sources = Sources();
  }
  // The file is read and the registry copied before graphLock_ is taken, so that work happens
  // outside the graph lock.
  CriticalSectionGuard guard(graphLock_);
  if (state_ != FilterState::Stopped) return VFW_E_NOT_STOPPED;
  for (const SourceEntry& s : sources) {
    // Sources are tried in registry order, and the first whose sniff matches decides: its failures
    // end the call without trying another source.
    if (!s.entry.sniff(head, size_t(got))) continue;
    HRESULT hr = S_OK;
    Ref<GraphFilter> f = Ref<GraphFilter>::Adopt(s.entry.open(path, &hr));
    if (!f) return Failed(hr) ? hr : E_FAIL;
    hr = AddFilter(f.get(), path);
    if (Failed(hr)) return hr;
    hr = RenderOutputs(f.get(), 0);
    // A source none of whose outputs renders is removed again; a partial render keeps it and
    // returns the partial code.
    if (Failed(hr)) RemoveFilter(f.get());
    return hr;
  }
  return VFW_E_UNSUPPORTED_STREAM;
}

// Only a null clock is accepted, which changes nothing.
HRESULT FilterGraph::SetSyncSource(ReferenceClock* clock) { return clock == nullptr ? S_OK : E_NOTIMPL; }

std::vector<GraphFilter*> FilterGraph::DownstreamFirst() {
  std::vector<GraphFilter*> order;
  std::vector<GraphFilter*> seen;
  // A depth-first walk along output connections that appends a filter after all it feeds. Source
  // to decoder to renderer gives renderer, decoder, source. The seen list stops cycles, and peers
  // in other graphs are not followed.
  auto visit = [&](auto& self, GraphFilter* f) -> void {
    if (std::find(seen.begin(), seen.end(), f) != seen.end()) return;
    seen.push_back(f);
    ForEachPin(f, PinDirection::Output, [&](GraphPin* pin) {
      if (GraphPin* peer = pin->ConnectedTo()) {
        if (Contains(peer->Filter())) self(self, peer->Filter());
      }
    });
    order.push_back(f);
  };
  for (GraphFilter* f : filters_) visit(visit, f);
  return order;
}

void FilterGraph::ResetCompletion(bool running) {
  std::lock_guard<std::mutex> guard(eventMutex_);
  completion_ = 0;
  completedSinks_.clear();
  sinksAtRun_ = 0;
  if (!running) return;
  // Sinks are counted only when a run starts from stopped; NotifyEvent waits for that many
  // distinct completions.
  for (GraphFilter* f : filters_) sinksAtRun_ += IsSink(f) ? 1 : 0;
}

// The graph's time units are the performance counter divided by 100.
int64_t GraphClockNow() { return int64_t(PerfCounter() / 100); }

int64_t FilterGraph::NowUnits() const { return GraphClockNow(); }

HRESULT FilterGraph::Pause() {
  CriticalSectionGuard guard(graphLock_);
  if (state_ == FilterState::Paused) return S_OK;
  // Only a start from stopped resets completion and counts the sinks; Paused after Running keeps
  // them.
  if (state_ == FilterState::Stopped) ResetCompletion(true);
  for (GraphFilter* f : DownstreamFirst()) {
    const HRESULT hr = f->Pause();
    if (Failed(hr)) {
      // One filter's failure stops every filter, downstream first, and the graph ends up stopped
      // with its position advanced by any running time.
      for (GraphFilter* g : DownstreamFirst()) g->Stop();
      if (state_ == FilterState::Running) positionBase_ += NowUnits() - runStartedAt_;
      pausedStreamTime_ = 0;
      state_ = FilterState::Stopped;
      return hr;
    }
  }
  if (state_ == FilterState::Running) {
    const int64_t ran = NowUnits() - runStartedAt_;
    positionBase_ += ran;
    // The running time is added to the position and to the stream time a later Run continues from.
    pausedStreamTime_ += ran;
  }
  state_ = FilterState::Paused;
  return S_OK;
}

HRESULT FilterGraph::Run() {
  CriticalSectionGuard guard(graphLock_);
  if (state_ == FilterState::Running) return S_OK;
  if (state_ == FilterState::Stopped) {
    const HRESULT hr = Pause();
    if (Failed(hr)) return hr;
  }
  {
    // A run without sinks has nothing to wait for.
    std::lock_guard<std::mutex> events(eventMutex_);
    // Sets completion at once when no sinks were counted, so WaitForCompletion does not wait for
    // ever.
    if (sinksAtRun_ == 0 && completion_ == 0) completion_ = EC_COMPLETE;
  }
  eventSignal_.notify_all();
  runStartedAt_ = NowUnits();
  state_ = FilterState::Running;
  // Stream time goes on from where the pause left it.
  const int64_t streamStart = runStartedAt_ - pausedStreamTime_;
  for (GraphFilter* f : DownstreamFirst()) {
    const HRESULT hr = f->Run(streamStart);
    if (Failed(hr)) {
      // A filter that fails to run stops the whole graph, the filters already running included.
      Stop();
      return hr;
    }
  }
  return S_OK;
}

HRESULT FilterGraph::Stop() {
  CriticalSectionGuard guard(graphLock_);
  if (state_ == FilterState::Stopped) return S_OK;
  // Sinks first, so that nothing downstream holds a thread that a source waits for.
  for (GraphFilter* f : DownstreamFirst()) f->Stop();
  // The running time is kept in the position before the state leaves Running.
  if (state_ == FilterState::Running) positionBase_ += NowUnits() - runStartedAt_;
  // Clearing the paused stream time makes the next run start its stream time from zero.
  pausedStreamTime_ = 0;
  state_ = FilterState::Stopped;
  ResetCompletion(false);
  return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(uint32_t timeoutMs, int32_t* eventCode) {
  if (eventCode == nullptr) return E_POINTER;
  std::unique_lock<std::mutex> lock(eventMutex_);
  auto done = [this] { return completion_ != 0; };
  // The predicate guards against spurious wakeups. Completion stays set until the next reset, so
  // later waits return at once.
  if (timeoutMs == kInfinite) {
    eventSignal_.wait(lock, done);
  } else if (!eventSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
    *eventCode = 0;
    // A timeout answers E_ABORT and an event code of 0.
    return E_ABORT;
  }
  *eventCode = completion_;
  return S_OK;
}

void FilterGraph::NotifyEvent(GraphFilter* from, int32_t code, intptr_t, intptr_t) {
  {
    std::lock_guard<std::mutex> guard(eventMutex_);
    if (code == EC_COMPLETE) {
      // Each filter counts once however often it reports completion, and the reporter is not
      // checked to be a sink. With two renderers, completion needs both.
      if (std::find(completedSinks_.begin(), completedSinks_.end(), from) == completedSinks_.end()) {
        completedSinks_.push_back(from);
      }
      if (completion_ == 0 && int(completedSinks_.size()) >= sinksAtRun_) completion_ = EC_COMPLETE;
    } else if (code == EC_ERRORABORT && completion_ == 0) {
      completion_ = EC_ERRORABORT;
    }
  }
  eventSignal_.notify_all();
}

HRESULT FilterGraph::GetStopPosition(int64_t* position) {
  if (position == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  // A stop position set through SetPositions takes precedence; otherwise the longest duration any
  // filter reports is used, and E_NOTIMPL comes when none reports one.
  if (stopPosition_ >= 0) {
    *position = stopPosition_;
    return S_OK;
  }
  int64_t longest = -1;
  for (GraphFilter* f : filters_) {
    int64_t d = 0;
    if (Succeeded(f->GetDuration(&d))) longest = std::max(longest, d);
  }
  if (longest < 0) return E_NOTIMPL;
  *position = longest;
  return S_OK;
}

HRESULT FilterGraph::GetCurrentPosition(int64_t* position) {
  if (position == nullptr) return E_POINTER;
  CriticalSectionGuard guard(graphLock_);
  int64_t p = positionBase_;
  if (state_ == FilterState::Running) p += NowUnits() - runStartedAt_;
  // The position does not run past the end of the streams.
  int64_t stop = 0;
  // For example, a position base of 500 plus 200 units of running gives 700, which a stop at 600
  // lowers to 600.
  if (Succeeded(GetStopPosition(&stop)) && p > stop) p = stop;
  *position = p;
  return S_OK;
}

HRESULT FilterGraph::SetPositions(const int64_t* current, uint32_t currentFlags, const int64_t* stop,
                                  uint32_t stopFlags) {
  const auto known = [](uint32_t f) { return f == AM_SEEKING_NoPositioning || f == AM_SEEKING_AbsolutePositioning; };
  // Only no positioning or absolute positioning is accepted; a pointer is needed only for a value
  // that is set.
  if (!known(currentFlags) || !known(stopFlags)) return E_INVALIDARG;
  if ((currentFlags != AM_SEEKING_NoPositioning && current == nullptr) ||
      (stopFlags != AM_SEEKING_NoPositioning && stop == nullptr)) {
    return E_POINTER;
  }
  CriticalSectionGuard guard(graphLock_);
  // A negative stop is treated as 0, and the stop is set even when the current position is not
  // moved.
  if (stopFlags == AM_SEEKING_AbsolutePositioning) stopPosition_ = *stop < 0 ? 0 : *stop;
  if (currentFlags == AM_SEEKING_NoPositioning) return S_OK;
  // A move restarts the streams from the new position in the state the graph was in.
  const FilterState was = state_;
  // Every filter is stopped before the new position is given to each; the earlier state is then
  // restored by Pause or Run, whose result is returned.
  Stop();
  const int64_t target = *current < 0 ? 0 : *current;
  for (GraphFilter* f : filters_) f->SetStreamPosition(target);
  positionBase_ = target;
  if (was == FilterState::Paused) return Pause();
  if (was == FilterState::Running) return Run();
  return S_OK;
}

HRESULT FilterGraph::SetVolume(int32_t volume) {
  // The volume ranges from -10000 to 0. It is stored before graphLock_ is taken, so GetVolume
  // needs no lock.
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  volume_.store(volume);
  CriticalSectionGuard guard(graphLock_);
  // Each filter is told both levels; only the ones that play audio are expected to act on them.
  for (GraphFilter* f : filters_) f->AudioLevelsChanged(volume, balance_.load());
  return S_OK;
}

HRESULT FilterGraph::GetVolume(int32_t* volume) {
  if (volume == nullptr) return E_POINTER;
  *volume = volume_.load();
  return S_OK;
}

HRESULT FilterGraph::SetBalance(int32_t balance) {
  // The balance ranges from -10000 to 10000, and each filter is told both levels together with the
  // current volume.
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  balance_.store(balance);
  CriticalSectionGuard guard(graphLock_);
  for (GraphFilter* f : filters_) f->AudioLevelsChanged(volume_.load(), balance);
  return S_OK;
}

HRESULT FilterGraph::GetBalance(int32_t* balance) {
  if (balance == nullptr) return E_POINTER;
  *balance = balance_.load();
  return S_OK;
}

}  // namespace plat
