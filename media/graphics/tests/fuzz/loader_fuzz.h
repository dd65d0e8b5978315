// Fuzz drivers of the image loaders. Each driver is a function taking bytes (the shape a
// coverage-guided fuzzer calls) and a main that reads files: every file named on the
// command line, or every file in a named folder, is run as it stands and in damaged
// forms (cut short at many lengths, single bytes changed), so that a corpus of valid
// files also exercises the loaders' handling of broken ones.
//
// After each load the driver checks what the loader answered: a loaded image lies inside
// its pixel block, converts to 32-bit ARGB, and its release frees every block the load
// made. A breach aborts the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/graphics/image_loader.h"

// Runs one loader over the bytes from a memory stream and checks the result; 0 or -1 as
// the loader answered.
int FuzzImageLoader(ImageLoaderFunction loader, const uint8_t* data, size_t size);
// The whole table through the loader core, mirrored; 0 or -1.
int FuzzLoaderTable(const uint8_t* data, size_t size);

// The drivers' main: runs `input` over every file in argv (folders are walked) and its
// damaged forms, and prints how many inputs ran and how many loaded.
int RunFuzzCorpus(const char* name, int (*input)(const uint8_t*, size_t), int argc, char** argv);

// Defines the byte-taking function of a driver and the file-reading main (left out with
// -DQZ_FUZZ_NO_MAIN, for a fuzzing engine that brings its own).
#ifdef QZ_FUZZ_NO_MAIN
#define QZ_FUZZ_MAIN(name)
#else
#define QZ_FUZZ_MAIN(name) \
  int main(int argc, char** argv) { return RunFuzzCorpus(name, &FuzzOneInput, argc, argv); }
#endif
#define QZ_FUZZ_DRIVER(name, call)                                            \
  static int FuzzOneInput(const uint8_t* data, size_t size) { return call; } \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {  \
    FuzzOneInput(data, size);                                                 \
    return 0;                                                                 \
  }                                                                           \
  QZ_FUZZ_MAIN(name)
