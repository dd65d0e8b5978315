// What the movie source and the movie decoders share: the demuxing and decoding
// libraries' headers (seen by these files of the platform layer only), the media type of
// a compressed stream and its parameters, and times in the graph's 100 ns units.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>

#include "media/platform/filter_graph.h"

namespace plat {

// The graph's time unit as a rational of the libraries.
inline constexpr AVRational kGraphTimeBase{1, int(kUnitsPerSecond)};

// Times from a damaged file can be anything: graph times are kept within this, so that
// sums and differences of two of them never overflow.
inline constexpr int64_t kMaxStreamTime = int64_t{1} << 60;
int64_t ClampStreamTime(int64_t t);

// Once per process: the libraries say nothing on stderr (a damaged file would fill it),
// and no block they allocate may exceed kMaxMovieAllocation.
void SetUpMovieLibraries();

// A count read from a damaged file can ask the libraries for gigabytes. The largest block a
// movie needs is a plane of its largest picture (kMaxMoviePixels) at 4 bytes a pixel;
// beyond this the libraries' allocations fail, and so does the file or picture that asked.
inline constexpr size_t kMaxMovieAllocation = size_t(kMaxMoviePixels) * 4 + (size_t{1} << 20);

// The media type of a stream of the file: video or audio, MEDIASUBTYPE_CodecPackets,
// FORMAT_CodecParameters with the codec parameters and the average time per frame (0 when
// unknown).
MediaType MakeCodecStreamType(const AVStream* stream);
// Reads such a type back into `parameters` (made by the caller); false for another type
// or a format block that does not hold what it says.
bool ReadCodecStreamType(const MediaType& type, AVCodecParameters* parameters, int64_t* averageTimePerFrame);

// A codec context for the parameters, open, with packet times in graph units; null with
// a reason when the libraries have no decoder for it or it does not open.
AVCodecContext* OpenStreamDecoder(const AVCodecParameters* parameters, const char** why);

}  // namespace plat
