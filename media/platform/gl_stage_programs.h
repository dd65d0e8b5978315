// The texture stages of the GL device as GLSL programs (internal to the GL device).
//
// The device's texture-stage states (operations, arguments, coordinate index per stage),
// the alpha test and the specular switch make up a key; each key gets one program,
// generated once from one text that compiles as GLSL 1.10 and as GLSL ES 1.00, and kept
// for the device's life. The vertex stage only passes on what the processor prepared
// (gl_vertices.h): the position already in clip space, the colours as their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "media/platform/gl_context.h"

namespace plat::gfx::gl {

// The attribute slots of every draw program.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribDiffuse = 1;
constexpr GLuint kAttribSpecular = 2;
constexpr GLuint kAttribTexCoord0 = 3;  // coordinate set n at 3 + n

constexpr int kMaxStages = 8;
constexpr uint8_t kNoCoordinates = 0xFF;

struct StageKey {
  uint8_t colorOp, colorArg1, colorArg2;
  uint8_t alphaOp, alphaArg1, alphaArg2;
  uint8_t coordinates;  // the coordinate set the stage samples, kNoCoordinates when the vertex has none
  uint8_t textured;     // a texture is bound on the stage
};

// Every byte is a field, so keys compare and hash as bytes.
struct ProgramKey {
  StageKey stages[kMaxStages];
  uint8_t stageCount;   // the stages up to the first whose colour operation is DISABLE
  uint8_t alphaFunc;    // 8 (always) when the alpha test is off
  uint8_t specular;     // the specular colour is added after the stages
  uint8_t texCoordSets; // of the vertex format
  bool operator==(const ProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(sizeof(ProgramKey) == kMaxStages * sizeof(StageKey) + 4, "no padding in a program key");

struct ProgramKeyHash {
  size_t operator()(const ProgramKey& key) const;
};

// Whether the stages of a key use only the operations and arguments the programs know:
// DISABLE, SELECTARG1/2, MODULATE, MODULATE2X/4X, ADD, SUBTRACT, BLENDDIFFUSEALPHA,
// BLENDCURRENTALPHA over DIFFUSE, CURRENT, TEXTURE, TFACTOR and SPECULAR, each with
// COMPLEMENT and ALPHAREPLICATE; and an alpha function of 1 to 8.
bool ProgramKeySupported(const ProgramKey& key);

// The two shader texts of a key.
std::string StageVertexShader(const ProgramKey& key);
std::string StageFragmentShader(const ProgramKey& key);

struct StageProgram {
  GLuint program = 0;
  GLint tfactor = -1, alphaRef = -1;
};

// The programs of one context, made on first use.
class StageProgramCache {
 public:
  explicit StageProgramCache(GlContext& context) : ctx_(context) {}
  ~StageProgramCache();
  // The program of a key, or null when the key is not supported or the driver refuses it
  // (one line to the debug output the first time).
  const StageProgram* Get(const ProgramKey& key);
  size_t Size() const { return programs_.size(); }

 private:
  GlContext& ctx_;
  std::unordered_map<ProgramKey, StageProgram, ProgramKeyHash> programs_;
};

}  // namespace plat::gfx::gl
