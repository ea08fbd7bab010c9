// The real windowed game on a virtual X display (Xvfb), played with xdotool
// as a player would: a click on the sound button, keys through the menus
// into a run, the window losing the focus (the run pauses), and the window's
// close button (the settings are on disk, the window's place and size too;
// the run ends cleanly). There is no window manager: the focus is handed over
// with xdotool, and the close button's message is sent as a window manager
// sends it.

#include <gtest/gtest.h>

#if FLUME_HAVE_X11
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.h"

// Last: Xlib's macros (None, True, False, Bool) would reach into the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace flume::testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process; killed (if still running) when this goes away.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> env, int stdoutFd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
      std::vector<char*> args;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it has not ended within `seconds`.
  int Wait(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

bool WaitFor(double seconds, const std::function<bool()>& done) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

std::vector<nlohmann::json> TraceLines(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::istringstream in(Slurp(p));
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

bool Traced(const fs::path& trace, const std::function<bool(const nlohmann::json&)>& match) {
  for (const auto& j : TraceLines(trace))
    if (match(j)) return true;
  return false;
}

std::function<bool(const nlohmann::json&)> SceneLoaded(const std::string& name) {
  return [name](const nlohmann::json& j) { return j.value("event", "") == "scene" && j.value("name", "") == name; };
}

class WindowedSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    dir_ = TempDir("xvfb");
    // Xvfb picks a free display and writes its number once it is ready.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x1000x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{});
    close(fds[1]);
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display_ = std::to_string(std::atoi(buf));
    display_.insert(display_.begin(), ':');
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    game_.reset();
    xvfb_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  int Xdotool(const std::string& args) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1").c_str());
  }
  // What a window manager sends when the player presses the window's close button.
  void PressCloseButton(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
  }

  // The game's window, found by its title once it shows (it opens hidden
  // until it is placed); 0 when none shows within a minute.
  Window FindGameWindow() {
    std::string id;
    WaitFor(60, [&] {
      const auto out = dir_ / "window.txt";
      std::system(("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^Flume$' > '" + out.string() + "' 2>/dev/null").c_str());
      id = Slurp(out);
      return !id.empty();
    });
    return id.empty() ? 0 : std::stoul(id.substr(0, id.find('\n')));
  }
  // Where the window is on the screen and how large.
  XWindowAttributes Geometry(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    Window child = 0;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &a.x, &a.y, &child);
    return a;
  }

  fs::path dir_;
  std::string display_;
  Display* x_ = nullptr;
  std::unique_ptr<Child> xvfb_, game_;
};

