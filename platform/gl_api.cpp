// OpenGL and GLU are loaded by name at start so that a machine without them gets a clear report
// instead of a loader failure before main().
#include "platform/gl_api.h"

#include <dlfcn.h>

namespace gl {
#define PLATFORM_DEFINE_GL(ours, theirs) decltype(&::theirs) ours = nullptr;
PLATFORM_GL_FUNCTIONS(PLATFORM_DEFINE_GL)
}  // namespace gl

namespace glu {
PLATFORM_GLU_FUNCTIONS(PLATFORM_DEFINE_GL)
#undef PLATFORM_DEFINE_GL
}  // namespace glu

namespace {

bool loaded = false;

// Opens a library for good (the handle is never closed: the entry points live as long as the
// process). RTLD_GLOBAL lets GLU find the GL symbols it needs from the library opened first.
void* OpenLibrary(const char* name, std::string& error) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    error = std::string("cannot load library ") + name + ": " + (why ? why : "unknown reason");
  }
  return handle;
}

template <typename Fn>
bool LookUp(void* handle, const char* library, const char* symbol, Fn& target, std::string& error) {
  dlerror();
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    error = std::string("entry point ") + symbol + " not found in " + library;
    return false;
  }
  target = reinterpret_cast<Fn>(address);
  return true;
}

}  // namespace

bool LoadGLLibraries(const char* glLibrary, const char* gluLibrary, std::string& error) {
  error.clear();
  void* glHandle = OpenLibrary(glLibrary, error);
  if (glHandle == nullptr) return false;
  void* gluHandle = OpenLibrary(gluLibrary, error);
  if (gluHandle == nullptr) return false;

  bool ok = true;
#define PLATFORM_LOOK_UP_GL(ours, theirs) \
  ok = ok && LookUp(glHandle, glLibrary, #theirs, gl::ours, error);
  PLATFORM_GL_FUNCTIONS(PLATFORM_LOOK_UP_GL)
#undef PLATFORM_LOOK_UP_GL
#define PLATFORM_LOOK_UP_GLU(ours, theirs) \
  ok = ok && LookUp(gluHandle, gluLibrary, #theirs, glu::ours, error);
  PLATFORM_GLU_FUNCTIONS(PLATFORM_LOOK_UP_GLU)
#undef PLATFORM_LOOK_UP_GLU
  loaded = ok;
  return ok;
}

bool GLLibrariesLoaded() { return loaded; }
