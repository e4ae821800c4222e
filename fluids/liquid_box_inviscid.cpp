// liquid_box_inviscid: the soft-walled box without viscosity; Space adds particles.
#include "fluids/liquid_box.h"

void LiquidBoxInviscid() { liquid_box::Run(liquid_box::Variant::Inviscid); }
