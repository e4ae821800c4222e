#include "springs/truss_builder.h"

#include <cmath>

#include "platform/frame_key.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace truss_builder {

using truss::Truss;
using truss::TrussLink;
using truss::TrussNode;

void LinkStrain(Truss& t, int32_t slot) {
  TrussLink& link = t.links[slot];
  const TrussNode& a = t.nodes[link.a];
  const TrussNode& b = t.nodes[link.b];
  const long double dx = static_cast<long double>(a.x) - b.x;
  const long double dy = static_cast<long double>(a.y) - b.y;
  const long double length = std::sqrt(dx * dx + dy * dy);
  link.strain = static_cast<double>(kStrainMemory * static_cast<long double>(link.strain) +
                                    (link.rest - length));
}

void VerletStep(Truss& t) {
  constexpr long double kDt2 = static_cast<long double>(kDt) * kDt;
  for (int32_t i = 0; i < t.node_count; ++i) {
    TrussNode& n = t.nodes[i];
    const long double newX = 2.0L * n.x - n.old_x - kDt2 * n.load_x;
    const long double newY = 2.0L * n.y - n.old_y - kDt2 * n.load_y;
    n.vel_x = static_cast<double>(kVelocityRetention * (newX - n.x) / kDt);
    n.vel_y = static_cast<double>(kVelocityRetention * (newY - n.y) / kDt);
    n.old_x = static_cast<double>(newX - static_cast<long double>(n.vel_x) * kDt);
    n.old_y = static_cast<double>(newY - static_cast<long double>(n.vel_y) * kDt);
    n.x = static_cast<double>(newX);
    n.y = static_cast<double>(newY);
  }
}

void ConstraintRelaxation(Truss& t) {
  for (int32_t slot = 0; slot < t.link_end; ++slot) {
    TrussLink& link = t.links[slot];
    if (link.free != 0) continue;
    TrussNode& a = t.nodes[link.a];
    TrussNode& b = t.nodes[link.b];
    const long double dx = static_cast<long double>(a.x) - b.x;
    const long double dy = static_cast<long double>(a.y) - b.y;
    long double length = std::sqrt(dx * dx + dy * dy);
    // Two ends on one spot have no direction: the stand-in length keeps the division finite, and
    // the zero difference then moves neither end.
    if (length == 0) length = kZeroLength;
    const long double e = length - link.rest;
    const long double moveX = 0.5L * e * dx / length;
    const long double moveY = 0.5L * e * dy / length;
    a.x = static_cast<double>(a.x - moveX);
    a.y = static_cast<double>(a.y - moveY);
    b.x = static_cast<double>(b.x + moveX);
    b.y = static_cast<double>(b.y + moveY);
  }
}

void LoadsAndWalls(Truss& t, int maxX, int maxY) {
  const double right = maxX - kWallMargin;
  const double bottom = maxY - kWallMargin;
  for (int32_t i = 0; i < t.node_count; ++i) {
    TrussNode& n = t.nodes[i];
    n.load_x = kLoadX;
    n.load_y = kLoadY;
    if (n.x < kWallMargin) n.x = kWallMargin;
    if (n.x > right) n.x = right;
    if (n.y < kWallMargin) n.y = kWallMargin;
    if (n.y > bottom) n.y = bottom;
  }
}

