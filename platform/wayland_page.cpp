// Showing pages in a Wayland window: two shared-memory buffers, filled in turn, attached to the
// window's own surface and committed with the whole buffer damaged. SDL keeps everything else about
// the window (its role, configure handling, size, title bar and scale); the buffers only follow the
// size in pixels it gives the window.
//
// Nothing here ever waits for the compositor, and SDL's own event queue is never dispatched here:
// the registry, the shared-memory global and the buffers' release events live on an event queue of
// our own, which is dispatched only with what has already arrived. What a read brings for SDL's
// queue stays queued there for SDL's next event pump.
#include "platform/wayland_page.h"

#include <SDL_syswm.h>
#include <errno.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/kit_state.h"
#include "platform/page_xrgb.h"
#include "platform/shared_memory_file.h"

namespace kit {
namespace {

struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;  // in the shared mapping
  bool held = false;           // attached and not yet released by the compositor
};

struct WaylandPages {
  SDL_Window* window = nullptr;
  wl_display* display = nullptr;  // set while the pages go through here
  wl_surface* surface = nullptr;  // SDL's
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  wl_callback* globalsSync = nullptr;  // done once every global present at start was announced
  bool globalsKnown = false;
  wl_shm* shm = nullptr;
  // The buffers, both in one mapping, for a window of this size in pixels.
  int width = 0;
  int height = 0;
  void* mapping = nullptr;
  size_t mappingSize = 0;
  std::array<ShmBuffer, 2> buffers;
  size_t next = 0;  // the buffer tried first: the one not shown last
};

WaylandPages pages;

[[noreturn]] void CannotDraw(const std::string& why) {
  EndWithLine("This program cannot draw into its window: " + why + ".");
}

[[noreturn]] void NoMemoryToShare(int error) {
  CannotDraw(std::string("no memory to share with the compositor (") + std::strerror(error) + ")");
}

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (pages.shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    // Version 1 has all that is used here; proxies made from the registry stay on our queue.
    pages.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemoved};

void OnGlobalsSynced(void*, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  pages.globalsSync = nullptr;
  pages.globalsKnown = true;
}

const wl_callback_listener globalsSyncListener = {OnGlobalsSynced};

void OnBufferReleased(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held = false; }

const wl_buffer_listener bufferListener = {OnBufferReleased};

// Dispatches what has already arrived for our queue, reading the connection only if something
// waits there; false when the connection broke (SDL's event pump then reports the lost display).
bool DispatchArrived() {
  while (wl_display_prepare_read_queue(pages.display, pages.queue) != 0) {
    if (wl_display_dispatch_queue_pending(pages.display, pages.queue) < 0) return false;
  }
  pollfd ready{wl_display_get_fd(pages.display), POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) {
    if (wl_display_read_events(pages.display) < 0) return false;
  } else {
    wl_display_cancel_read(pages.display);
  }
  return wl_display_dispatch_queue_pending(pages.display, pages.queue) >= 0;
}

void DropBuffers() {
  for (ShmBuffer& b : pages.buffers) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    b = {};
  }
  if (pages.mapping != nullptr) munmap(pages.mapping, pages.mappingSize);
  pages.mapping = nullptr;
  pages.mappingSize = 0;
  pages.width = pages.height = 0;
}

// Two buffers of this size in one shared memory file; ends the program when there is no memory to
// share.
void MakeBuffers(int width, int height) {
  DropBuffers();
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t bufferSize = stride * static_cast<size_t>(height);
  const size_t size = bufferSize * pages.buffers.size();
  const int fd = MakeSharedMemoryFile(size);
  if (fd < 0) NoMemoryToShare(errno);
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) NoMemoryToShare(errno);
  wl_shm_pool* pool = wl_shm_create_pool(pages.shm, fd, static_cast<int32_t>(size));
  for (size_t i = 0; i < pages.buffers.size(); ++i) {
    ShmBuffer& b = pages.buffers[i];
    b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * bufferSize), width, height,
                                         static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mapping) + i * bufferSize);
    b.held = false;
    wl_buffer_add_listener(b.buffer, &bufferListener, &b);
  }
  // The buffers keep the pool's memory; the compositor has its own mapping of the file.
  wl_shm_pool_destroy(pool);
  close(fd);
  pages.mapping = mapping;
  pages.mappingSize = size;
  pages.width = width;
  pages.height = height;
}

}  // namespace

bool StartWaylandPages(SDL_Window* window) {
  StopWaylandPages();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    return false;
  }
  pages.window = window;
  pages.display = info.info.wl.display;
  pages.surface = info.info.wl.surface;
  pages.queue = wl_display_create_queue(pages.display);
  // The registry, and the sync that tells when its first globals are all in, are made on our queue
  // through a wrapper of the display, so that no event of theirs ever reaches SDL's queue.
  auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(pages.display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), pages.queue);
  pages.registry = wl_display_get_registry(display);
  wl_registry_add_listener(pages.registry, &registryListener, nullptr);
  pages.globalsSync = wl_display_sync(display);
  wl_callback_add_listener(pages.globalsSync, &globalsSyncListener, nullptr);
  wl_proxy_wrapper_destroy(display);
  wl_display_flush(pages.display);  // the answer comes while the program draws its first page
  return true;
}

bool WaylandPagesOn() { return pages.display != nullptr; }

bool PresentWaylandPage(const Page& page, bool paletteMode) {
  if (!WaylandPagesOn() || !DispatchArrived()) return false;
  if (pages.shm == nullptr) {
    if (pages.globalsKnown) CannotDraw("the compositor offers no shared memory for pictures");
    return false;
  }
  // The size SDL gives the window's buffers (its scale and viewport set up to match).
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(pages.window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  if (width != pages.width || height != pages.height) MakeBuffers(width, height);
  const size_t count = pages.buffers.size();
  size_t chosen = count;
  for (size_t i = 0; i < count && chosen == count; ++i) {
    if (!pages.buffers[(pages.next + i) % count].held) chosen = (pages.next + i) % count;
  }
  if (chosen == count) return false;  // the compositor holds both: this page goes with a later one
  ShmBuffer& target = pages.buffers[chosen];
  PageToXrgb(page, paletteMode, target.pixels, width, height, static_cast<size_t>(width));
  wl_surface_attach(pages.surface, target.buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(pages.surface)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    wl_surface_damage_buffer(pages.surface, 0, 0, width, height);
  } else {
    wl_surface_damage(pages.surface, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(pages.surface);
  target.held = true;
  pages.next = (chosen + 1) % count;
  // Never waits: with the socket full, what is left goes with the next flush (ours or SDL's).
  wl_display_flush(pages.display);
  return true;
}

void StopWaylandPages() {
  if (!WaylandPagesOn()) return;
  DropBuffers();
  if (pages.shm != nullptr) wl_shm_destroy(pages.shm);
  if (pages.globalsSync != nullptr) wl_callback_destroy(pages.globalsSync);
  if (pages.registry != nullptr) wl_registry_destroy(pages.registry);
  wl_display_flush(pages.display);
  wl_event_queue_destroy(pages.queue);
  pages = {};
}

}  // namespace kit
