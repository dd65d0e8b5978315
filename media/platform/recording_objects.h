// The recording device's objects: what every object made through one adapter shares
// (its id, its release, the call list it records into) and the resources the device hands
// out (surfaces, textures, the swap chain, shaders, declarations and buffers).
// Internal to the recording device.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "media/platform/device_pixels.h"
#include "media/platform/recording_device.h"

namespace plat::gfx {

// Every object made through one adapter: its id, whether it has been released, and the
// state it records into.
class RecordingObject {
 public:
  // The state reference ties the object to one device's state; Usable compares its address to
  // refuse objects made by another device, and kind_ names the object in fault texts.
  RecordingObject(RecordingDevice::State& state, const char* kind) : state_(state), kind_(kind) {}
  virtual ~RecordingObject() = default;
  // Set by State::Add to the object's place in the list plus one, so a live object never has id 0,
  // the value recorded for no object.
  int id = 0;
  bool released = false;
  // ReleaseObject records the call and returns before marking an owned object released, so an
  // owned object may be released any number of times without a fault and stays usable.
  bool owned = false;  // belongs to another object; Release() only lets go
  RecordingDevice::State& state_;
  const char* kind_;
  // Drops what the object holds once it is released.
  virtual void Free() {}
  // The object as the layer's interface type hands it out.
  virtual const void* Interface() const = 0;
};

struct RecordingDevice::State {
  // The count of presents to fail is copied out of the options so it can be counted down while the
  // options stay as given.
  explicit State(const RecordingOptions& o) : options(o), presentsToFail(o.failPresents) {}
  RecordingOptions options;
  std::vector<RecordedCall> calls;
  std::vector<std::string> faults;
  std::vector<std::unique_ptr<RecordingObject>> objects;
  // Keyed by Interface(), the pointer of the layer's interface type, because under multiple
  // inheritance that address can differ from the RecordingObject part of the same object.
  std::unordered_map<const void*, int> ids;  // by the pointer the layer hands out
  bool inScene = false;
  int presentsToFail = 0;
  PresentParameters lastParameters{};

  // With recording off nothing is stored, though callers still build the arguments. Bytes are
  // copied only when both the pointer and the size are non-zero.
  void Record(const char* op, std::vector<int64_t> args, const void* data = nullptr, size_t size = 0) {
    if (!options.record) return;
    RecordedCall call{op, std::move(args), {}};
    if (data != nullptr && size != 0) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      call.data.assign(bytes, bytes + size);
    }
    calls.push_back(std::move(call));
  }
  // Adds bytes to the last recorded call, so a method that hands over several pointers can record
  // them in argument order. It does nothing when recording is off or no call has been recorded
  // yet.
  void Append(const void* data, size_t size) {
    if (!options.record || calls.empty() || data == nullptr || size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    calls.back().data.insert(calls.back().data.end(), bytes, bytes + size);
  }
  void Fault(std::string what) { faults.push_back(std::move(what)); }

  template <typename T>
  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    // Objects are never removed from the list, so ids are not reused while the state lives: the
    // third object added gets id 3.
    raw->id = static_cast<int>(objects.size()) + 1;
    ids[raw->Interface()] = raw->id;
    objects.push_back(std::move(object));
    return raw;
  }
  int IdOf(const void* pointer) const {
    // A null pointer gives 0 without a lookup.
    const auto found = pointer != nullptr ? ids.find(pointer) : ids.end();
    return found != ids.end() ? found->second : 0;
  }
  // A released object named in a call is a fault; the call then fails.
  bool Usable(const RecordingObject* object, const char* op) {
    // A null object fails without a fault. The other-device check comes before the release check,
    // so a released object of another device is reported as another device's.
    if (object == nullptr) return false;
    if (&object->state_ != this) {
      Fault(std::string(op) + ": an object of another device");
      return false;
    }
    if (object->released) {
      Fault(std::string(op) + ": " + object->kind_ + " " + std::to_string(object->id) + " used after its release");
      return false;
    }
    return true;
  }
  void ReleaseObject(RecordingObject* object) {
    // The Release call is recorded before any check, so a double release still shows in the call
    // list as well as in the faults.
    Record("Release", {object->id});
    if (object->owned) return;
    if (object->released) {
      Fault(std::string("Release: ") + object->kind_ + " " + std::to_string(object->id) + " released twice");
      return;
    }
    object->released = true;
    // Free runs only on the first release, after the object is marked released.
    object->Free();
  }
};

