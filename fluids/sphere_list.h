// A GLU sphere compiled once into an OpenGL display list, so that a program drawing thousands of
// equal spheres a frame (fluid_cube_gl, blob_volume_gl) hands Mesa the geometry once instead of
// re-sending every vertex through immediate mode for each sphere. Calling the list draws the same
// sphere as gluSphere with the same quadric and sizes, at the current matrix and colour.
#pragma once

#include <GL/glu.h>

struct SphereList {
  GLUquadric* quadric = nullptr;  // the program's one quadric, made once at start
  double radius = 0;
  int slices = 0;
  int stacks = 0;
  GLuint list = 0;  // 0 when no list could be made: DrawSphere then calls gluSphere itself
  // Whether the program may cull the spheres' back faces in frames where that changes no pixel
  // (sphere_culling.h); false draws them always, the plain form kept to check and time against.
  bool cullWhenSafe = true;
};

// Compiles gluSphere(quadric, radius, slices, stacks) into a new display list (compiled, not
// executed: nothing is drawn). Needs the window's OpenGL context to be current.
SphereList CompileSphereList(GLUquadric* quadric, double radius, int slices, int stacks);

// Draws the sphere at the current modelview matrix in the current colour.
void DrawSphere(const SphereList& sphere);

// Gives the list back (the quadric stays the caller's); the sphere is then drawn directly.
void DeleteSphereList(SphereList& sphere);
