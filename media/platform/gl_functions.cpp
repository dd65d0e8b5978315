// Fetching the GL entry points through SDL.
#include "media/platform/gl_functions.h"

#include <SDL.h>

namespace plat::gfx::gl {

namespace {

// One table row: the name asked of SDL, the Functions member the pointer found is written into,
// and whether that entry may stay null.
struct Entry {
  const char* name;
  void** slot;
  bool optional;  // one of a pair of which either serves
};

// A GL 2.1 driver may offer framebuffer objects only under the extension's names.
void* Fetch(const char* name) {
  // The plain name is tried first, then the same name with EXT appended, such as glGenFramebuffers
  // and then glGenFramebuffersEXT; the result is null when neither resolves.
  if (void* p = SDL_GL_GetProcAddress(name)) return p;
  return SDL_GL_GetProcAddress((std::string(name) + "EXT").c_str());
}

}  // namespace

// Every pointer is reset first, so none survives from an earlier load. On failure, the entries
// fetched before the missing one stay filled in.
bool LoadFunctions(Functions& f, std::string* missing) {
  f = Functions{};
// Prefixes "gl" to the member's name, so GetString is looked up as "glGetString", and points the
// slot at that member.
#define QZ_GL_ENTRY(member, optional) {"gl" #member, reinterpret_cast<void**>(&f.member), optional}
  const Entry entries[] = {
      QZ_GL_ENTRY(GetString, false),
      QZ_GL_ENTRY(GetIntegerv, false),
      QZ_GL_ENTRY(GetError, false),
      QZ_GL_ENTRY(Enable, false),
      QZ_GL_ENTRY(Disable, false),
      QZ_GL_ENTRY(Viewport, false),
      QZ_GL_ENTRY(Scissor, false),
      QZ_GL_ENTRY(ClearColor, false),
      QZ_GL_ENTRY(Clear, false),
      QZ_GL_ENTRY(ColorMask, false),
      QZ_GL_ENTRY(DepthMask, false),
      QZ_GL_ENTRY(PixelStorei, false),
      QZ_GL_ENTRY(ReadPixels, false),
      QZ_GL_ENTRY(Finish, false),
      QZ_GL_ENTRY(GenTextures, false),
      QZ_GL_ENTRY(DeleteTextures, false),
      QZ_GL_ENTRY(BindTexture, false),
      QZ_GL_ENTRY(ActiveTexture, false),
      QZ_GL_ENTRY(TexImage2D, false),
      QZ_GL_ENTRY(TexSubImage2D, false),
      QZ_GL_ENTRY(TexParameteri, false),
      QZ_GL_ENTRY(GenFramebuffers, false),
      QZ_GL_ENTRY(DeleteFramebuffers, false),
      QZ_GL_ENTRY(BindFramebuffer, false),
      QZ_GL_ENTRY(FramebufferTexture2D, false),
      QZ_GL_ENTRY(FramebufferRenderbuffer, false),
      QZ_GL_ENTRY(CheckFramebufferStatus, false),
      QZ_GL_ENTRY(GenRenderbuffers, false),
      QZ_GL_ENTRY(DeleteRenderbuffers, false),
      QZ_GL_ENTRY(BindRenderbuffer, false),
      QZ_GL_ENTRY(RenderbufferStorage, false),
      QZ_GL_ENTRY(CreateShader, false),
      QZ_GL_ENTRY(ShaderSource, false),
      QZ_GL_ENTRY(CompileShader, false),
      QZ_GL_ENTRY(GetShaderiv, false),
      QZ_GL_ENTRY(GetShaderInfoLog, false),
      QZ_GL_ENTRY(DeleteShader, false),
      QZ_GL_ENTRY(CreateProgram, false),
      QZ_GL_ENTRY(AttachShader, false),
      QZ_GL_ENTRY(BindAttribLocation, false),
      QZ_GL_ENTRY(LinkProgram, false),
      QZ_GL_ENTRY(GetProgramiv, false),
      QZ_GL_ENTRY(GetProgramInfoLog, false),
      QZ_GL_ENTRY(UseProgram, false),
      QZ_GL_ENTRY(DeleteProgram, false),
      QZ_GL_ENTRY(GetUniformLocation, false),
      QZ_GL_ENTRY(Uniform1i, false),
      QZ_GL_ENTRY(Uniform4f, false),
      QZ_GL_ENTRY(VertexAttribPointer, false),
      QZ_GL_ENTRY(EnableVertexAttribArray, false),
      QZ_GL_ENTRY(DisableVertexAttribArray, false),
      QZ_GL_ENTRY(DrawArrays, false),
      QZ_GL_ENTRY(BindBuffer, false),
      QZ_GL_ENTRY(GenBuffers, false),
      QZ_GL_ENTRY(DeleteBuffers, false),
      QZ_GL_ENTRY(BufferData, false),
      QZ_GL_ENTRY(BlendFunc, false),
      QZ_GL_ENTRY(BlendEquation, false),
      QZ_GL_ENTRY(CullFace, false),
      QZ_GL_ENTRY(FrontFace, false),
      QZ_GL_ENTRY(DepthFunc, false),
      QZ_GL_ENTRY(Uniform1f, false),
      QZ_GL_ENTRY(ClearDepthf, true),
      QZ_GL_ENTRY(ClearDepth, true),
  };
#undef QZ_GL_ENTRY
  // Entries are fetched in table order, and the load stops at the first required one missing. The
  // name reported carries the gl prefix but no EXT suffix.
  for (const Entry& e : entries) {
    *e.slot = Fetch(e.name);
    if (*e.slot == nullptr && !e.optional) {
      if (missing != nullptr) *missing = e.name;
      return false;
    }
  }
  // Either depth-clear entry may be missing alone, but SetClearDepth calls one of them, so at
  // least one must be there. With neither, glClearDepthf is reported.
  if (f.ClearDepthf == nullptr && f.ClearDepth == nullptr) {
    if (missing != nullptr) *missing = "glClearDepthf";
    return false;
  }
  return true;
}

}  // namespace plat::gfx::gl
