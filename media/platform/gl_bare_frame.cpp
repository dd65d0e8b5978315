// A frame straight through GL, for the benchmarks that weigh the GL device against it.
#include <utility>

#include "media/platform/gl_context.h"
#include "media/platform/gl_device.h"
#include "media/platform/gl_vertices.h"

namespace plat::gfx {

namespace {

// Maps pixel positions to clip space. With uScale at (2/width, 2/height), x becomes (x + 0.5) *
// 2/width - 1, so width 640 and x 0 give about -0.997. The first and third diffuse channels are
// swapped.
constexpr const char* kVertexShader = R"(
attribute vec4 aPosition;
attribute vec4 aDiffuse;
attribute vec2 aTex;
uniform vec4 uScale;
varying vec4 vDiffuse;
varying vec2 vTex;
void main() {
  gl_Position = vec4((aPosition.xy + 0.5) * uScale.xy - 1.0, 0.0, 1.0);
  vDiffuse = aDiffuse.zyxw;
  vTex = aTex;
}
)";

// Multiplies the texel by the vertex colour. The precision line applies only on ES.
constexpr const char* kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTexture;
varying vec4 vDiffuse;
varying vec2 vTex;
void main() { gl_FragColor = texture2D(uTexture, vTex) * vDiffuse; }
)";

// Returns 0 when compilation fails, after deleting the shader; no log is read.
GLuint Compile(const gl::Functions& gl, GLenum type, const char* text) {
  const GLuint shader = gl.CreateShader(type);
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

struct BareGlFrame::State {
  Device* device = nullptr;
  std::shared_ptr<GlContext> ctx;
  uint32_t width = 0, height = 0;
  GLuint program = 0, texture = 0, buffer = 0;
  GLint scale = -1;
};

// Takes the device's context and target size. A device that is not GL, or a context that cannot be
// made current, leaves the frame not ready.
BareGlFrame::BareGlFrame(Device* device) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.device = device;
  s.ctx = GlDeviceContext(device, s.width, s.height);
  if (s.ctx == nullptr || !s.ctx->Use()) return;
  const gl::Functions& gl = s.ctx->gl;
  const GLuint vs = Compile(gl, GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, kFragmentShader);
  if (vs != 0 && fs != 0) {
    s.program = gl.CreateProgram();
    gl.AttachShader(s.program, vs);
    gl.AttachShader(s.program, fs);
    // Attribute locations are bound before linking so that they match indices 0 to 2, which Draw
    // enables and points.
    gl.BindAttribLocation(s.program, 0, "aPosition");
    gl.BindAttribLocation(s.program, 1, "aDiffuse");
    gl.BindAttribLocation(s.program, 2, "aTex");
    gl.LinkProgram(s.program);
    GLint linked = 0;
    gl.GetProgramiv(s.program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
      gl.DeleteProgram(s.program);
      s.program = 0;
    }
  }
  // Both shaders are deleted whether or not the link succeeded; a linked program keeps them in
  // use.
  if (vs != 0) gl.DeleteShader(vs);
  if (fs != 0) gl.DeleteShader(fs);
  if (s.program == 0) return;
  gl.UseProgram(s.program);
  s.scale = gl.GetUniformLocation(s.program, "uScale");
  // uTexture samples unit 0, which is where the texture is bound below.
  gl.Uniform1i(gl.GetUniformLocation(s.program, "uTexture"), 0);
  // A 32x32 RGBA texture filled with a fixed byte pattern, sampled by nearest texel and clamped at
  // its edges.
  std::vector<uint8_t> texels(32 * 32 * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 37 + 128);
  gl.GenTextures(1, &s.texture);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, s.texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // One buffer, refilled by every draw.
  gl.GenBuffers(1, &s.buffer);
}

BareGlFrame::~BareGlFrame() {
  State& s = *state_;
  // Nothing is deleted when the context is gone or cannot be made current.
  if (s.ctx == nullptr || !s.ctx->Use()) return;
  const gl::Functions& gl = s.ctx->gl;
  if (s.program != 0) gl.DeleteProgram(s.program);
  if (s.texture != 0) gl.DeleteTextures(1, &s.texture);
  if (s.buffer != 0) gl.DeleteBuffers(1, &s.buffer);
}

bool BareGlFrame::Ready() const { return state_->program != 0; }

bool BareGlFrame::Draw(const std::vector<BareGlDraw>& draws) {
  State& s = *state_;
  // When the frame is not ready or the context cannot be made current, nothing is drawn and
  // nothing is presented.
  if (s.program == 0 || !s.ctx->Use()) return false;
  const gl::Functions& gl = s.ctx->gl;
  // Binds the device's current target framebuffer, so the frame lands where the device's own draws
  // would.
  s.ctx->RebindTarget();
  gl.UseProgram(s.program);
  // Uses the target size captured in the constructor.
  gl.Uniform4f(s.scale, 2.0f / static_cast<float>(s.width), 2.0f / static_cast<float>(s.height), 0.0f, 0.0f);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, s.texture);
  gl.Viewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  // Alpha writes are masked off while drawing, so the cleared alpha of 1 stays. The mask is
  // restored after the draws.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.buffer);
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
  for (const BareGlDraw& d : draws) {
    gl::VertexFormat format;
    // A draw whose vertex format is unknown or carries no diffuse colour is skipped.
    if (!gl::DescribeVertexFormat(d.fvf, format) || format.diffuse < 0) continue;
    // Vertices per primitive: 1 for points, 2 for the line types up to line strip, and 3
    // otherwise. Strips and fans are drawn as separate lists, so 10 triangles read 30 vertices.
    const uint32_t perPrimitive = d.type == kPrimPointList ? 1 : d.type <= kPrimLineStrip ? 2 : 3;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size()), d.vertices.data(), GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(d.stride);
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(0));
    // Position takes the first 16 bytes as four floats. Without texture coordinates, the texture
    // attribute reads from offset 0.
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(static_cast<size_t>(format.diffuse)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           at(static_cast<size_t>(format.texCoordSets > 0 ? format.texCoord[0] : 0)));
    gl.DrawArrays(perPrimitive == 3 ? GL_TRIANGLES : perPrimitive == 2 ? GL_LINES : GL_POINTS, 0,
                  static_cast<GLsizei>(d.primitives * perPrimitive));
  }
  for (GLuint a = 0; a < 3; ++a) gl.DisableVertexAttribArray(a);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The frame counts as drawn only if the device's present succeeds.
  return s.device->Present(nullptr, nullptr, nullptr) == kOk;
}

}  // namespace plat::gfx
