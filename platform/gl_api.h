// OpenGL 1.1 and GLU entry points, looked up by name from the system's libraries at start.
// Call them as gl::Begin(GL_QUADS), glu::Perspective(...): the constants and types come from the
// system headers, the functions from the loaded libraries.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

// One entry per line; the formatter would run these lists together.
// clang-format off
#define PLATFORM_GL_FUNCTIONS(X)      \
  X(Begin, glBegin)                   \
  X(End, glEnd)                       \
  X(Clear, glClear)                   \
  X(ClearColor, glClearColor)         \
  X(Color3f, glColor3f)               \
  X(Disable, glDisable)               \
  X(Enable, glEnable)                 \
  X(Flush, glFlush)                   \
  X(Finish, glFinish)                 \
  X(LoadIdentity, glLoadIdentity)     \
  X(MatrixMode, glMatrixMode)         \
  X(Ortho, glOrtho)                   \
  X(PushMatrix, glPushMatrix)         \
  X(PopMatrix, glPopMatrix)           \
  X(Translatef, glTranslatef)         \
  X(TexCoord2f, glTexCoord2f)         \
  X(Vertex2f, glVertex2f)             \
  X(Vertex3d, glVertex3d)             \
  X(Vertex3f, glVertex3f)             \
  X(Viewport, glViewport)             \
  X(GetDoublev, glGetDoublev)         \
  X(GetIntegerv, glGetIntegerv)       \
  X(GetError, glGetError)             \
  X(ReadPixels, glReadPixels)         \
  X(ReadBuffer, glReadBuffer)         \
  X(PixelStorei, glPixelStorei)       \
  X(DrawPixels, glDrawPixels)         \
  X(RasterPos2i, glRasterPos2i)       \
  X(BindTexture, glBindTexture)       \
  X(Color3d, glColor3d)               \
  X(Color3ub, glColor3ub)             \
  X(Color4f, glColor4f)               \
  X(Vertex2d, glVertex2d)             \
  X(Vertex2i, glVertex2i)             \
  X(Translated, glTranslated)         \
  X(Scalef, glScalef)                 \
  X(Rotatef, glRotatef)               \
  X(Rotated, glRotated)               \
  X(GenLists, glGenLists)             \
  X(NewList, glNewList)               \
  X(EndList, glEndList)               \
  X(CallList, glCallList)             \
  X(DeleteLists, glDeleteLists)       \
  X(GenTextures, glGenTextures)       \
  X(DeleteTextures, glDeleteTextures) \
  X(TexParameteri, glTexParameteri)   \
  X(TexEnvi, glTexEnvi)               \
  X(TexImage2D, glTexImage2D)         \
  X(PointSize, glPointSize)           \
  X(LineWidth, glLineWidth)           \
  X(PolygonMode, glPolygonMode)       \
  X(DepthFunc, glDepthFunc)           \
  X(ClearDepth, glClearDepth)         \
  X(ShadeModel, glShadeModel)         \
  X(Hint, glHint)                     \
  X(Frustum, glFrustum)               \
  X(Normal3f, glNormal3f)             \
  X(IsList, glIsList)

#define PLATFORM_GLU_FUNCTIONS(X)          \
  X(Perspective, gluPerspective)           \
  X(LookAt, gluLookAt)                     \
  X(NewQuadric, gluNewQuadric)             \
  X(Sphere, gluSphere)                     \
  X(Build2DMipmaps, gluBuild2DMipmaps)     \
  X(DeleteQuadric, gluDeleteQuadric)       \
  X(QuadricDrawStyle, gluQuadricDrawStyle) \
  X(QuadricNormals, gluQuadricNormals)     \
  X(QuadricTexture, gluQuadricTexture)     \
  X(Ortho2D, gluOrtho2D)
// clang-format on

namespace gl {
#define PLATFORM_DECLARE_GL(ours, theirs) extern decltype(&::theirs) ours;
PLATFORM_GL_FUNCTIONS(PLATFORM_DECLARE_GL)
}  // namespace gl

namespace glu {
PLATFORM_GLU_FUNCTIONS(PLATFORM_DECLARE_GL)
#undef PLATFORM_DECLARE_GL
}  // namespace glu

// Loads both libraries by name and looks up every entry point above. On failure returns false and
// sets error to a report naming the library or entry point.
bool LoadGLLibraries(const char* glLibrary, const char* gluLibrary, std::string& error);
bool GLLibrariesLoaded();
