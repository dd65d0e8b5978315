// Texture stages as generated GLSL. Each stage computes its colour and its alpha from two
// arguments by its operation and saturates them; the next stage reads the result as
// CURRENT. The alpha test compares the final alpha, as the 0..255 value the target would
// hold, with the reference, so that a reference of 16 under "greater" keeps exactly the
// texels of alpha 17 and above.
#include "media/platform/gl_stage_programs.h"

#include "media/platform/debug_output.h"
#include "media/platform/graphics_device.h"

namespace plat::gfx::gl {

namespace {

// The low four bits of an argument select its source by position in Arg's name table: 0 diffuse, 1
// current, 2 texture, 3 texture factor, 4 specular.
constexpr uint8_t kArgSelector = 0x0F;
// Bit 0x10 takes one minus the value and bit 0x20 spreads its alpha over all four channels; these
// two bits and the selector are the only bits ArgKnown lets through.
constexpr uint8_t kArgComplement = 0x10;
constexpr uint8_t kArgAlphaReplicate = 0x20;

// DISABLE is not in this list, so ProgramKeySupported refuses it as a colour operation and accepts
// it for alpha by a separate check.
bool OpKnown(uint8_t op) {
  switch (op) {
    case kTopSelectArg1:
    case kTopSelectArg2:
    case kTopModulate:
    case kTopModulate2x:
    case kTopModulate4x:
    case kTopAdd:
    case kTopSubtract:
    case kTopBlendDiffuseAlpha:
    case kTopBlendCurrentAlpha:
      return true;
    default:
      return false;
  }
}

bool ArgKnown(uint8_t arg) {
  // Any bit outside the three masks makes the argument unknown, and so does a selector above
  // kTaSpecular, such as 0x05; this keeps Arg within its five names.
  return (arg & ~(kArgSelector | kArgComplement | kArgAlphaReplicate)) == 0 && (arg & kArgSelector) <= kTaSpecular;
}

// SELECTARG1 and SELECTARG2 read one argument each and DISABLE reads none, so an argument no
// operation reads is neither validated nor sampled, whatever its value.
bool UsesArg(uint8_t op, int which) {
  if (op == kTopSelectArg1) return which == 1;
  if (op == kTopSelectArg2) return which == 2;
  return op != kTopDisable;
}

// A stage samples only when an argument its operations actually read selects TEXTURE, so a stage
// that modulates diffuse by the factor fetches nothing even with a texture bound.
bool StageSamples(const StageKey& s) {
  auto texture = [](uint8_t arg) { return (arg & kArgSelector) == kTaTexture; };
  return (UsesArg(s.colorOp, 1) && texture(s.colorArg1)) || (UsesArg(s.colorOp, 2) && texture(s.colorArg2)) ||
         (UsesArg(s.alphaOp, 1) && texture(s.alphaArg1)) || (UsesArg(s.alphaOp, 2) && texture(s.alphaArg2));
}

// Whether coordinate set n feeds a stage that samples a bound texture.
bool SetUsed(const ProgramKey& key, int n) {
  // Sets are declared only for textured stages that sample, so the shaders carry no attribute or
  // varying that nothing reads; kNoCoordinates never equals a set number.
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& s = key.stages[i];
    if (s.textured != 0 && s.coordinates == n && StageSamples(s)) return true;
  }
  return false;
}

std::string Arg(uint8_t arg) {
  static const char* const kBase[] = {"diffuse", "current", "tex", "uTFactor", "vSpecular"};
  // The complement is applied before replication, so COMPLEMENT and ALPHAREPLICATE on a texel of
  // alpha 0.25 give vec4(0.75).
  std::string e = kBase[arg & kArgSelector];
  if ((arg & kArgComplement) != 0) e = "(vec4(1.0) - " + e + ")";
  if ((arg & kArgAlphaReplicate) != 0) e = "vec4((" + e + ").a)";
  return e;
}

// Results may leave 0..1 here because the caller clamps them: MODULATE4X of 0.8 and 0.9 gives
// 2.88, which the stage then stores as 1.0.
std::string Op(uint8_t op, const std::string& a1, const std::string& a2) {
  switch (op) {
    case kTopSelectArg1:
      return a1;
    case kTopSelectArg2:
      return a2;
    case kTopModulate:
      return "(" + a1 + " * " + a2 + ")";
    case kTopModulate2x:
      return "(" + a1 + " * " + a2 + " * 2.0)";
    case kTopModulate4x:
      return "(" + a1 + " * " + a2 + " * 4.0)";
    case kTopAdd:
      return "(" + a1 + " + " + a2 + ")";
    case kTopSubtract:
      return "(" + a1 + " - " + a2 + ")";
    case kTopBlendDiffuseAlpha:
      // mix(a2, a1, f) is a1 * f + a2 * (1 - f), so a diffuse alpha of 0.25 yields a quarter of
      // arg1 and three quarters of arg2.
      return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case kTopBlendCurrentAlpha:
      return "mix(" + a2 + ", " + a1 + ", current.a)";
    default:
      // Any other operation passes the previous stage's result on unchanged.
      return "current";
  }
}

// The precision lines sit inside GL_ES, so GLSL 1.10 never sees them, while ES 1.00, which has no
// default float precision in fragment shaders, gets highp where the fragment stage supports it and
// mediump otherwise.
constexpr const char* kPrecision = R"(#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
)";

