// A display reached over a network, made on this machine: a relay in front of a display server's
// socket (an X server's or a Wayland compositor's) that passes each connection on, each way after
// a delay (the round trip of an `ssh -X` across a country or a continent), and optionally, once
// so many bytes have passed both ways, stops passing anything while keeping both connections open
// (a forwarding whose far end went silent), or ends them (a server that goes away mid-way).
//   display_relay --to <server socket path> [--delay <ms each way>]
//                 [--silent-after <bytes> | --close-after <bytes>] [--at <socket path>]
// It listens on the first free X display port of the loopback address and prints that display
// number ("N" for 127.0.0.1:N), or with --at on a socket of its own and prints "ready", once it
// accepts connections; it runs until it is killed or its parent ends. The byte count is per
// connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point due;
  std::string bytes;
};

// One direction of one connection: what was read from `from` and waits for its time to be written
// to `to`.
struct Direction {
  int from = -1;
  int to = -1;
  std::deque<Chunk> waiting;
};

struct Connection {
  Direction up;           // program to server
  Direction down;         // server to program
  uint64_t passedOn = 0;  // both ways together
  bool open = true;
};

struct Settings {
  std::string serverPath;
  std::string ownPath;  // empty: a TCP display port
  std::chrono::milliseconds delay{0};
  uint64_t limit = UINT64_MAX;  // bytes passed on before the connection goes silent or ends
  bool closeAtLimit = false;
};

bool UnixAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

int ConnectToServer(const std::string& path) {
  sockaddr_un address;
  if (!UnixAddress(path, address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Listens on a socket path of its own; false if it cannot.
bool ListenAt(const std::string& path, int& listener) {
  sockaddr_un address;
  listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return listener >= 0 && UnixAddress(path, address) &&
         bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
         listen(listener, 16) == 0;
}

// Listens on the first free X display port on the loopback address; returns the display number.
int Listen(int& listener) {
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int n = 100; n < 900; ++n) {
    address.sin_port = htons(static_cast<uint16_t>(6000 + n));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 16) == 0) {
      return n;
    }
  }
  return -1;
}

// Reads what is there and queues it for its time.
bool Take(Direction& d, const Settings& settings) {
  char buffer[65536];
  const ssize_t n = read(d.from, buffer, sizeof buffer);
  if (n <= 0) return false;
  d.waiting.push_back({Clock::now() + settings.delay, std::string(buffer, static_cast<size_t>(n))});
  return true;
}

// Writes what is due, up to the limit; false once the connection is to end.
bool Give(Direction& d, uint64_t& passedOn, const Settings& settings) {
  while (!d.waiting.empty() && d.waiting.front().due <= Clock::now()) {
    std::string& bytes = d.waiting.front().bytes;
    const uint64_t allowed = settings.limit - std::min(passedOn, settings.limit);
    const size_t length = static_cast<size_t>(std::min<uint64_t>(bytes.size(), allowed));
    if (length == 0) return !settings.closeAtLimit;  // silent from here on, or ended
    const ssize_t n = write(d.to, bytes.data(), length);
    if (n < 0) return errno == EAGAIN;
    passedOn += static_cast<uint64_t>(n);
    if (settings.closeAtLimit && passedOn >= settings.limit) return false;
    bytes.erase(0, static_cast<size_t>(n));
    if (!bytes.empty()) return true;
    d.waiting.pop_front();
  }
  return true;
}

int Relay(const Settings& settings) {
  int listener = -1;
  if (!settings.ownPath.empty()) {
    if (!ListenAt(settings.ownPath, listener)) {
      std::perror("display_relay: cannot listen there");
      return 1;
    }
    std::printf("ready\n");
  } else {
    const int number = Listen(listener);
    if (number < 0) {
      std::perror("display_relay: no free display port");
      return 1;
    }
    std::printf("%d\n", number);
  }
  std::fflush(stdout);
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    Clock::time_point next = Clock::time_point::max();
    for (Connection& c : connections) {
      if (!c.open) continue;
      for (Direction* d : {&c.up, &c.down}) {
        fds.push_back({d->from, POLLIN, 0});
        if (!d->waiting.empty()) next = std::min(next, d->waiting.front().due);
      }
    }
    int timeout = -1;
    if (next != Clock::time_point::max()) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
      timeout = static_cast<int>(std::max<int64_t>(wait.count(), 0));
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return 1;
    // A connection taken now is polled from the next round on.
    const size_t polled = connections.size();
    if (fds[0].revents & POLLIN) {
      const int program = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = program >= 0 ? ConnectToServer(settings.serverPath) : -1;
      if (server >= 0) {
        const int one = 1;
        if (settings.ownPath.empty())
          setsockopt(program, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection c;
        c.up = {program, server, {}};
        c.down = {server, program, {}};
        connections.push_back(std::move(c));
      } else if (program >= 0) {
        close(program);
      }
    }
    size_t at = 1;
    for (size_t i = 0; i < polled; ++i) {
      Connection& c = connections[i];
      if (!c.open) continue;
      bool ok = true;
      for (Direction* d : {&c.up, &c.down}) {
        if (fds[at++].revents & (POLLIN | POLLHUP | POLLERR)) ok &= Take(*d, settings);
      }
      ok = ok && Give(c.up, c.passedOn, settings) && Give(c.down, c.passedOn, settings);
      if (!ok) {
        // Either end went away: so does the other, as with a real forwarding.
        close(c.up.from);
        close(c.down.from);
        c.open = false;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  bool understood = argc % 2 == 1;
  for (int i = 1; understood && i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--to") {
      settings.serverPath = value;
    } else if (option == "--at") {
      settings.ownPath = value;
    } else if (option == "--delay") {
      settings.delay = std::chrono::milliseconds(std::atoi(value));
    } else if (option == "--silent-after" || option == "--close-after") {
      settings.limit = std::strtoull(value, nullptr, 10);
      settings.closeAtLimit = option == "--close-after";
    } else {
      understood = false;
    }
  }
  if (!understood || settings.serverPath.empty()) {
    std::fprintf(stderr,
                 "usage: display_relay --to <server socket path> [--delay <ms each way>] "
                 "[--silent-after <bytes> | --close-after <bytes>] [--at <socket path>]\n");
    return 2;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test that started it
  signal(SIGPIPE, SIG_IGN);
  return Relay(settings);
}
