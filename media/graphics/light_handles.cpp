// The light table, the default-light helpers and the upload of the lights to the device.
#include "media/graphics/light_handles.h"

#include <cmath>
#include <new>

#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/memory.h"

// LastDeviceIndex starts at -1 so that the first upload has no earlier device indexes to switch
// off, and DefaultLight at -1 means no default light exists yet; every other field starts at zero.
LightingState g_lighting = {.LastDeviceIndex = -1, .DefaultLight = -1};

namespace {

constexpr uint32_t kDirectionalLight = 3;

// The slot is the low 16 bits of a handle; the check number sits above it in bits 16 to 26.
int SlotOf(int handle) { return handle & 0xFFFF; }

void SetDefaults(DeviceLight& light) {
  // Starting from a value-initialised light leaves every field not set below (type, position,
  // direction) at zero.
  light = DeviceLight{};
  light.Diffuse = DeviceColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = DeviceColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  light.Ambient = DeviceColorValue{0.33f, 0.33f, 0.33f, 0.33f};
  light.Range = 2000.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 0.1f;
  light.Theta = 2.0f;
  light.Phi = 2.0f;
}

}  // namespace

int AddLightHandle() {
  LightingState& s = g_lighting;
  // With every slot taken there is nowhere to put another light.
  if (s.Count >= kMaxLightHandles) return WriteLog("ライトの数が許容量を越えました\n");
  // Slots are handed out upward from the high-water mark until it reaches 4096, and after that a
  // scan from 0 finds a hole; Count below 4096 guarantees one exists.
  int slot = s.HighWater;
  if (slot >= kMaxLightHandles) {
    slot = 0;
    while (s.Lights[slot] != nullptr) ++slot;
  }
  void* memory = QZ_ALLOC_ZEROED(sizeof(LightRecord));
  if (memory == nullptr) TerminateAndExit("ライト用のメモリの確保に失敗しました");
  auto* record = new (memory) LightRecord{};
  SetDefaults(record->Light);
  record->Check = s.CheckCounter;
  // The check counter wraps from 2047 to 0, so a reused slot gets a new check number and an old
  // handle to it fails lookup until 2048 more lights have been added.
  s.CheckCounter = (s.CheckCounter + 1) & 0x7FF;
  // For check 5 and slot 3 this gives 0x48050003; bit 31 is never set, so a handle is never
  // negative and never -1.
  record->Handle = static_cast<int32_t>(((record->Check | 0x4800) << 16) | static_cast<uint32_t>(slot));
  record->DeviceIndex = -1;
  record->Enabled = 1;
  // Both flags are set so that the next upload gives the new light a device index and sends it.
  record->Changed = 1;
  s.Lights[slot] = record;
  ++s.Count;
  // A slot reused from a hole below the mark leaves the mark where it was.
  if (slot == s.HighWater) ++s.HighWater;
  s.LightsChanged = 1;
  return record->Handle;
}

int CreateDirectionalLight(float x, float y, float z) {
  const double length = std::sqrt(double{x} * x + double{y} * y + double{z} * z);
  // A vector of no length (or none at all) points nowhere.
  if (!(length > 0.0) || !std::isfinite(length)) return WriteLog("ライトの方向ベクトルの長さが０です\n");
  const int handle = AddLightHandle();
  if (handle == -1) return -1;
  LightRecord* record = LookupLightRecord(handle);
  record->Light.Type = kDirectionalLight;
  record->Light.Direction = QzVector{static_cast<float>(x / length), static_cast<float>(y / length),
                                     static_cast<float>(z / length)};
  return handle;
}

LightRecord* LookupLightRecord(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kLightHandleType) return nullptr;
  const int slot = SlotOf(handle);
  if (slot >= kMaxLightHandles) return nullptr;
  LightRecord* record = g_lighting.Lights[slot];
  if (record == nullptr || ((static_cast<uint32_t>(handle) >> 16) & 0x7FF) != record->Check) return nullptr;
  return record;
}

int RemoveLightHandle(int handle) {
  LightRecord* record = LookupLightRecord(handle);
  if (record == nullptr) return -1;
  LightingState& s = g_lighting;
  if (record->DeviceIndex != -1) s.LightsChanged = 1;
  --s.Count;
  const int slot = SlotOf(handle);
  s.Lights[slot] = nullptr;
  // Freeing the top slot lowers the mark past the empty slots below it: with slots 0 and 2 in use
  // (mark 3), removing slot 2 sets the mark to 1.
  if (slot + 1 == s.HighWater) {
    int top = slot;
    while (top > 0 && s.Lights[top - 1] == nullptr) --top;
    s.HighWater = top;
  }
  record->~LightRecord();
  QZ_FREE(record);
  s.LightsChanged = 1;
  return 0;
}

int RemoveAllLightsButDefault() {
  // The bound is read again on every pass; removing the top light lowers it, which only cuts off
  // empty slots.
  for (int slot = 0; slot < g_lighting.HighWater; ++slot) {
    const LightRecord* record = g_lighting.Lights[slot];
    if (record != nullptr && record->Handle != g_lighting.DefaultLight) RemoveLightHandle(record->Handle);
  }
  return 0;
}

int SetLightEnabled(int handle, int flag) {
  LightRecord* record = LookupLightRecord(handle);
  if (record == nullptr) return -1;
  const int enabled = flag != 0 ? 1 : 0;
  // Setting the flag it already has changes nothing and does not ask for a new upload.
  if (record->Enabled == enabled) return 0;
  record->Enabled = enabled;
  g_lighting.LightsChanged = 1;
  return 0;
}

int UploadLightsToDevice() {
  LightingState& s = g_lighting;
  // The lighting switch is sent on every call, even when no light changed.
  SetLightingEnable(s.LightingOff ? 0 : 1);
  if (!s.LightsChanged && !s.ResendAll) return 0;

  const int previousLast = s.LastDeviceIndex;
  s.NextDeviceIndex = 0;
  s.LastDeviceIndex = -1;
  for (int slot = 0; slot < s.HighWater; ++slot) {
    LightRecord* record = s.Lights[slot];
    if (record == nullptr) continue;
    // A disabled light takes no device index, so the lights after it move down.
    if (!record->Enabled) {
      record->DeviceIndex = -1;
      continue;
    }
    const int index = s.NextDeviceIndex;
    // With enabled lights in slots 0, 1 and 2, disabling slot 0 gives slot 1 index 0 and slot 2
    // index 1, both sent because their indexes moved; index 2 is then switched off by the loop
    // below.
    if (record->DeviceIndex != index || record->Changed || s.ResendAll) {
      SendLightToDevice(index, 1, &record->Light);
      record->Changed = 0;
    }
    record->DeviceIndex = index;
    s.LastDeviceIndex = index;
    ++s.NextDeviceIndex;
  }
  // Indexes the previous upload used and this one does not are switched off.
  for (int index = s.LastDeviceIndex + 1; index <= previousLast; ++index) SendLightToDevice(index, 0, nullptr);
  s.LightsChanged = 0;
  s.ResendAll = 0;
  return 0;
}

int SendLightToDevice(int index, int enable, const DeviceLight* light) {
  if (!HasGraphicsDevice()) return 0;
  // With enable 0 or no light only the index's on/off state is sent.
  if (enable == 1 && light != nullptr) SetLight(index, light);
  EnableLight(index, enable);
  return 0;
}
