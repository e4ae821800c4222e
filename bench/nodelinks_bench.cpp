// The node-and-link editor: one physics sub-step with full tables and with a small scene, and one
// whole headless frame (three sub-steps and the drawing) of a full scene.
#include <benchmark/benchmark.h>

#include "nodelinks/node_link_editor.h"
#include "platform/test_hooks.h"

namespace {

namespace nle = node_link_editor;

// A lattice of free Normal nodes 8 pixels apart joined in a chain, so every collision test runs and
// the link corrections have work to do.
void FillScene(nle::Scene& s, int nodes) {
  nle::ResetScene(s);
  for (int i = 0; i < nodes; ++i) {
    const double x = 100 + 8.0 * (i % 32), y = 100 + 8.0 * (i / 32);
    s.nodes[i] = nle::EditorNode{nle::Normal, 0, x, y, x, y, 1, nle::kNewSpinStep};
  }
  s.node_count = nodes;
  for (int l = 0; l < nodes; ++l) s.links[l] = {7.5, l, (l + 1) % nodes};
  s.link_count = nodes;
  s.paused = 0;
}

void BM_NodeLinkEditorSubStep(benchmark::State& state) {
  static nle::Scene scene;
  FillScene(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    nle::EditorSubStep(scene);
    benchmark::DoNotOptimize(scene.nodes[0].x);
  }
}
BENCHMARK(BM_NodeLinkEditorSubStep)->Arg(20)->Arg(nle::kSlots);

void BM_NodeLinkEditorFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  static nle::State s;
  nle::Setup(s);
  FillScene(s.scene, nle::kSlots);
  for (auto _ : state) nle::Frame(s);
}
BENCHMARK(BM_NodeLinkEditorFrame);

}  // namespace
