// Light handles: the table of lights that meshes are lit by, the default light that
// graphics start makes, and the upload that gives the enabled lights consecutive device
// light indexes before a draw.
//
// A handle is ((check | 0x4800) << 16) | slot: the type 0x48000000 and the 11-bit check
// number of the slot's record come out of one shift. Every call answers a bad handle
// (negative, another type, a slot of 4096 or more, an empty slot, another check number)
// with -1. The lighting block survives the reset of the draw state. Main thread only.
#pragma once

#include <cstdint>

#include "media/graphics/device_seam.h"

constexpr int kMaxLightHandles = 4096;
constexpr int32_t kLightHandleType = 0x48000000;

struct LightRecord {
  uint32_t Check;       // the check number of the record's handle
  int32_t Handle;
  DeviceLight Light;
  int32_t DeviceIndex;  // the device light index it was last given, -1 when none
  int32_t Enabled;
  int32_t Changed;      // to be sent again at the next upload
};

struct LightingState {
  LightRecord* Lights[kMaxLightHandles];
  int32_t Count;
  int32_t HighWater;          // one past the highest slot in use
  uint32_t CheckCounter;      // 0 to 2047, then back to 0
  int32_t LightsChanged;      // the next upload hands out the device indexes afresh
  int32_t ResendAll;          // after a device rebuild: the next upload sends every light
  int32_t NextDeviceIndex;
  int32_t LastDeviceIndex;    // the highest device index the last upload used, -1 none
  int32_t DefaultLight;       // the handle of the light graphics start made, -1 none
  int32_t LightingOff;        // switches lighting off on the device
  DeviceMaterial Material;
  // The material is to be given to the device at the next lit draw.
  int32_t MaterialChanged;
  // Lit draws take the diffuse (specular) colour from the material rather than from the
  // vertices while set.
  int32_t DiffuseFromMaterial, SpecularFromMaterial;
};

extern LightingState g_lighting;

// A new light with the defaults: white diffuse and specular, ambient 0.33, range 2000,
// enabled. -1 (logged) when all 4096 lights are in use; no memory for the record ends the
// program through the fatal path.
int AddLightHandle();
// A new directional light whose direction is (x, y, z) divided by its length; -1 (logged,
// no light made) for a vector of no length.
int CreateDirectionalLight(float x, float y, float z);
// The record of a live handle, or null.
LightRecord* LookupLightRecord(int handle);
// 0, or -1 for a bad handle.
int RemoveLightHandle(int handle);
int RemoveAllLightsButDefault();
// Switches a light on or off; the next upload gives the device indexes out again. 0, or
// -1 for a bad handle.
int SetLightEnabled(int handle, int flag);
// Called before each device draw that lights: the enabled lights in table order get the
// device indexes from 0 up, those whose index moved or that changed are sent, and the
// indexes the previous upload used beyond the new last one are switched off. 0.
int UploadLightsToDevice();
// Sets the light at the device index and switches the index on, or (enable 0) only
// switches it off. Nothing without a device; 0.
int SendLightToDevice(int index, int enable, const DeviceLight* light);
