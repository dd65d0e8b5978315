// Image loaders: a picture file, or a picture held in memory, becomes a BaseImage.
//
// The loader core opens a stream over the file or the memory block, tries the loaders of
// ImageLoaderTable in order (BMP, JPEG, PNG, BGRA, TGA, DDS) until one accepts the data,
// optionally mirrors the result left to right, and hands the image to the caller. A
// picture may come with a separate alpha image: from the file whose name has "_a" before
// its first '.', or from a second memory block.
//
// Every loader reads only through the stream, allocates the pixel block through the
// tracked allocator (it passes to the caller with the image), answers 0 or -1, and on -1
// frees what it allocated. Sizes read from a file are checked against the stream's length
// in 64-bit arithmetic; each side of a picture is at most kMaxLoadedImageSide pixels, and
// a picture of more than kMaxLoadedImagePixels pixels is refused, with a log line, before
// anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/core/stream.h"
#include "media/graphics/base_image.h"

// The longest side of a picture that the loaders accept (the TGA loader keeps its own
// smaller limit of 8192).
constexpr int kMaxLoadedImageSide = 16384;
// The most pixels a picture may declare (8192 x 8192). A few damaged bytes can declare any
// size, and the libraries decode such a file into a block of its declared size: this bound
// keeps a small file from asking for hundreds of megabytes.
constexpr int64_t kMaxLoadedImagePixels = int64_t(1) << 26;

using ImageLoaderFunction = int (*)(StreamDescriptor* stream, BaseImage* image);

// The loaders in the order in which they are tried, ended by a null entry.
extern const ImageLoaderFunction ImageLoaderTable[];

// Loads the picture (from the file `path` when fromMemory is 0, else from data/size) into
// image; -1 when it fails. Then by alphaMode: 0 the alpha image from the file named by
// MakeAlphaImageFileName(path), 1 from alphaData/alphaSize, anything else none. Answers 0
// when an alpha image was loaded into alphaImage, 1 when none was (not asked for, or its
// load failed; alphaImage is then left as it was). The mirror flag applies to both.
int LoadBaseImage(const char* path, const void* data, size_t size, int fromMemory, const void* alphaData,
                  size_t alphaSize, int alphaMode, BaseImage* image, BaseImage* alphaImage, int mirror);
// The picture alone; 0 or -1.
int LoadSingleBaseImage(const char* path, const void* data, size_t size, int fromMemory, BaseImage* image,
                        int mirror);
// One load: stream, loaders, optional mirroring. On failure -1 and the caller's record
// is left untouched.
int LoadBaseImageCore(const char* path, const void* data, size_t size, int fromMemory, int mirror, BaseImage* image);
// Runs the loader table over the stream (seeked to 0 before each loader); 0 or -1.
int TryImageLoaders(StreamDescriptor* stream, BaseImage* image);

int LoadBmpImage(StreamDescriptor* stream, BaseImage* image);
int LoadJpegImage(StreamDescriptor* stream, BaseImage* image);
int LoadPngImage(StreamDescriptor* stream, BaseImage* image);
int LoadBgraImage(StreamDescriptor* stream, BaseImage* image);
int LoadTgaImage(StreamDescriptor* stream, BaseImage* image);
int LoadDdsImage(StreamDescriptor* stream, BaseImage* image);