namespace rec {

inline int64_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  // The float's bits as an unsigned 32-bit value, so 1.0f records as 0x3F800000 and negative
  // floats stay positive in the 64-bit argument.
  return u;
}

inline void PushRect(std::vector<int64_t>& args, const Rect* rect) {
  // A null rectangle adds no arguments, so the argument count shows whether one was passed.
  if (rect == nullptr) return;
  args.insert(args.end(), {rect->left, rect->top, rect->right, rect->bottom});
}

inline bool RectInside(const Rect& r, uint32_t width, uint32_t height) {
  // The rectangle must be non-empty and its right and bottom edges are exclusive: on a 64 by 64
  // surface {0, 0, 64, 64} passes while {0, 0, 65, 64} and {5, 0, 5, 10} fail.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= static_cast<int64_t>(width) &&
         r.bottom <= static_cast<int64_t>(height);
}

inline Rect WholeOf(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

inline uint32_t VerticesOf(uint32_t type, uint32_t primitives) {
  // For example, 4 primitives take 12 vertices as a triangle list, 6 as a triangle strip or fan
  // and 5 as a line strip. An unknown type gives 0.
  switch (type) {
    case kPrimPointList:
      return primitives;
    case kPrimLineList:
      return primitives * 2;
    case kPrimLineStrip:
      return primitives + 1;
    case kPrimTriangleList:
      return primitives * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan:
      return primitives + 2;
    default:
      return 0;
  }
}

inline bool Refused(const RecordingOptions& options, uint32_t format) {
  return std::find(options.refusedFormats.begin(), options.refusedFormats.end(), format) !=
         options.refusedFormats.end();
}

using State = RecordingDevice::State;

// --- surfaces ---

class RecSurface final : public Surface, public RecordingObject {
 public:
  RecSurface(State& state, const SurfaceDesc& desc, const DevicePixelLayout* layout, bool lockable)
      : RecordingObject(state, "surface"), desc_(desc), layout_(layout), lockable_(lockable) {
    // Depth layouts and a null layout get no bytes, so Lock fails on them and Pixels() is false.
    if (layout != nullptr && !layout->depth) {
      pitch_ = SurfacePitch(*layout, desc.Width);
      bytes_.assign(SurfaceBytes(*layout, desc.Width, desc.Height), 0);
    }
  }
  const void* Interface() const override { return static_cast<const Surface*>(this); }

  int32_t GetDesc(SurfaceDesc* desc) override {
    state_.Record("GetDesc", {id});
    // The call is recorded before the checks, so failed calls appear in the record too.
    if (!state_.Usable(this, "GetDesc") || desc == nullptr) return kErrInvalidCall;
    *desc = desc_;
    return kOk;
  }
  int32_t LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) override {
    std::vector<int64_t> args{id};
    PushRect(args, rect);
    args.push_back(flags);
    state_.Record("LockRect", std::move(args));
    return Lock(locked, rect, "LockRect");
  }
  int32_t UnlockRect() override {
    state_.Record("UnlockRect", {id});
    return Unlock("UnlockRect");
  }
  void Release() override { state_.ReleaseObject(this); }
  void Free() override {
    bytes_.clear();
    bytes_.shrink_to_fit();
  }

  int32_t Lock(LockedRect* locked, const Rect* rect, const char* op) {
    if (!state_.Usable(this, op) || locked == nullptr) return kErrInvalidCall;
    // A second lock before Unlock fails, as do surfaces made unlockable and surfaces without
    // bytes, which includes released ones.
    if (!lockable_ || bytes_.empty() || locked_) return kErrInvalidCall;
    const Rect r = rect != nullptr ? *rect : WholeOf(desc_.Width, desc_.Height);
    if (!RectInside(r, desc_.Width, desc_.Height)) return kErrInvalidCall;
    size_t offset = 0;
    if (layout_->blockBytes != 0) {
      // A given rectangle must start on a 4-pixel boundary, and the offset counts whole 4 by 4
      // blocks: top 8 and left 12 with 16-byte blocks give 2 * pitch + 48.
      if (rect != nullptr && ((r.left | r.top) & 3) != 0) return kErrInvalidCall;
      offset = static_cast<size_t>(r.top / 4) * pitch_ + static_cast<size_t>(r.left / 4) * layout_->blockBytes;
    } else if (layout_->bytesPerPixel == 0) {
      if (rect != nullptr) return kErrInvalidCall;  // planar formats lock whole
    } else {
      // For example, 4 bytes a pixel with top 2 and left 3 give 2 * pitch + 12.
      offset = static_cast<size_t>(r.top) * pitch_ + static_cast<size_t>(r.left) * layout_->bytesPerPixel;
    }
    // The pitch is the whole surface's and Bits points into the surface's own bytes, so writes
    // through the lock change the surface directly.
    locked->Pitch = pitch_;
    locked->Bits = bytes_.data() + offset;
    locked_ = true;
    return kOk;
  }
  int32_t Unlock(const char* op) {
    if (!state_.Usable(this, op) || !locked_) return kErrInvalidCall;
    locked_ = false;
    return kOk;
  }

  // Does no checks: the caller must know Pixels() is true and that x and y lie inside the surface.
  uint8_t* Pixel(int32_t x, int32_t y) {
    return bytes_.data() + static_cast<size_t>(y) * pitch_ + static_cast<size_t>(x) * layout_->bytesPerPixel;
  }
  // False for block and planar layouts, whose bytesPerPixel is 0, and for surfaces whose bytes
  // have been freed.
  bool Pixels() const { return !bytes_.empty() && layout_ != nullptr && layout_->bytesPerPixel != 0; }

  SurfaceDesc desc_;
  const DevicePixelLayout* layout_;
  bool lockable_;
  bool locked_ = false;
  int32_t pitch_ = 0;
  std::vector<uint8_t> bytes_;
};