namespace {

// Pointer positions as the kit takes pixel coordinates: their low 16 bits.
int Pixel(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Every frame with the left button alone is a click: the first of a pair is remembered, the second
// makes the link. Either way the button set counts as empty for the rest of the frame.
void Clicks(State& s) {
  if (s.buttons != 1) return;
  if (s.pending_click == 0) {
    s.click_x = s.mouse_x;
    s.click_y = s.mouse_y;
    s.pending_click = 1;
  } else {
    truss::CreateLinkBetween(s.truss, s.click_x, s.click_y, s.mouse_x, s.mouse_y);
    s.pending_click = 0;
  }
  s.buttons = 0;
}

void RubberBand(const State& s) {
  SetDrawColor(s.grey);
  if (s.pending_click != 0)
    DrawSegment(Pixel(s.click_x), Pixel(s.click_y), Pixel(s.mouse_x), Pixel(s.mouse_y));
}

void PutHeldNodeOnPointer(State& s) {
  TrussNode& n = s.truss.nodes[s.held_node];
  n.x = n.old_x = s.mouse_x;
  n.y = n.old_y = s.mouse_y;
}

// The right button alone grabs the node within reach of the pointer; an empty button set (a left
// click included) lets it go; any other set keeps it on the pointer without velocity.
void Drag(State& s) {
  if (s.buttons == 2 && s.held_node == -1) {
    double best = 0;
    const int32_t nearest = truss::NearestTrussNode(s.truss, s.mouse_x, s.mouse_y, best);
    if (best < kGrabReach2) {
      s.held_node = nearest;
      PutHeldNodeOnPointer(s);
    }
  } else if (s.buttons == 0) {
    s.held_node = -1;
  } else if (s.held_node != -1) {
    PutHeldNodeOnPointer(s);
  }
}

void ReadKey(State& s) {
  s.key = static_cast<uint8_t>(ReadFrameKey());
  if (s.key == 32) s.running = s.running == 0 ? 1 : 0;
}

// Updates every link's strain and draws it, labelled in yellow and red once its strain passes 2,
// white otherwise; a link whose strain passes 20 is drawn once more and its slot freed.
void StrainLinksAndBreak(State& s) {
  Truss& t = s.truss;
  for (int32_t slot = 0; slot < t.link_end; ++slot) {
    TrussLink& link = t.links[slot];
    if (link.free != 0) continue;
    LinkStrain(t, slot);
    const TrussNode& a = t.nodes[link.a];
    const TrussNode& b = t.nodes[link.b];
    if (std::fabs(link.strain) > kLabelStrain) {
      const long double dx = static_cast<long double>(a.x) - b.x;
      const long double dy = static_cast<long double>(a.y) - b.y;
      SetDrawColor(s.yellow);
      DrawTextAt(RoundPixel(a.x - 0.5L * dx), RoundPixel(a.y - 0.5L * dy),
                 RealToFixed(link.strain, 3, 2));
      SetDrawColor(s.red);
    } else {
      SetDrawColor(s.white);
    }
    DrawSegment(RoundPixel(a.x), RoundPixel(a.y), RoundPixel(b.x), RoundPixel(b.y));
    // Nothing later in this pass reads this slot again, so it is freed here rather than in a
    // second pass over the table.
    if (std::fabs(link.strain) > kBreakStrain) link.free = 1;
  }
}

// A ring around the node within reach of the pointer, in the colour last drawn with.
void HoverRing(const State& s) {
  double best = 0;
  const int32_t nearest = truss::NearestTrussNode(s.truss, s.mouse_x, s.mouse_y, best);
  if (best < kGrabReach2) {
    const TrussNode& n = s.truss.nodes[nearest];
    DrawCircle(RoundPixel(n.x), RoundPixel(n.y), kHoverRadius);
  }
}

void HoldStill(Truss& t) {
  for (int32_t i = 0; i < t.node_count; ++i) {
    t.nodes[i].old_x = t.nodes[i].x;
    t.nodes[i].old_y = t.nodes[i].y;
  }
}

}  // namespace

void Setup(State& s) {
  OpenGraphWindow(3, 6, "TIBRANOLE");
  s.page = 0;
  SelectTextFont(3, 0, 2);
  SetTextAlignment(1, 1);
  s.held_node = -1;
  s.pending_click = 0;
  s.click_x = s.click_y = 0;
  s.running = 0;
  s.mouse_x = s.mouse_y = s.buttons = 0;
  s.key = 0;
  truss::ResetTruss(s.truss);
  s.max_x = WindowMaxX();
  s.max_y = WindowMaxY();
  s.grey = ColorFromRGB(168, 168, 168);
  s.white = ColorFromRGB(255, 255, 255);
  s.red = ColorFromRGB(255, 0, 0);
  s.yellow = ColorFromRGB(255, 255, 0);
  truss::BuildStartBridge(s.truss, s.max_x, s.max_y);
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  s.mouse_x = MouseX();
  s.mouse_y = MouseY();
  s.buttons = MouseButtons();
  Clicks(s);
  RubberBand(s);
  Drag(s);
  ReadKey(s);

  StrainLinksAndBreak(s);
  HoverRing(s);

  if (s.running != 0)
    VerletStep(s.truss);
  else
    HoldStill(s.truss);
  for (int i = 0; i < kRelaxationPasses; ++i) ConstraintRelaxation(s.truss);
  LoadsAndWalls(s.truss, s.max_x, s.max_y);
  return s.key != 27;
}

}  // namespace truss_builder

void TrussBuilder() {
  static truss_builder::State s;
  truss_builder::Setup(s);
  while (truss_builder::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
