// Measures how long the recorder takes from exec to its main window being mapped on the X
// display, and its resident memory once the window is up. Runs the binary several times and
// prints the median of each figure.

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

bool IsMainWindow(Display* display, Window window) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool match = std::string(name) == "Corbelle";
  XFree(name);
  return match;
}

struct Run {
  double startupMs;
  long residentKiB;
};

Run Measure(Display* display, const char* binary) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The recorder's own messages would drown the figures.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  Run run{-1, -1};
  while (run.startupMs < 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify) continue;
    // The title is set before the first map; a window mapped without it is not ours yet.
    if (!IsMainWindow(display, event.xmap.window)) continue;
    run.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  run.residentKiB = ResidentKiB(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return run;
}

template <typename T> T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORBELLE_BINARY [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  std::vector<double> times;
  std::vector<long> memory;
  Measure(display, argv[1]); // warms the page cache and the font cache
  for (int i = 0; i < runs; ++i) {
    const Run run = Measure(display, argv[1]);
    times.push_back(run.startupMs);
    memory.push_back(run.residentKiB);
    std::printf("run %d: %.1f ms to the window shown, %.1f MB resident\n", i + 1, run.startupMs,
                run.residentKiB / 1024.0);
  }
  std::printf("median: start-up %.1f ms (target < 300), resident %.1f MB (target < 60)\n",
              Median(times), Median(memory) / 1024.0);
  XCloseDisplay(display);
  return 0;
}
