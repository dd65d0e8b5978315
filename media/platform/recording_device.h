// The recording device: an implementation of the graphics device layer on the processor,
// for tests and acceptance checks. Textures and surfaces are CPU blocks in their own
// format: locks, colour fills, colour clears, nearest-pixel stretches, surface updates
// and render-target reads work on their bytes; draws are recorded, not rasterised.
//
// Every call of the adapter, the device and their objects is recorded in order: `op` is
// the method's name, `args` its arguments in order (floats as their bits, a rectangle or
// point as its fields, a null rectangle or point as nothing), `data` the bytes that its
// pointers hand over, in argument order (vertices, indices, matrices, constants, shader
// code, declarations, present parameters with the window left out). An object argument
// is recorded as the object's id, a number the recording device gives each object it
// makes (0 for none); a method of an object other than the device and the adapter
// records the object's id first.
//
// Failures can be injected through the options, and misuse is noted as a fault: a draw
// outside a scene, a scene begun twice or ended while none is open, a present inside a
// scene, an object released twice or used after its release.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/platform/graphics_device.h"

namespace plat::gfx {

struct RecordingOptions {
  std::vector<uint32_t> refusedFormats;  // format and depth checks say no
  bool refuseHardwareDevice = false, refuseSoftwareDevice = false;
  bool noBlendOperation = false, squareTexturesOnly = false;
  uint32_t shaderVersion = 0;  // 0x200: shader model 2.0
  uint32_t maxTextureSize = 2048;
  int failPresents = 0;  // the next n presents fail
  bool record = true;
  // Clears and colour fills write the surfaces' bytes; benchmarks of the library's own
  // side switch this off along with the record.
  bool fillPixels = true;
};

struct RecordedCall {
  std::string op;
  std::vector<int64_t> args;
  std::vector<uint8_t> data;
};

// One adapter opened on the recording device, with everything made through it.
class RecordingDevice {
 public:
  explicit RecordingDevice(const RecordingOptions& options);
  ~RecordingDevice();
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  const std::vector<RecordedCall>& Calls() const;
  void ClearCalls();
  // The calls of one method, in order.
  std::vector<RecordedCall> CallsOf(const std::string& op) const;

  // The id of an object made here (any of the layer's object pointers), 0 for others.
  int IdOf(const void* object) const;
  // Objects made by Create calls (the adapter and devices included) and not released.
  int LiveObjects() const;
  const std::vector<std::string>& Faults() const;
  bool InScene() const;
  // The present parameters of the last device made.
  const PresentParameters& LastPresentParameters() const;

  // The adapter and its objects (recording_device.cpp).
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// The next OpenAdapter opens a recording device with these options.
void UseRecordingDevice(const RecordingOptions& options = {});
// The recording device of the last start-up (the last OpenAdapter), or null.
RecordingDevice* GetRecordingDevice();

}  // namespace plat::gfx
