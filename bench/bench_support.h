// What the program benchmarks share: running headless, loading OpenGL, and timing a program's
// frames after a warm-up.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fluids/sphere_list.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace benchsupport {

// The kit in test mode, on SDL's offscreen driver unless another one was chosen.
inline void Headless() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testhooks::EnterTestMode();
}

// Whether the OpenGL libraries load; the benchmarks that need them skip otherwise.
inline bool LoadGL() {
  std::string error;
  return LoadGLLibraries("libGL.so.1", "libGLU.so.1", error);
}

// Frames run from the start block on; the first 20 are skipped so the program is under way.
template <class State, class Setup, class Run>
void RunFrames(benchmark::State& st, Setup setup, Run run) {
  Headless();
  auto s = std::make_unique<State>();
  setup(*s);
  for (int i = 0; i < 20; ++i) run(*s);
  for (auto _ : st) run(*s);
  CloseGraphWindow();
}

// The three ways the OpenGL sphere programs can draw, timed side by side: 0 the plain form
// (gluSphere sent for every sphere, back faces always drawn), 1 the display list with back faces
// always drawn, 2 the program as it runs (the list, back faces culled where that changes no pixel).
inline void ChooseSphereDrawing(SphereList& sphere, int64_t way) {
  if (way == 0) DeleteSphereList(sphere);
  sphere.cullWhenSafe = way == 2;
}

// Frames from one fixed state: run(state) after state := start, the copy untimed.
template <class State, class Run>
void RunFramesFrom(benchmark::State& st, const State& start, Run run) {
  auto s = std::make_unique<State>(start);
  for (auto _ : st) {
    st.PauseTiming();
    *s = start;
    st.ResumeTiming();
    run(*s);
  }
}

// An OpenGL sphere program's frames from start, drawn the way st.range(0) names, each frame's
// rendering finished as a buffer swap would wait for it; the list and the window released after.
template <class State, class Frame>
void RunSphereFramesFrom(benchmark::State& st, State& start, Frame frame) {
  ChooseSphereDrawing(start.sphere, st.range(0));
  RunFramesFrom(st, start, [frame](State& s) {
    frame(s);
    gl::Finish();
  });
  DeleteSphereList(start.sphere);
  CloseGraphWindow();
}

}  // namespace benchsupport
