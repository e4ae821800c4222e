// Preloaded into a program (LD_PRELOAD), this library swallows SDL's presents: each returns at once
// and shows nothing, as a broken present would, so the window stays black. The smoke run of a
// program under it must fail; the tests in this folder's CMakeLists.txt check that it does.
// It also tells the program nothing about its window, so that a Wayland window's pages, which the
// kit otherwise attaches to the window's surface itself, go through SDL's window surface too.
#include <SDL.h>
#include <SDL_syswm.h>

extern "C" {
int SDL_UpdateWindowSurface(SDL_Window*) { return 0; }
int SDL_UpdateWindowSurfaceRects(SDL_Window*, const SDL_Rect*, int) { return 0; }
void SDL_RenderPresent(SDL_Renderer*) {}
void SDL_GL_SwapWindow(SDL_Window*) {}
SDL_bool SDL_GetWindowWMInfo(SDL_Window*, SDL_SysWMinfo*) { return SDL_FALSE; }
}
