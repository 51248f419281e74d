// Offscreen.cpp - EGL context on the surfaceless platform (or a pbuffer) with a framebuffer object.
#include "engine/Offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace engine {

namespace {

// Matches whole space-separated names, because one extension name can be a prefix of another.
// Looking for "EGL_EXT_foo" in "EGL_EXT_foo_bar EGL_EXT_foo", the hit at 0 is followed by '_' and
// rejected; the search resumes at 11 and accepts the hit at 16, between a space and the
// terminator.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

EGLDisplay surfacelessDisplay() {
  // Querying without a display yields the client extensions, or null where EGL does not support
  // that query; hasExtension treats null as not found.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(client, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    setError(error, "offscreen: size must be positive");
    return nullptr;
  }
  std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
  // Set before open(), which sizes the texture and viewport from them; recreate() reuses the same
  // values.
  ctx->m_width = width;
  ctx->m_height = height;
  if (!ctx->open(error)) return nullptr;
  return ctx;
}

OffscreenContext::~OffscreenContext() { close(); }

bool OffscreenContext::open(std::string* error) {
  EGLDisplay display = surfacelessDisplay();
  m_platform = "surfaceless";
  EGLint major = 0, minor = 0;
  // A surfaceless display that exists but fails to initialise also falls through to the default
  // display.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    m_platform = "pbuffer";
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      setError(error, "offscreen: no EGL display could be opened");
      return false;
    }
  }
  // Stored this early because close() returns at once without a display, and the failure paths
  // below rely on it for cleanup.
  m_display = display;

  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    setError(error, "offscreen: EGL cannot bind the GL ES API");
    close();
    return false;
  }
  // The pbuffer bit is requested even on the surfaceless platform, since the fallback surface
  // below is created from this same config.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig can succeed with zero matches, so count is checked as well.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    setError(error, "offscreen: no RGBA8 GL ES 2.0 configuration");
    close();
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    setError(error, "offscreen: cannot create a GL ES 2.0 context");
    close();
    return false;
  }
  m_context = context;
  // Without surfaceless contexts a small pbuffer stands in as the (unused) default surface.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // One pixel is enough: rendering goes to the framebuffer object, which has the requested size.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
      setError(error, "offscreen: cannot make the context current");
      // Not yet in m_surface, so close() would not destroy it.
      if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
      close();
      return false;
    }
    m_surface = surface;
  }

  GLuint colour = 0, framebuffer = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL ES 2.0 can sample textures with non-power-of-two sizes, such as 800x600, only with clamped
  // wrapping and no mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  // Recorded before the completeness check so that close() can delete both objects if it fails.
  m_colour = colour;
  m_framebuffer = framebuffer;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    setError(error, "offscreen: the colour buffer is incomplete");
    close();
    return false;
  }
  // A new context takes its initial viewport from its surface, which here is 1x1 or absent, so the
  // real size must be set explicitly.
  glViewport(0, 0, m_width, m_height);
  return true;
}

// The display stays initialised until the process ends (EGL displays are process-wide):
// terminating it would unload the driver, only for the next context to load it again, and memory
// checkers could not name what the unloaded driver left behind.
void OffscreenContext::close() {
  EGLDisplay display = m_display;
  if (!display) return;
  if (m_context) {
    // GL deletes act on the current context; with another one current, the same ids could name its
    // objects.
    if (eglGetCurrentContext() == m_context) {
      // Objects die with the context; deleting them first keeps leak checkers quiet.
      if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
      if (m_colour) glDeleteTextures(1, &m_colour);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, m_context);
  }
  if (m_surface) eglDestroySurface(display, m_surface);
  // Cleared handles make a second close() harmless and let open() start afresh.
  m_context = m_surface = nullptr;
  m_framebuffer = m_colour = 0;
  eglReleaseThread();
  m_display = nullptr;
}

bool OffscreenContext::makeCurrent() {
  if (!m_context) return false;
  if (!eglMakeCurrent(m_display, m_surface, m_surface, m_context)) return false;
  // The binding is context state that other code may have changed, so it is restored here; the
  // viewport is left as it was.
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  return true;
}

// Objects the caller made in the old context are lost, as nothing is shared with the new one. If
// open() fails, the instance stays closed and makeCurrent() returns false.
bool OffscreenContext::recreate(std::string* error) {
  close();
  return open(error);
}

std::string OffscreenContext::rendererName() const {
  // Describes whichever context is current on the calling thread, so call makeCurrent() first; a
  // null result becomes an empty string.
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace engine
