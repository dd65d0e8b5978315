// Fuzz driver of the movie source and the movie decoders: the input, written to a file,
// is sniffed, opened by the movie source and rendered into a graph ending in a sink that
// takes each picture as it comes and in the audio renderer (no sound device: the sound is
// dropped as it comes); the graph runs to its end, is stopped and released.
//
// The input's file lives only while the source opens it: the source reads through a
// descriptor of its own, so the file is removed as soon as the open returns and no copy
// of any input stays in the temporary folder, input after input in one fuzzing process.
//
// The driver checks what it was answered: a sniff that took the file opens or refuses it
// without a fault; every picture fills the size its type gives, within the bound on
// picture sizes; the graph ends within 20 s (a damaged file never runs for ever). A
// breach aborts the program.
//
// LLVMFuzzerTestOneInput takes one input; the main below (left out with -DQZ_FUZZ_NO_MAIN)
// runs it over the files given on the command line (folders are walked) and, with
// --mutations N, over N damaged copies of each: cut short, bytes changed, runs of bytes
// zeroed or copied elsewhere.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/platform/filter_graph.h"

namespace {

using namespace plat;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "movie_fuzz: %s\n", what);
  std::abort();
}

int g_opened = 0;
int g_pictures = 0;

class PictureSink : public RendererFilter {
 public:
  PictureSink() : RendererFilter("In") {}

 protected:
  HRESULT CheckMediaType(const MediaType& type) override {
    VideoInfo v;
    return type.majorType == MEDIATYPE_Video && type.subType == MEDIASUBTYPE_RGB24 && ReadVideoInfo(type, &v)
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT SetMediaType(const MediaType& type) override {
    ReadVideoInfo(type, &info_);
    const int64_t rows = info_.height < 0 ? -int64_t{info_.height} : info_.height;
    if (info_.width < 1 || rows < 1 || info_.width * rows > kMaxMoviePixels) Fault("a picture size beyond the bound");
    bytes_ = ((int64_t{info_.width} * 3 + 3) & ~int64_t{3}) * rows;
    return S_OK;
  }
  HRESULT DoRenderSample(MediaSample* s) override {
    if (s->ActualDataLength() != bytes_ || s->Size() < bytes_) Fault("a picture that does not fill its type");
    ++g_pictures;
    return S_OK;
  }

 private:
  VideoInfo info_{};
  int64_t bytes_ = 0;
};

// The file the inputs are written to, in the library's path form.
const std::string& InputFile(std::string* windowsPath) {
  static const std::string posix = [] {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base ? base : "/tmp") + "/qz_movie_fuzz_" + std::to_string(::getpid());
  }();
  static const std::string windows = [] {
    std::string w = "Z:";
    for (char c : posix) w.push_back(c == '/' ? '\\' : c);
    return w;
  }();
  *windowsPath = windows;
  return posix;
}

int FuzzMovieGraph(const uint8_t* data, size_t size) {
  std::string path;
  const std::string& file = InputFile(&path);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  SniffMovieFile(data, std::min<size_t>(size, 4096));
  HRESULT hr = S_OK;
  Ref<GraphFilter> source = Ref<GraphFilter>::Adopt(OpenMovieSource(path.c_str(), &hr));
  std::remove(file.c_str());
  TakeGraphProblems();
  if (!source) {
    if (Succeeded(hr)) Fault("no source and no failure");
    return -1;
  }
  ++g_opened;
  {
    Ref<FilterGraph> graph = FilterGraph::Create();
    Ref<PictureSink> sink = Ref<PictureSink>::Adopt(new PictureSink);
    graph->AddFilter(sink.get(), "Pictures");
    graph->AddFilter(source.get(), "Source");
    for (int i = 0; i < source->PinCount(); ++i) graph->Render(source->GetPin(i));
    TakeGraphProblems();
    int64_t duration = 0;
    graph->GetStopPosition(&duration);
    if (Succeeded(graph->Run())) {
      int32_t code = 0;
      if (graph->WaitForCompletion(20000, &code) != S_OK) Fault("the graph did not end");
      // Once more from the start, as a looping movie does.
      const int64_t start = 0;
      graph->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
      graph->Pause();
    }
    graph->Stop();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMovieGraph(data, size);
  return 0;
}

#ifndef QZ_FUZZ_NO_MAIN

namespace {

uint64_t g_state = 0x2545F4914F6CDD1Dull;

uint64_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return g_state;
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& input) {
  std::vector<uint8_t> out = input;
  const int edits = 1 + int(Next() % 4);
  for (int e = 0; e < edits && !out.empty(); ++e) {
    const size_t at = Next() % out.size();
    switch (Next() % 5) {
      case 0: out[at] ^= uint8_t(1u << (Next() % 8)); break;
      case 1: out[at] = uint8_t(Next()); break;
      case 2: std::fill(out.begin() + long(at), out.begin() + long(std::min(out.size(), at + 1 + Next() % 256)), 0); break;
      case 3: {  // a run copied over another place
        const size_t from = Next() % out.size();
        const size_t n = std::min({out.size() - from, out.size() - at, size_t(1 + Next() % 512)});
        std::memmove(&out[at], &out[from], n);
        break;
      }
      default: out.resize(at); break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int mutations = 0;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc) {
      mutations = std::atoi(argv[++i]);
      continue;
    }
    const std::filesystem::path path(argv[i]);
    if (!std::filesystem::is_directory(path)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) inside.push_back(entry.path());
    }
    std::sort(inside.begin(), inside.end());
    paths.insert(paths.end(), inside.begin(), inside.end());
  }
  int runs = 0;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FuzzMovieGraph(input.data(), input.size());
    ++runs;
    for (int m = 0; m < mutations; ++m) {
      const std::vector<uint8_t> damaged = Mutate(input);
      FuzzMovieGraph(damaged.data(), damaged.size());
      ++runs;
    }
  }
  std::printf("movie_fuzz: %d inputs, %d opened, %d pictures\n", runs, g_opened, g_pictures);
  return 0;
}

#endif
