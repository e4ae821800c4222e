// The help panel, the notice of a failed save and the length prompt. All draw onto the page being
// shown, so they appear at once over the last picture; the next frame's page flip covers them.
#include "nodelinks/editor_panels.h"

#include <array>
#include <cmath>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace node_link_editor {

namespace {

constexpr std::array<const char*, 15> kHelpLines{
    "Space: fixeaza (sau nu) punctul cel mai apropiat.",
    "Delete: elimina punctul cel mai apropiat si legaturile lui.",
    "r: creeaza rotor in punctul cel mai apropiat.",
    "m: face posibila (sau nu) intersectia punctului cu muchiile.",
    "i: inverseaza sensul de rotatie al rotorului.",
    "p: pune (sau nu) pauza.",
    "g: considera (sau nu) gravitatia.",
    "a: selecteaza (sau nu) maxim 2 puncte.",
    "Insert: uneste punctele selectate sau modifica distanta legaturii dintre ele.",
    "Enter: reinitializeaza scena.",
    "s: salveaza scena in fisier \".TXT\".",
    "l: incarca scena din fisier \".TXT\".",
    "sageti sus-jos: mareste/micsoreaza forta din rotor.",
    "stanga mouse: creeaza puncte si legaturi.",
    "dreapta mouse: muta punctele cu legaturile aferente.",
};

}  // namespace

void HelpPanel(int page) {
  ShowPage(page);
  SelectDrawPage(page);
  SetDrawColor(ColorFromRGB(0, 0, 0));
  SetFillBrush(1, ColorFromRGB(255, 255, 0));
  const int cx = WindowMaxX() / 2, cy = WindowMaxY() / 2;
  FillBox(cx - 330, cy - 140, cx + 330, cy + 140);
  DrawTextAt(cx - 320, cy - 130, "INFORMATII:");
  for (int k = 1; k <= static_cast<int>(kHelpLines.size()); ++k)
    DrawTextAt(cx - 320, cy - 100 + 15 * (k - 1), kHelpLines[k - 1]);
  NextKey();
}

void SaveFailedNotice(int page) {
  ShowPage(page);
  SelectDrawPage(page);
  const int cx = WindowMaxX() / 2, cy = WindowMaxY() / 2;
  SetFillBrush(1, ColorFromRGB(224, 255, 255));
  FillBox(cx - 330, cy - 30, cx + 330, cy + 30);
  SetDrawColor(ColorFromRGB(0, 0, 0));
  DrawBoxOutline(cx - 330, cy - 30, cx + 330, cy + 30);
  DrawTextAt(cx - 320, cy - 20, kSaveFailedText);
  DrawTextAt(cx - 320, cy + 5, "Apasati o tasta.");
  if (NextKey() == 0) NextKey();
}

double TypedLength(const std::string& text) {
  int error_pos = 0;
  const double value = TextToReal(text, error_pos);
  // A length too large for the scene reads like a text that is no number: it would overflow the
  // physics, and a saved scene holding it could not be loaded again.
  if (error_pos != 0 || !std::isfinite(value) || std::fabs(value) > kLargestReal) return 0.0;
  return value;
}

void LengthPrompt(int page, Scene& scene, Selection& sel) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  ShowPage(page);
  SelectDrawPage(page);
  const EditorNode& n0 = scene.nodes[sel.slot[0]];
  const EditorNode& n1 = scene.nodes[sel.slot[1]];
  DrawTextAt(RoundPixel((n0.x + n1.x) / 2), RoundPixel((n0.y + n1.y) / 2),
             "Lungime(" + RealToFixed(sel.length, 4, 2) + ") = ");
  std::string text;
  ReadLineInWindow(text, 6);
  if (text.empty()) return;
  sel.length = TypedLength(text);
  SetJoiningLinksRest(scene, sel.slot[0], sel.slot[1], sel.length);
}

}  // namespace node_link_editor
