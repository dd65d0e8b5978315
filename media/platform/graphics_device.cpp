// The choice of device implementation for the next start-up.
#include "media/platform/graphics_device.h"

#include "media/platform/recording_device.h"
#include "media/platform/recording_objects.h"

namespace plat::gfx {

namespace {

struct Choice {
  bool recording = false;
  RecordingOptions options;
};

Choice& Chosen() {
  static Choice choice;
  return choice;
}

// The device over the window's GL context: it offers no adapter until its draws land, so
// the library takes the software path.
Adapter* OpenGlAdapter() { return nullptr; }

}  // namespace

void UseRecordingDevice(const RecordingOptions& options) {
  Chosen().recording = true;
  Chosen().options = options;
  rec::DropIdleSessions();
}

void UseGlDevice() {
  Chosen().recording = false;
  rec::DropIdleSessions();
}

Adapter* OpenAdapter() {
  const Choice& choice = Chosen();
  return choice.recording ? rec::OpenRecordingAdapter(choice.options) : OpenGlAdapter();
}

}  // namespace plat::gfx
