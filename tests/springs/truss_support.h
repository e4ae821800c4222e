// Helpers shared by the truss tests.
#pragma once

#include "springs/truss.h"

// The number of link slots holding a link.
inline int UsedLinks(const truss::Truss& t) {
  int n = 0;
  for (const truss::TrussLink& l : t.links) n += l.free == 0;
  return n;
}
