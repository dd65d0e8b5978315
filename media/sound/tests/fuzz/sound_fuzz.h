// Fuzz drivers of the sound decoders. Each driver is a function taking bytes (the shape a
// coverage-guided fuzzer calls) and a main that reads files: every file named on the
// command line, or every file in a named folder, is run as it stands and in damaged forms
// (cut short at many lengths, single bytes changed), so that a corpus of valid files also
// exercises the decoders' handling of broken ones.
//
// Each driver checks what it was answered (formats the sound device plays, reads and
// conversions within their blocks, every tracked block freed at the close) and aborts the
// program on a breach.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole decoder state over a memory stream: select, read, seek about with a prefetch
// target, decode to memory, close; 0 when a decoder took the bytes, else -1.
int FuzzSoundDecoder(const uint8_t* data, size_t size);
// The sound handles over the bytes as a file image: loaded whole and as a stream, given a
// loop position, played looping and once on the manual sound device with the refills run
// in step, deleted; 0 when a load took the bytes, else -1.
int FuzzSoundHandles(const uint8_t* data, size_t size);
// The MP3 frame walk; 0 or -1 as it answered.
int FuzzMp3Walk(const uint8_t* data, size_t size);
// The audio codec layer: the first byte is the size of the format block that follows, the
// rest is source data converted in chunks of changing sizes; 0 when a stream opened.
int FuzzAudioCodec(const uint8_t* data, size_t size);

// The drivers' main: runs `input` over every file in argv (folders are walked) and its
// damaged forms, and prints how many inputs ran and how many were taken.
int RunSoundFuzzCorpus(const char* name, int (*input)(const uint8_t*, size_t), int argc, char** argv);

// Defines the byte-taking function of a driver and the file-reading main (left out with
// -DQZ_FUZZ_NO_MAIN, for a fuzzing engine that brings its own).
#ifdef QZ_FUZZ_NO_MAIN
#define QZ_SOUND_FUZZ_MAIN(name)
#else
#define QZ_SOUND_FUZZ_MAIN(name) \
  int main(int argc, char** argv) { return RunSoundFuzzCorpus(name, &FuzzOneInput, argc, argv); }
#endif
#define QZ_SOUND_FUZZ_DRIVER(name, call)                                      \
  static int FuzzOneInput(const uint8_t* data, size_t size) { return call; } \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {  \
    FuzzOneInput(data, size);                                                 \
    return 0;                                                                 \
  }                                                                           \
  QZ_SOUND_FUZZ_MAIN(name)