// Returns the shader name, or 0 after logging up to 511 characters of the driver's log and
// deleting the failed shader.
GLuint Compile(const Functions& gl, GLenum type, const std::string& text) {
  const GLuint shader = gl.CreateShader(type);
  const char* source = text.c_str();
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[512] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    DebugOutput((std::string("GL device: stage shader: ") + log + "\n").c_str());
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
  // FNV-1a over the key's bytes.
  const auto* p = reinterpret_cast<const uint8_t*>(&key);
  // Hashing raw bytes agrees with operator==, which also compares bytes; the header's
  // static_assert keeps padding out of both.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof key; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return static_cast<size_t>(h);
}

bool ProgramKeySupported(const ProgramKey& key) {
  // Alpha functions run from 1 (never) to 8 (always), matching kPass; a larger stageCount would
  // read past the stages array.
  if (key.alphaFunc < 1 || key.alphaFunc > 8 || key.stageCount > kMaxStages) return false;
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& s = key.stages[i];
    // Alpha may also be DISABLE, which keeps the previous alpha.
    if (!OpKnown(s.colorOp) || (s.alphaOp != kTopDisable && !OpKnown(s.alphaOp))) return false;
    // Only the arguments the operations read are checked.
    if ((UsesArg(s.colorOp, 1) && !ArgKnown(s.colorArg1)) || (UsesArg(s.colorOp, 2) && !ArgKnown(s.colorArg2)) ||
        (UsesArg(s.alphaOp, 1) && !ArgKnown(s.alphaArg1)) || (UsesArg(s.alphaOp, 2) && !ArgKnown(s.alphaArg2))) {
      return false;
    }
  }
  return true;
}

std::string StageVertexShader(const ProgramKey& key) {
  std::string s = "attribute vec4 aPosition;\nattribute vec4 aDiffuse;\nattribute vec4 aSpecular;\n";
  s += "varying vec4 vDiffuse;\nvarying vec4 vSpecular;\n";
  for (int n = 0; n < key.texCoordSets; ++n) {
    if (!SetUsed(key, n)) continue;
    s += "attribute vec2 aTex" + std::to_string(n) + ";\nvarying vec2 vTex" + std::to_string(n) + ";\n";
  }
  // The colours arrive as their bytes B, G, R, A.
  s += "void main() {\n  gl_Position = aPosition;\n  gl_PointSize = 1.0;\n";
  // The swizzle zyxw moves the red byte, which arrives third, to the front, so the stages see R,
  // G, B, A.
  s += "  vDiffuse = aDiffuse.zyxw;\n  vSpecular = aSpecular.zyxw;\n";
  for (int n = 0; n < key.texCoordSets; ++n) {
    if (SetUsed(key, n)) s += "  vTex" + std::to_string(n) + " = aTex" + std::to_string(n) + ";\n";
  }
  return s + "}\n";
}

