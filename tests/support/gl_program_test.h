// A headless OpenGL program under test: OpenGL and GLU loaded, the kit in test mode, every
// presented frame read back, and the program's state off the stack. Release gives back what the
// program's own end would (its quadric, its display list) before the window goes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace testsupport {

template <class State, void (*StartProgram)(State&)>
class GLProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
    testhooks::EnterTestMode();
    testhooks::CaptureGLFrames(true);
    s = std::make_unique<State>();
    StartProgram(*s);
  }
  void TearDown() override {
    testhooks::CaptureGLFrames(false);
    testhooks::ClearInput();
    if (!s) return;  // the libraries did not load: nothing was opened
    Release(*s);
    SelectGLTarget(0);
    CloseGraphWindow();
  }
  virtual void Release(State&) {}

  std::unique_ptr<State> s;
};

}  // namespace testsupport