// --- textures ---

class RecTexture final : public Texture, public RecordingObject {
 public:
  explicit RecTexture(State& state) : RecordingObject(state, "texture") {}
  const void* Interface() const override { return static_cast<const Texture*>(this); }

  uint32_t GetLevelCount() override {
    state_.Record("GetLevelCount", {id});
    // A released texture answers 0 without going through Usable, so this call notes no fault.
    return released ? 0 : static_cast<uint32_t>(levels_.size());
  }
  int32_t GetLevelDesc(uint32_t level, SurfaceDesc* desc) override {
    state_.Record("GetLevelDesc", {id, level});
    if (!state_.Usable(this, "GetLevelDesc") || level >= levels_.size() || desc == nullptr) return kErrInvalidCall;
    *desc = levels_[level]->desc_;
    return kOk;
  }
  int32_t GetSurfaceLevel(uint32_t level, Surface** surface) override {
    state_.Record("GetSurfaceLevel", {id, level});
    // The out pointer is cleared first, so every failure leaves the caller holding null.
    if (surface != nullptr) *surface = nullptr;
    if (!state_.Usable(this, "GetSurfaceLevel") || level >= levels_.size() || surface == nullptr) {
      return kErrInvalidCall;
    }
    *surface = levels_[level];
    return kOk;
  }
  int32_t LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) override {
    std::vector<int64_t> args{id, level};
    PushRect(args, rect);
    args.push_back(flags);
    state_.Record("LockRect", std::move(args));
    if (!state_.Usable(this, "LockRect") || level >= levels_.size()) return kErrInvalidCall;
    // The level's own Lock checks the level surface again, so a level marked released fails here
    // as well.
    return levels_[level]->Lock(locked, rect, "LockRect");
  }
  int32_t UnlockRect(uint32_t level) override {
    state_.Record("UnlockRect", {id, level});
    if (!state_.Usable(this, "UnlockRect") || level >= levels_.size()) return kErrInvalidCall;
    return levels_[level]->Unlock("UnlockRect");
  }
  void Release() override { state_.ReleaseObject(this); }
  void Free() override {
    // The levels are marked released and freed directly, without a recorded Release, so a level
    // pointer kept from GetSurfaceLevel faults as used after its release.
    for (RecSurface* level : levels_) {
      level->released = true;
      level->Free();
    }
  }

  std::vector<RecSurface*> levels_;
};