std::string StageFragmentShader(const ProgramKey& key) {
  std::string s = kPrecision;
  s += "varying vec4 vDiffuse;\nvarying vec4 vSpecular;\nuniform vec4 uTFactor;\nuniform float uAlphaRef;\n";
  for (int n = 0; n < key.texCoordSets; ++n) {
    if (SetUsed(key, n)) s += "varying vec2 vTex" + std::to_string(n) + ";\n";
  }
  // One sampler per textured, sampling stage, named after the stage index, which Get ties to
  // texture unit i.
  for (int i = 0; i < key.stageCount; ++i) {
    if (key.stages[i].textured != 0 && StageSamples(key.stages[i])) {
      s += "uniform sampler2D uStage" + std::to_string(i) + ";\n";
    }
  }
  // The first stage sees CURRENT as the diffuse colour; tex starts as opaque black.
  s += "void main() {\n  vec4 diffuse = vDiffuse;\n  vec4 current = diffuse;\n  vec4 tex = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& st = key.stages[i];
    const std::string n = std::to_string(i);
    // Every sampling stage loads tex before its operations, so no stage reads a texel left over
    // from an earlier stage.
    if (StageSamples(st)) {
      // A stage without a texture reads opaque black.
      if (st.textured == 0) {
        s += "  tex = vec4(0.0, 0.0, 0.0, 1.0);\n";
      } else if (st.coordinates == kNoCoordinates) {
        // Without coordinates every fragment samples the texture at (0, 0).
        s += "  tex = texture2D(uStage" + n + ", vec2(0.0));\n";
      } else {
        s += "  tex = texture2D(uStage" + n + ", vTex" + std::to_string(st.coordinates) + ");\n";
      }
    }
    const std::string colour = Op(st.colorOp, Arg(st.colorArg1), Arg(st.colorArg2));
    // With a DISABLE alpha operation the stage keeps the alpha of current, which is the previous
    // stage's, or diffuse for the first stage.
    const std::string alpha =
        st.alphaOp == kTopDisable ? std::string("current") : Op(st.alphaOp, Arg(st.alphaArg1), Arg(st.alphaArg2));
    // Colour and alpha come from separate expressions, each clamped to 0..1 before the next stage
    // reads them as current.
    s += "  {\n    vec3 c = clamp((" + colour + ").rgb, 0.0, 1.0);\n";
    s += "    float a = clamp((" + alpha + ").a, 0.0, 1.0);\n    current = vec4(c, a);\n  }\n";
  }
  // Specular is added once after all stages, per channel and capped at 1, leaving alpha untouched.
  if (key.specular != 0) s += "  current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));\n";
  // Indexed by alphaFunc; entry 0 is never used because ProgramKeySupported refuses 0.
  static const char* const kPass[] = {"", "false", "a < uAlphaRef", "a == uAlphaRef", "a <= uAlphaRef",
                                      "a > uAlphaRef", "a != uAlphaRef", "a >= uAlphaRef", "true"};
  // Always (8) emits no test and no discard.
  if (key.alphaFunc != 8) {
    // Rounds alpha to the nearest of 256 steps: alpha 0.5 gives floor(127.5 + 0.5) = 128, so it
    // passes "equal" against a reference of 128.
    s += "  float a = floor(current.a * 255.0 + 0.5);\n";
    s += std::string("  if (!(") + kPass[key.alphaFunc] + ")) discard;\n";
  }
  return s + "  gl_FragColor = current;\n}\n";
}

StageProgramCache::~StageProgramCache() {
  // GL deletes need this context current; when Use fails, no program is deleted.
  if (!ctx_.Use()) return;
  for (auto& [key, program] : programs_) {
    if (program.program != 0) ctx_.gl.DeleteProgram(program.program);
  }
}

const StageProgram* StageProgramCache::Get(const ProgramKey& key) {
  const auto found = programs_.find(key);
  // A key seen before returns its stored result, null for a refused or failed one, without
  // building or logging again.
  if (found != programs_.end()) return found->second.program != 0 ? &found->second : nullptr;
  StageProgram& made = programs_[key];  // a refused key is remembered as refused
  if (!ProgramKeySupported(key)) {
    DebugOutput("GL device: a texture stage uses an operation, argument or alpha function it does not draw\n");
    return nullptr;
  }
  // A compile or link failure leaves made.program at 0, so that failure is remembered too.
  const Functions& gl = ctx_.gl;
  // Both shaders are compiled even when the first fails, so each logs its own error.
  const GLuint vs = Compile(gl, GL_VERTEX_SHADER, StageVertexShader(key));
  const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, StageFragmentShader(key));
  if (vs != 0 && fs != 0) {
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    // Slots must be bound before linking to take effect; every coordinate set of the format is
    // bound, which GL allows even for names the shader does not declare.
    gl.BindAttribLocation(program, kAttribPosition, "aPosition");
    gl.BindAttribLocation(program, kAttribDiffuse, "aDiffuse");
    gl.BindAttribLocation(program, kAttribSpecular, "aSpecular");
    for (int n = 0; n < key.texCoordSets; ++n) {
      gl.BindAttribLocation(program, kAttribTexCoord0 + n, ("aTex" + std::to_string(n)).c_str());
    }
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 0) {
      made.program = program;
      // Sampler values stay with the program once set, so each stage's sampler is pointed at
      // texture unit i once here, while the program is current.
      gl.UseProgram(program);
      for (int i = 0; i < key.stageCount; ++i) {
        const GLint sampler = gl.GetUniformLocation(program, ("uStage" + std::to_string(i)).c_str());
        if (sampler >= 0) gl.Uniform1i(sampler, i);
      }
      // Either location may be -1 when the shader does not use the uniform; GL ignores uniform
      // calls at -1.
      made.tfactor = gl.GetUniformLocation(program, "uTFactor");
      made.alphaRef = gl.GetUniformLocation(program, "uAlphaRef");
    } else {
      char log[512] = {};
      gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
      DebugOutput((std::string("GL device: stage program: ") + log + "\n").c_str());
      gl.DeleteProgram(program);
    }
  }
  // A program keeps its attached shaders alive, so the shader objects are released whether or not
  // linking succeeded.
  if (vs != 0) gl.DeleteShader(vs);
  if (fs != 0) gl.DeleteShader(fs);
  return made.program != 0 ? &made : nullptr;
}

}  // namespace plat::gfx::gl