TEST_F(WindowedSmoke, ClickKeysFocusLossAndTheCloseButton) {
  const fs::path settings = dir_ / "settings.json", trace = dir_ / "trace.jsonl";
  WriteFile(settings, R"({"Help": 1})");
  // The script only looks (a state line once the menu has run a while): the
  // first frames of a window wait for the pictures to be made.
  WriteFile(dir_ / "probe.txt", "at 1.5 dump\n");
  game_ = std::make_unique<Child>(
      std::vector<std::string>{FLUME_BINARY, "--scene", "MainMenu", "--settings", settings.string(), "--trace",
                               trace.string(), "--seed", "3", "--script", (dir_ / "probe.txt").string()},
      std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"});

  // The window gets the focus the way a window manager would give it.
  const Window window = FindGameWindow();
  ASSERT_NE(window, 0u) << "no window";
  const std::string id = std::to_string(window);
  ASSERT_EQ(Xdotool("windowfocus --sync " + id), 0);

  // A click on the sound button (canvas 300, -560 in the 540 x 960 window) turns sound off.
  ASSERT_TRUE(WaitFor(90, [&] {
    return Traced(trace, [](const nlohmann::json& j) { return j.value("event", "") == "state"; });
  })) << "the menu does not run";
  Xdotool("mousemove --window " + id + " 420 760 click 1");
  EXPECT_TRUE(WaitFor(20, [&] {
    return Traced(trace, [](const nlohmann::json& j) {
      return j.value("event", "") == "setting" && j.value("key", "") == "Sfx" && j.value("value", -1) == 1;
    });
  })) << "the click did not reach the sound button";

  // Keys: the first Return shows the focus on Play, the next plays; on the
  // rider selection the focus is on the first rider and Return picks it. A
  // player presses again until something happens: one key a second. The
  // waits are long: a window's frames are real time, and a busy machine makes
  // them slow.
  ASSERT_TRUE(WaitFor(180, [&] {
    if (Traced(trace, SceneLoaded("Level"))) return true;
    Xdotool("key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    return false;
  })) << "no run started";
  EXPECT_TRUE(Traced(trace, SceneLoaded("SelectionScene")));

  // Riding (after the countdown and the camera's swing), then the focus goes elsewhere.
  ASSERT_TRUE(WaitFor(90, [&] {
    return Traced(trace, [](const nlohmann::json& j) {
      return j.value("event", "") == "message" && j.value("name", "") == "RunCharacter";
    });
  })) << "the run did not start";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto paused = [&] {
    return Traced(trace, [](const nlohmann::json& j) {
      return j.value("event", "") == "ads" && j.value("op", "") == "LogEvent" && j.contains("args") &&
             j["args"] == nlohmann::json::array({"Paused"});
    });
  };
  EXPECT_FALSE(paused());
  XSetInputFocus(x_, DefaultRootWindow(x_), RevertToNone, CurrentTime);
  XFlush(x_);
  EXPECT_TRUE(WaitFor(20, paused)) << "losing the focus did not pause the run";

  // Moved and resized just before the close button: remembered as it was left.
  Xdotool("windowsize --sync " + id + " 500 900");
  Xdotool("windowmove --sync " + id + " 37 41");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  PressCloseButton(window);
  EXPECT_EQ(game_->Wait(60), 0);
  EXPECT_TRUE(Traced(trace, [](const nlohmann::json& j) {
    return j.value("event", "") == "end" && j.value("reason", "") == "window closed";
  }));
  const auto stored = nlohmann::json::parse(Slurp(settings), nullptr, false);
  ASSERT_FALSE(stored.is_discarded());
  EXPECT_EQ(stored.value("Sfx", -1), 1);
  EXPECT_EQ(stored.value("Character", -1), 0);
  EXPECT_EQ(stored.value("WindowX", -1), 37);
  EXPECT_EQ(stored.value("WindowY", -1), 41);
  EXPECT_EQ(stored.value("WindowWidth", -1), 500);
  EXPECT_EQ(stored.value("WindowHeight", -1), 900);
}

// The window shows the game's icon, and F11 on a bare X server (no window
// manager to carry out a fullscreen request) still fills the screen with the
// whole picture, then gives the window back its size and place.
TEST_F(WindowedSmoke, IconAndFullscreenWithoutAWindowManager) {
  const fs::path settings = dir_ / "settings.json", trace = dir_ / "trace.jsonl";
  WriteFile(settings, R"({"Help": 1})");
  WriteFile(dir_ / "probe.txt", "at 1.5 dump\n");
  game_ = std::make_unique<Child>(
      std::vector<std::string>{FLUME_BINARY, "--scene", "MainMenu", "--settings", settings.string(), "--trace",
                               trace.string(), "--script", (dir_ / "probe.txt").string()},
      std::vector<std::string>{"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy"});
  const Window window = FindGameWindow();
  ASSERT_NE(window, 0u) << "no window";

  // _NET_WM_ICON: width, height, then ARGB pixels, one to a long.
  const Atom iconAtom = XInternAtom(x_, "_NET_WM_ICON", False);
  std::vector<unsigned long> icon;
  EXPECT_TRUE(WaitFor(30, [&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, window, iconAtom, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data) {
      if (format == 32) icon.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
      XFree(data);
    }
    return !icon.empty();
  })) << "the window has no icon";
  if (!icon.empty()) {
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], 256u);
    EXPECT_EQ(icon[1], 256u);
    ASSERT_EQ(icon.size(), 2 + icon[0] * icon[1]);
    const unsigned long centre = icon[2 + 128 * 256 + 128];
    EXPECT_EQ(centre >> 24 & 0xff, 0xffu) << "the icon's middle is opaque";
    EXPECT_EQ(icon[2] >> 24 & 0xff, 0u) << "its rounded corner is clear";
  }

  const XWindowAttributes before = Geometry(window);
  ASSERT_EQ(before.width, 540);
  const int screenW = DisplayWidth(x_, DefaultScreen(x_)), screenH = DisplayHeight(x_, DefaultScreen(x_));
  ASSERT_EQ(Xdotool("windowfocus --sync " + std::to_string(window)), 0);
  ASSERT_TRUE(WaitFor(90, [&] {
    return Traced(trace, [](const nlohmann::json& j) { return j.value("event", "") == "state"; });
  })) << "the menu does not run";
  Xdotool("key F11");
  ASSERT_TRUE(WaitFor(20, [&] {
    const XWindowAttributes a = Geometry(window);
    return a.width == screenW && a.height == screenH && a.x == 0 && a.y == 0;
  })) << "F11 did not fill the screen";
  // The picture is drawn for the window's new size: nothing of the screen is
  // left black, the edges included (a picture drawn for another size than the
  // window's leaves a band or is cut off).
  auto blackAt = [&](int x, int y) {
    XImage* img = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return true;
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return (p & 0xffffff) == 0;
  };
  EXPECT_TRUE(WaitFor(20, [&] {
    for (int x : {2, screenW / 2, screenW - 3})
      for (int y : {2, screenH / 2, screenH - 3})
        if (blackAt(x, y)) return false;
    return true;
  })) << "part of the fullscreen picture is missing";

  Xdotool("key F11");
  EXPECT_TRUE(WaitFor(20, [&] {
    const XWindowAttributes a = Geometry(window);
    return a.width == before.width && a.height == before.height && a.x == before.x && a.y == before.y;
  })) << "leaving fullscreen did not give the window back its size and place";
}

}  // namespace

#endif  // FLUME_HAVE_X11