// --- the small objects ---

class RecDevice;

class RecSwapChain final : public SwapChain, public RecordingObject {
 public:
  RecSwapChain(State& state, RecDevice* device) : RecordingObject(state, "swap chain"), device_(device) {
    // Owned, so releasing the swap chain never marks it released or frees it.
    owned = true;
  }
  const void* Interface() const override { return static_cast<const SwapChain*>(this); }
  int32_t Present(const Rect* source, const Rect* dest, HWND overrideWindow, uint32_t flags) override;
  void Release() override { state_.ReleaseObject(this); }
  RecDevice* device_;
};

class RecVertexShader final : public VertexShader, public RecordingObject {
 public:
  explicit RecVertexShader(State& state) : RecordingObject(state, "vertex shader") {}
  const void* Interface() const override { return static_cast<const VertexShader*>(this); }
  void Release() override { state_.ReleaseObject(this); }
};

class RecPixelShader final : public PixelShader, public RecordingObject {
 public:
  explicit RecPixelShader(State& state) : RecordingObject(state, "pixel shader") {}
  const void* Interface() const override { return static_cast<const PixelShader*>(this); }
  void Release() override { state_.ReleaseObject(this); }
};

class RecDeclaration final : public VertexDeclaration, public RecordingObject {
 public:
  explicit RecDeclaration(State& state) : RecordingObject(state, "vertex declaration") {}
  const void* Interface() const override { return static_cast<const VertexDeclaration*>(this); }
  void Release() override { state_.ReleaseObject(this); }
};

class RecBuffer final : public Buffer, public RecordingObject {
 public:
  RecBuffer(State& state, uint32_t length) : RecordingObject(state, "buffer"), bytes_(length) {}
  const void* Interface() const override { return static_cast<const Buffer*>(this); }
  int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
    state_.Record("Lock", {id, offset, size, flags});
    if (data != nullptr) *data = nullptr;
    if (!state_.Usable(this, "Lock") || data == nullptr || locked_) return kErrInvalidCall;
    // Summed in 64 bits so the sum cannot wrap: offset 0xFFFFFFF0 with size 0x20 would wrap to
    // 0x10 in 32 bits. An offset equal to the length with size 0 passes.
    if (uint64_t{offset} + size > bytes_.size()) return kErrInvalidCall;
    *data = bytes_.data() + offset;
    locked_ = true;
    return kOk;
  }
  int32_t Unlock() override {
    state_.Record("Unlock", {id});
    if (!state_.Usable(this, "Unlock") || !locked_) return kErrInvalidCall;
    locked_ = false;
    return kOk;
  }
  void Release() override { state_.ReleaseObject(this); }
  // Swapping with an empty vector gives back the capacity as well as the contents.
  void Free() override { std::vector<uint8_t>().swap(bytes_); }
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

// Opens an adapter of a new recording device (recording_device.cpp); recording devices
// whose objects are all released are dropped.
Adapter* OpenRecordingAdapter(const RecordingOptions& options);
void DropIdleSessions();

}  // namespace rec
}  // namespace plat::gfx
