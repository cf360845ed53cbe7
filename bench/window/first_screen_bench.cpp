// Times how long a program takes, from its start, until its window shows its first screen, against
// the bare WebKitGTK window of bare_window.cpp in the same run. Runs inside a virtual X display
// (xvfb-run) and watches the screen from outside, so both programs are measured the same way and
// neither needs a hook: the screen is sampled every few milliseconds until it has stayed still for
// 2.5 s, and the first screen counts as drawn when the screen came within 1 % of that still
// picture for good (see `watch`). Every run starts the
// program with empty user folders (a fresh start). Exit code 1 when the target ratio is missed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kTargetRatio = 2.0;
constexpr auto kStillFor = std::chrono::milliseconds(2500);
constexpr auto kGiveUpAfter = std::chrono::seconds(60);

class Screen {
 public:
  Screen() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display: run under xvfb-run");
    root_ = DefaultRootWindow(display_);
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
  }
  ~Screen() { XCloseDisplay(display_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Every fourth pixel of every fourth row of what the screen shows now.
  std::vector<std::uint32_t> sample() const {
    XImage* image = grab();
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width_ / 4) * (height_ / 4));
    for (int y = 0; y < height_; y += 4) {
      for (int x = 0; x < width_; x += 4) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return pixels;
  }

  // Writes what the screen shows now as a PNG, to look at what was measured.
  void save(const fs::path& file) const {
    XImage* image = grab();
    std::vector<guchar> rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        guchar* out = &rgb[(static_cast<std::size_t>(y) * width_ + x) * 3];
        out[0] = (pixel >> 16) & 0xFF;
        out[1] = (pixel >> 8) & 0xFF;
        out[2] = pixel & 0xFF;
      }
    }
    XDestroyImage(image);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width_, height_, width_ * 3,
                                                 nullptr, nullptr);
    gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
  }

 private:
  XImage* grab() const {
    XImage* image = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("the screen cannot be read");
    return image;
  }

  Display* display_;
  Window root_;
  int width_;
  int height_;
};

struct Timeline {
  double first_change = -1;  // seconds from the start until the screen first changed
  double drawn = -1;         // seconds until the screen shows its first screen (see below)
};

// The share of sampled pixels in which two samples differ.
double difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  return static_cast<double>(differing) / static_cast<double>(a.size());
}

pid_t start_program(const std::string& program, const fs::path& home) {
  for (const char* folder : {"home", "config", "data", "cache", "state"}) fs::create_directories(home / folder);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + program);
  if (pid == 0) {
    setsid();
    setenv("HOME", (home / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void stop_program(pid_t pid) {
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  kill(-pid, SIGKILL);  // what the program left behind (its web processes)
}

// The first screen counts as drawn from the first sample after which every sample differs from
// the final one (the screen once it has stayed still) in at most 1 % of its pixels: what is still
// changing then is small, such as an overlay scroll bar that fades out.
Timeline watch(const Screen& screen, const std::string& program, const fs::path& home) {
  const std::vector<std::uint32_t> empty = screen.sample();
  const auto start = Clock::now();
  pid_t pid = start_program(program, home);
  auto seconds = [&](Clock::time_point at) { return std::chrono::duration<double>(at - start).count(); };
  std::vector<std::pair<double, std::vector<std::uint32_t>>> changes;
  auto last_change = start;
  bool still = false;
  while (!still && Clock::now() - start < kGiveUpAfter) {
    std::vector<std::uint32_t> shown = screen.sample();
    const auto at = Clock::now();
    const auto& previous = changes.empty() ? empty : changes.back().second;
    if (shown != previous) {
      if (std::getenv("BENCH_CHANGES")) std::printf("  %s: change at %.3f s\n", home.filename().c_str(), seconds(at));
      changes.emplace_back(seconds(at), std::move(shown));
      last_change = at;
    } else {
      still = !changes.empty() && at - last_change >= kStillFor;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  if (still) {
    if (const char* folder = std::getenv("BENCH_SCREENS"))
      screen.save(fs::path(folder) / (home.filename().string() + ".png"));
  }
  stop_program(pid);
  // The next run starts from the empty screen again.
  for (int i = 0; i < 500 && screen.sample() != empty; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!still) throw std::runtime_error(program + " did not come to rest within 60 s");

  Timeline timeline;
  timeline.first_change = changes.front().first;
  const auto& final_sample = changes.back().second;
  timeline.drawn = changes.back().first;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (difference(change->second, final_sample) > 0.01) break;
    timeline.drawn = change->first;
  }
  return timeline;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int drive(const std::string& program, const std::string& baseline, int runs) {
  Screen screen;
  const fs::path root = fs::temp_directory_path() / ("tavori-window-bench-" + std::to_string(getpid()));
  std::vector<double> program_drawn, program_first, baseline_drawn, baseline_first;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(root);
    Timeline bare = watch(screen, baseline, root / "baseline");
    Timeline app = watch(screen, program, root / "program");
    std::printf("run %d: bare window %.3f s (first change %.3f s), program %.3f s (first change %.3f s)\n", run + 1,
                bare.drawn, bare.first_change, app.drawn, app.first_change);
    baseline_drawn.push_back(bare.drawn);
    baseline_first.push_back(bare.first_change);
    program_drawn.push_back(app.drawn);
    program_first.push_back(app.first_change);
  }
  fs::remove_all(root);
  const double ratio = median(program_drawn) / median(baseline_drawn);
  std::printf("first screen drawn (median of %d): program %.3f s, bare window %.3f s, ratio %.2f (target <= %.1f)\n",
              runs, median(program_drawn), median(baseline_drawn), ratio, kTargetRatio);
  std::printf("first change on screen (median): program %.3f s, bare window %.3f s\n", median(program_first),
              median(baseline_first));
  return ratio <= kTargetRatio ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xvfb-run -a -s '-screen 0 1280x800x24' %s <tavori-zirer> <bench-bare-window> [runs]\n",
                 argv[0]);
    return 2;
  }
  try {
    return drive(argv[1], argv[2], argc > 3 ? std::atoi(argv[3]) : kRuns);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
