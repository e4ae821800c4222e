// Pages shown in a Wayland window through shared-memory buffers of our own, attached to the
// surface of the window SDL made. SDL 2 gives a Wayland window no surface in memory: its window
// surface there goes through an OpenGL renderer, which costs several times what the page itself
// does.
#pragma once

#include <SDL.h>

#include "platform/raster.h"

namespace kit {

// Takes on showing the pages of this window when it is a Wayland window, and says so; any other
// window (or one SDL tells nothing about) is left to SDL's window surface. Never waits for the
// compositor.
bool StartWaylandPages(SDL_Window* window);
// Whether pages of the current window go through here.
bool WaylandPagesOn();
// Shows the page, without ever waiting for the compositor: false when it cannot go yet (the
// compositor has not yet said what it offers, or still holds both buffers, or the connection
// broke), and the page then goes with a later present. A compositor that offers no shared memory
// ends the program with the line saying it cannot draw into its window.
bool PresentWaylandPage(const Page& page, bool paletteMode);
// Lets go of the buffers and the rest; called once the window is destroyed.
void StopWaylandPages();

}  // namespace kit
