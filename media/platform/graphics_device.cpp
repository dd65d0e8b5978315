// The choice of device implementation for the next start-up.
#include "media/platform/graphics_device.h"

#include "media/platform/gl_device.h"
#include "media/platform/recording_device.h"
#include "media/platform/recording_objects.h"

namespace plat::gfx {

namespace {

enum class Kind {
  // Nothing chosen: no adapter, so the library takes the software path, until the GL
  // device draws.
  kNone,
  kGl,
  kRecording,
};

struct Choice {
  Kind kind = Kind::kNone;
  RecordingOptions options;
  GlOptions gl;
};

Choice& Chosen() {
  static Choice choice;
  return choice;
}

}  // namespace

void UseRecordingDevice(const RecordingOptions& options) {
  Chosen().kind = Kind::kRecording;
  Chosen().options = options;
  rec::DropIdleSessions();
}

void UseGlDevice(const GlOptions& options) {
  Chosen().kind = Kind::kGl;
  Chosen().gl = options;
  rec::DropIdleSessions();
}

Adapter* OpenAdapter(HWND window) {
  const Choice& choice = Chosen();
  switch (choice.kind) {
    case Kind::kRecording:
      return rec::OpenRecordingAdapter(choice.options);
    case Kind::kGl:
      return OpenGlAdapter(window, choice.gl);
    case Kind::kNone:
      break;
  }
  return nullptr;
}

}  // namespace plat::gfx
