/*
 * Test helpers that start the program and other processes, wait for them against steady-clock
 * deadlines, and drive the X display. Children are started by fork and exec or by posix_spawn,
 * with their output sent to files. Each wait polls waitpid with WNOHANG, and a child still running
 * at its deadline is killed with SIGKILL and reaped. X work goes through xdotool and ImageMagick
 * run under `timeout`, plus direct Xlib calls that swap in an error handler which sets a shared
 * flag. OWN_DISPLAY starts Xvfb, reads its display number from a pipe, and points DISPLAY at it
 * for as long as it lives.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"
#include "support/test_data.h"

// The parent's environment, copied entry by entry into each posix_spawn child.
extern char** environ;

namespace {

// A variable that is set but empty also gives the fallback, so VRN2_BUILD_DIR="" still yields ".".
std::string env_or(const char* name, const char* fallback)
{
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using CLOCK = std::chrono::steady_clock;

CLOCK::time_point deadline_in(int seconds) { return CLOCK::now() + std::chrono::seconds(seconds); }

// The first line a command prints, without its line feed.
std::string first_line_of(const std::string& command)
{
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, p))
      out = buffer;
    pclose(p);
  }
  // Trailing line feeds and spaces are cut so that an id printed as "12345\n" compares equal to
  // "12345".
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace

pid_t start_program(const std::vector<std::string>& args, bool headless)
{
  const std::string program = env_or("VRN2_BUILD_DIR", ".") + "/vrn2";
  std::string asan_options = env_or("ASAN_OPTIONS", "");
  // The leak switch is appended to the caller's own ASAN_OPTIONS rather than replacing them.
  if (!headless)
    asan_options += ":detect_leaks=0";
  // argv points into `program` and `args`; fork gives the child its own copy of them, so they stay
  // valid up to execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // These environment changes happen only in the child, so the test's own DISPLAY is untouched.
    if (headless)
      unsetenv("DISPLAY");
    setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
    // The relative names put the files in the current directory, truncated on each run.
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 127 covers both a failed redirect and a failed exec, and wait_for_exit reports it
    // as 127.
    if (out < 0 || err < 0)
      _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // A failed fork (-1) becomes 0; wait_for_end treats any pid of 0 or less as already ended, with
  // code -1.
  return pid > 0 ? pid : 0;
}

bool wait_for_end(pid_t pid, int milliseconds, int* code)
{
  *code = -1;
  if (pid <= 0)
    return true;
  // Polls every 20 ms. With 0 ms it checks once and returns false if the child still runs, which
  // wait_for_exit(pid, 0) uses to kill at once.
  const CLOCK::time_point deadline = CLOCK::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status))
        *code = WEXITSTATUS(status);
      return true;
    }
    // A waitpid error, such as a child already reaped elsewhere, counts as ended with code -1.
    if (done < 0)
      return true;
    if (CLOCK::now() >= deadline)
      return false;
    pause_ms(20);
  }
}

int wait_for_exit(pid_t pid, int seconds)
{
  int code = -1;
  if (wait_for_end(pid, seconds * 1000, &code))
    return code;
  // The child is reaped after SIGKILL so that it leaves no zombie.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

int run_program(const std::vector<std::string>& args, bool headless)
{
  // A bound that only a hang reaches: a busy machine may take long over a
  // whole run under the sanitizers.
  return wait_for_exit(start_program(args, headless), 300);
}

// The whole log is reread every 50 ms. A child found ended here is reaped, so a later wait on it
// reports -1 rather than its exit code.
bool wait_for_log(pid_t pid, const std::string& text, int seconds)
{
  const CLOCK::time_point deadline = deadline_in(seconds);
  while (CLOCK::now() < deadline) {
    if (read_file("vrn2.log").find(text) != std::string::npos)
      return true;
    if (waitpid(pid, nullptr, WNOHANG) != 0)
      return false;
    pause_ms(50);
  }
  return false;
}

// Only the first line is kept, so if several visible windows match, the first id printed is used.
std::string find_visible_window(const std::string& title, int seconds)
{
  // xdotool's own --sync wait has no bound, so it runs under timeout.
  return first_line_of("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" +
                       title + "' 2>/dev/null");
}

// Each attempt is itself bounded (2 s to focus, 5 s to read back), so the loop can overrun the
// deadline by at most one attempt.
bool focus_window(const std::string& window, int seconds)
{
  const CLOCK::time_point deadline = deadline_in(seconds);
  while (CLOCK::now() < deadline) {
    // A window just mapped may refuse the focus for a moment; the check reads
    // back who holds it rather than trusting the request.
    std::system(("timeout 2 xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
    if (first_line_of("timeout 5 xdotool getwindowfocus 2>/dev/null") == window)
      return true;
    pause_ms(100);
  }
  return false;
}

// A timeout expiry makes the command's status nonzero, so it reads as a failure.
bool xdotool(const std::string& args) { return std::system(("timeout 20 xdotool " + args).c_str()) == 0; }

namespace {
// Shared by window_exists and send_close_request; each clears it before its Xlib calls and reads
// it after XSync.
bool x_error_seen = false;
// Installed in place of Xlib's default handler, which would end the test process on an error such
// as BadWindow.
int note_x_error(Display*, XErrorEvent*)
{
  x_error_seen = true;
  return 0;
}

// The window's id as xdotool prints it; 0 for none.
unsigned long window_id(const std::string& window)
{
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hex or octal; any trailing text, as in "12a", gives 0.
  const unsigned long id = std::strtoul(window.c_str(), &end, 0);
  return window.empty() || *end ? 0 : id;
}

// Whether the window is still on the display.
bool window_exists(unsigned long id)
{
  Display* display = id ? XOpenDisplay(nullptr) : nullptr;
  if (!display)
    return false;
  x_error_seen = false;
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(display, Window(id), &attributes) != 0;
  // XSync makes any error from the query reach note_x_error before the previous handler is
  // restored.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found && !x_error_seen;
}
}  // namespace

bool send_close_request(const std::string& window)
{
  const unsigned long id = window_id(window);
  if (id == 0)
    return false;
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  // A window gone meanwhile must fail the call, not end the test program as
  // Xlib's own handler would.
  x_error_seen = false;
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  bool takes_part = false;
  Atom* offered = nullptr;
  int count = 0;
  // With no WM_PROTOCOLS property this returns 0, and takes_part stays false.
  if (XGetWMProtocols(display, Window(id), &offered, &count)) {
    for (int i = 0; i < count; i++)
      takes_part = takes_part || offered[i] == delete_window;
    XFree(offered);
  }
  bool sent = false;
  if (takes_part) {
    // An ICCCM WM_PROTOCOLS client message: data.l[0] names the protocol and data.l[1] carries the
    // timestamp.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(id);
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    sent = XSendEvent(display, Window(id), False, NoEventMask, &event) != 0;
    XSync(display, False);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return sent && !x_error_seen;
}

OWN_DISPLAY::OWN_DISPLAY(int seconds)
{
  const char* current = std::getenv("DISPLAY");
  // Keeps "unset" apart from "set but empty", so the destructor can restore either state exactly.
  had_display = current != nullptr;
  previous_display = current ? current : "";

  // The server writes its display number to the pipe once it takes
  // connections: the number is free, and no connection is tried too early.
  int ready[2];
  // On failure pid stays -1 and the name stays empty; the destructor then only restores DISPLAY.
  if (pipe2(ready, O_CLOEXEC) != 0)
    return;
  const std::string fd = std::to_string(ready[1]);
  std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  pid = fork();
  if (pid == 0) {
    // Only the writing end stays open across exec.
    fcntl(ready[1], F_SETFD, 0);
    int err = open("xvfb.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) {
      dup2(err, 1);
      dup2(err, 2);
    }
    // execvp finds Xvfb through PATH.
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // The parent must close its write end, or the read would never see end of file when the server
  // dies.
  close(ready[1]);
  std::string number;
  const CLOCK::time_point deadline = deadline_in(seconds);
  while (pid > 0 && CLOCK::now() < deadline) {
    pollfd p = {ready[0], POLLIN, 0};
    // The 100 ms poll lets the loop check the deadline while the server is still starting.
    if (poll(&p, 1, 100) <= 0)
      continue;
    char c;
    if (read(ready[0], &c, 1) != 1)
      break;  // the server ended without a number
    if (c == '\n')
      break;
    number += c;
  }
  close(ready[0]);
  // Only digits are taken, so "1\n" yields ":1". On a timeout DISPLAY is left as it was, though
  // the server may still run until stop.
  if (pid > 0 && !number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
    display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
  }
}

OWN_DISPLAY::~OWN_DISPLAY()
{
  stop(LIMIT_S);
  if (had_display)
    setenv("DISPLAY", previous_display.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

bool OWN_DISPLAY::stop(int seconds)
{
  // pid becomes -1 after one stop, so the destructor's stop after an explicit one does nothing.
  if (pid <= 0)
    return false;
  kill(pid, SIGTERM);
  int code = -1;
  const bool ended = wait_for_end(pid, seconds * 1000, &code);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
  return ended;
}

std::string golden_config()
{
  return read_file(env_or("VRN2_SOURCE_DIR", ".") + "/tests/e2e/golden/config.cfg");
}

// Each rectangle is a 160x30 button whose top-left corner is given; the rows sit at y 194, 332 and
// 481.
const std::vector<RECT> main_form = {button(150, 194), button(450, 194), button(70, 332),
                                     button(525, 332), button(150, 481), button(450, 481)};

std::string shots_folder()
{
  const std::string folder = env_or("VRN2_BUILD_DIR", ".") + "/e2e-shots/" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
  // Any shots from an earlier run of the same test are removed first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

bool take_shot(const std::string& window, const std::string& file, SHOT* shot)
{
  // ImageMagick's import, told of a window that has gone, waits out its
  // time limit.
  if (!window_exists(window_id(window)))
    return false;
  if (std::system(("timeout 60 import -window " + window + " " + file + " 2>/dev/null").c_str()) != 0)
    return false;
  FILE* p = popen(("timeout 60 convert " + file + " -depth 8 rgb:-").c_str(), "r");
  if (!p)
    return false;
  // 800 * 600 * 3 = 1,440,000 bytes; the result is true only when convert supplied that many.
  shot->rgb.assign(size_t(WIDTH) * HEIGHT * 3, 0);
  const size_t got = fread(shot->rgb.data(), 1, shot->rgb.size(), p);
  pclose(p);
  return got == shot->rgb.size();
}

namespace {

// Pixels of the rectangle that are warm, at least this red, with next to no
// blue.
int warm_pixels(const SHOT& shot, const RECT& r, int red)
{
  // The rectangle must lie inside the 800x600 picture, since nothing checks the bounds. Green is
  // ignored: (200,150,60) counts because 60*3=180 <= 200, but (200,150,70) does not.
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint8_t* p = &shot.rgb[(size_t(y) * WIDTH + size_t(x)) * 3];
      if (p[0] >= red && p[2] * 3 <= p[0])
        ++n;
    }
  return n;
}

}  // namespace

int amber_pixels(const SHOT& shot, const RECT& r) { return warm_pixels(shot, r, 100); }

// The higher red threshold makes every highlighted pixel an amber pixel as well.
int highlighted_pixels(const SHOT& shot, const RECT& r) { return warm_pixels(shot, r, 150); }

bool in_order(const std::string& text, const std::vector<std::string>& needles, std::string* missing)
{
  // Each search starts past the end of the last match, so "ab" holds {"a","b"} but not {"b","a"}
  // (missing "a"). An empty list is true.
  size_t at = 0;
  for (const std::string& n : needles) {
    size_t found = text.find(n, at);
    if (found == std::string::npos) {
      if (missing)
        *missing = n;
      return false;
    }
    at = found + n.size();
  }
  return true;
}

bool shut_down_in_order(std::string* missing)
{
  return in_order(read_file("vrn2.log"),
                  {"--- game shutdown started ---\n", "--- game shutdown complete ---\n",
                   "--- system shutdown complete ---\n"},
                  missing);
}

pid_t spawn_process(const std::string& path, const std::vector<std::string>& args, const SPAWN_OPTIONS& options)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Actions run in order, so a relative stderr file lands in the new directory.
  if (!options.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  if (options.stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, 1);
  if (!options.stderr_file.empty())
    posix_spawn_file_actions_addopen(&actions, 2, options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words = args;
  words.insert(words.begin(), path);
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<char*> env;
  // The strings are borrowed from environ and are not copied; only DISPLAY is dropped, and only
  // when headless.
  for (char** e = environ; *e; e++) {
    if (!options.headless || std::strncmp(*e, "DISPLAY=", 8) != 0)
      env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string program_folder(const std::string& path, const std::string& autoexec)
{
  // mkdir fails if the path already exists or its parent does not, so each folder must be new.
  if (mkdir(path.c_str(), 0700) != 0)
    return "";
  copy_test_data(path);
  write_file(path + "/autoexec.cfg", autoexec);
  return path;
}

pid_t spawn_headless(const std::string& program, const std::string& where, const std::vector<std::string>& args)
{
  SPAWN_OPTIONS options;
  options.directory = where;
  // Relative, so the file lands in `where` after the chdir action.
  options.stderr_file = "stderr.txt";
  options.headless = true;
  return spawn_process(program, args, options);
}

std::vector<int> wait_all(const std::vector<pid_t>& pids, int limit_ms)
{
  std::vector<int> codes(pids.size(), -1);
  std::vector<bool> done(pids.size(), false);
  // One deadline for all processes; each pass polls every pid that is not done, then sleeps 20 ms.
  const CLOCK::time_point deadline = CLOCK::now() + std::chrono::milliseconds(limit_ms);
  size_t left = pids.size();
  // A process that never started is not waited for: waitpid would take -1 for
  // any child at all.
  for (size_t i = 0; i < pids.size(); i++) {
    if (pids[i] <= 0) {
      done[i] = true;
      left--;
    }
  }
  while (left > 0) {
    for (size_t i = 0; i < pids.size(); i++) {
      int status = 0;
      if (done[i] || waitpid(pids[i], &status, WNOHANG) != pids[i])
        continue;
      done[i] = true;
      left--;
      // A process ended by a signal gets -1, the same as one killed at the deadline.
      codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (left == 0 || CLOCK::now() >= deadline)
      break;
    pause_ms(20);
  }
  for (size_t i = 0; i < pids.size(); i++) {
    if (!done[i]) {
      kill(pids[i], SIGKILL);
      waitpid(pids[i], nullptr, 0);
    }
  }
  return codes;
}

std::string sibling_program(const std::string& name)
{
  char self[4096];
  // readlink does not terminate its result, so one byte is kept free for the terminator. On
  // failure the bare name is returned.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return name;
  self[n] = 0;
  std::string path(self);
  // "/b/tests/e2e" and "vrn2" give "/b/tests/vrn2".
  return path.substr(0, path.rfind('/') + 1) + name;
}
