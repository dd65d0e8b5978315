// The GL entry points the device uses: one list common to OpenGL 2.1 (with framebuffer
// objects) and OpenGL ES 2.0, each fetched from the current context through SDL. No GL
// library is linked: SDL's header gives the types and numbers, and calling one of its
// prototypes instead of a pointer here would fail to link.
#pragma once

#include <SDL_opengl.h>

#include <string>

namespace plat::gfx::gl {

struct Functions {
  const GLubyte*(GLAPIENTRY* GetString)(GLenum);
  void(GLAPIENTRY* GetIntegerv)(GLenum, GLint*);
  GLenum(GLAPIENTRY* GetError)();
  void(GLAPIENTRY* Enable)(GLenum);
  void(GLAPIENTRY* Disable)(GLenum);
  void(GLAPIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
  void(GLAPIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei);
  void(GLAPIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  void(GLAPIENTRY* Clear)(GLbitfield);
  void(GLAPIENTRY* ColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
  void(GLAPIENTRY* DepthMask)(GLboolean);
  void(GLAPIENTRY* PixelStorei)(GLenum, GLint);
  void(GLAPIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  void(GLAPIENTRY* Finish)();
  void(GLAPIENTRY* GenTextures)(GLsizei, GLuint*);
  void(GLAPIENTRY* DeleteTextures)(GLsizei, const GLuint*);
  void(GLAPIENTRY* BindTexture)(GLenum, GLuint);
  void(GLAPIENTRY* ActiveTexture)(GLenum);
  void(GLAPIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void(GLAPIENTRY* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  void(GLAPIENTRY* TexParameteri)(GLenum, GLenum, GLint);
  void(GLAPIENTRY* GenFramebuffers)(GLsizei, GLuint*);
  void(GLAPIENTRY* DeleteFramebuffers)(GLsizei, const GLuint*);
  void(GLAPIENTRY* BindFramebuffer)(GLenum, GLuint);
  void(GLAPIENTRY* FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
  void(GLAPIENTRY* FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
  GLenum(GLAPIENTRY* CheckFramebufferStatus)(GLenum);
  void(GLAPIENTRY* GenRenderbuffers)(GLsizei, GLuint*);
  void(GLAPIENTRY* DeleteRenderbuffers)(GLsizei, const GLuint*);
  void(GLAPIENTRY* BindRenderbuffer)(GLenum, GLuint);
  void(GLAPIENTRY* RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
  GLuint(GLAPIENTRY* CreateShader)(GLenum);
  void(GLAPIENTRY* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void(GLAPIENTRY* CompileShader)(GLuint);
  void(GLAPIENTRY* GetShaderiv)(GLuint, GLenum, GLint*);
  void(GLAPIENTRY* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void(GLAPIENTRY* DeleteShader)(GLuint);
  GLuint(GLAPIENTRY* CreateProgram)();
  void(GLAPIENTRY* AttachShader)(GLuint, GLuint);
  void(GLAPIENTRY* BindAttribLocation)(GLuint, GLuint, const GLchar*);
  void(GLAPIENTRY* LinkProgram)(GLuint);
  void(GLAPIENTRY* GetProgramiv)(GLuint, GLenum, GLint*);
  void(GLAPIENTRY* GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void(GLAPIENTRY* UseProgram)(GLuint);
  void(GLAPIENTRY* DeleteProgram)(GLuint);
  GLint(GLAPIENTRY* GetUniformLocation)(GLuint, const GLchar*);
  void(GLAPIENTRY* Uniform1i)(GLint, GLint);
  void(GLAPIENTRY* Uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
  void(GLAPIENTRY* VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
  void(GLAPIENTRY* EnableVertexAttribArray)(GLuint);
  void(GLAPIENTRY* DisableVertexAttribArray)(GLuint);
  void(GLAPIENTRY* DrawArrays)(GLenum, GLint, GLsizei);
  void(GLAPIENTRY* BindBuffer)(GLenum, GLuint);
  void(GLAPIENTRY* GenBuffers)(GLsizei, GLuint*);
  void(GLAPIENTRY* DeleteBuffers)(GLsizei, const GLuint*);
  void(GLAPIENTRY* BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
  void(GLAPIENTRY* BlendFunc)(GLenum, GLenum);
  void(GLAPIENTRY* BlendEquation)(GLenum);
  void(GLAPIENTRY* CullFace)(GLenum);
  void(GLAPIENTRY* FrontFace)(GLenum);
  void(GLAPIENTRY* DepthFunc)(GLenum);
  void(GLAPIENTRY* Uniform1f)(GLint, GLfloat);
  // The depth clear value: a float on ES 2 (and GL 4.1), a double on GL 2.1; one of the
  // two is there.
  void(GLAPIENTRY* ClearDepthf)(GLfloat);
  void(GLAPIENTRY* ClearDepth)(GLdouble);

  void SetClearDepth(float z) const {
    if (ClearDepthf != nullptr) {
      ClearDepthf(z);
    } else {
      ClearDepth(z);
    }
  }
};

// Fetches every entry point for the current context. False, with the name of the first
// one missing, when the context lacks one.
bool LoadFunctions(Functions& functions, std::string* missing);

}  // namespace plat::gfx::gl
