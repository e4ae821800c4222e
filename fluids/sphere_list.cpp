#include "fluids/sphere_list.h"

#include "platform/gl_api.h"

SphereList CompileSphereList(GLUquadric* quadric, double radius, int slices, int stacks) {
  SphereList s{quadric, radius, slices, stacks, 0, true};
  // glGenLists answers 0 when it cannot give a list; the sphere is then drawn directly.
  const GLuint list = gl::GenLists(1);
  if (list == 0) return s;
  // The list keeps the sphere's vertices only. Lighting stays off in every program that draws
  // these spheres, so the normals gluSphere would send never reach a pixel, while a list that
  // carries them costs Mesa several times more to call (measured on the fluid cube's frame). The
  // quadric is handed back with the smooth normals it is made with.
  gl::NewList(list, GL_COMPILE);
  glu::QuadricNormals(quadric, GLU_NONE);
  glu::Sphere(quadric, radius, slices, stacks);
  glu::QuadricNormals(quadric, GLU_SMOOTH);
  gl::EndList();
  s.list = list;
  return s;
}

void DrawSphere(const SphereList& sphere) {
  if (sphere.list != 0) {
    gl::CallList(sphere.list);
  } else {
    glu::Sphere(sphere.quadric, sphere.radius, sphere.slices, sphere.stacks);
  }
}

void DeleteSphereList(SphereList& sphere) {
  if (sphere.list != 0) gl::DeleteLists(sphere.list, 1);
  sphere.list = 0;
}
