// The choice of device implementation for the next start-up.
#include "media/platform/graphics_device.h"

#include "media/platform/gl_device.h"
#include "media/platform/recording_device.h"
#include "media/platform/recording_objects.h"

namespace plat::gfx {

namespace {

enum class Kind {
  kGl,  // also what a start-up takes when nothing was chosen
  kRecording,
};

struct Choice {
  Kind kind = Kind::kGl;
  RecordingOptions options;
  GlOptions gl;
};

Choice& Chosen() {
  // The choice is a function-local static, made on first call and starting as GL.
  static Choice choice;
  return choice;
}

}  // namespace

void UseRecordingDevice(const RecordingOptions& options) {
  Chosen().kind = Kind::kRecording;
  // Switching keeps the other implementation's stored options.
  Chosen().options = options;
  // Each change of choice calls DropIdleSessions.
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
      // The GL case breaks out of the switch, so the GL adapter is opened after it.
      break;
  }
  return OpenGlAdapter(window, choice.gl);
}

// Only the GL choice reports a reason; the recording choice answers "".
std::string OpenAdapterFailure() { return Chosen().kind == Kind::kGl ? GlContextFailure() : std::string(); }

}  // namespace plat::gfx
