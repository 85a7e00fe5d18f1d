#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Whole runs of the program in the current directory; the standard streams go
// to "stdout.txt" and "stderr.txt". Every wait is bounded: a program that
// doesn't end in time is killed.

// Seconds to wait for what a program shows, logs or does next: a bound that
// only a program that hangs reaches, since a busy machine slows everything.
constexpr int LIMIT_S = 120;

// Starts the program without waiting for it; 0 when it can't be started.
// headless drops DISPLAY. A windowed run is not checked for leaks: the X and
// GL libraries keep allocations to the end of the process, and our own code's
// leaks show in the headless runs.
pid_t start_program(const std::vector<std::string>& args, bool headless);
// True when the program ended within milliseconds, with its exit code in
// *code (-1 when it didn't exit normally); false while it still runs.
bool wait_for_end(pid_t pid, int milliseconds, int* code);
// The exit code, or -1 when the program didn't end within seconds (it is
// killed then) or didn't exit normally.
int wait_for_exit(pid_t pid, int seconds);
// start_program and wait_for_exit in one, for runs that need no input.
int run_program(const std::vector<std::string>& args, bool headless);
// True once "vrn2.log" holds text; false when the program ends or the time
// runs out first.
bool wait_for_log(pid_t pid, const std::string& text, int seconds);

// The program's window on the display, for tests that type into it. The
// library also opens an unmapped window of the same title, which can't take
// the focus, so only a visible one counts. Empty when none shows in time.
std::string find_visible_window(const std::string& title, int seconds);
// Gives the window the keyboard's focus and checks that it holds, retrying
// until it does or the time runs out.
bool focus_window(const std::string& window, int seconds);
// xdotool with these arguments (quoted by the caller), bounded in time; true
// when it succeeded.
bool xdotool(const std::string& args);
// What a window manager sends when the window's close button is clicked: a
// WM_DELETE_WINDOW message, to a window that takes part in that protocol
// (one that doesn't would be killed instead). False when the window doesn't
// take part or the message can't be sent.
bool send_close_request(const std::string& window);

std::string golden_config();

// An X server of the test's own (Xvfb on a free display number), for runs
// that take the display away from the program. While it lives, DISPLAY names
// it, for the programs the test starts and for xdotool; the destructor ends
// the server and gives DISPLAY back.
class OWN_DISPLAY {
 public:
  // Starts the server and waits until it takes connections, up to seconds;
  // name() is empty when it can't be started in that time. The server's own
  // messages go to "xvfb.txt".
  explicit OWN_DISPLAY(int seconds);
  ~OWN_DISPLAY();
  OWN_DISPLAY(const OWN_DISPLAY&) = delete;
  OWN_DISPLAY& operator=(const OWN_DISPLAY&) = delete;

  // ":N", as a program reading DISPLAY names it.
  const std::string& name() const { return display; }
  // Ends the server as its owner would (SIGTERM) and waits until it is gone,
  // up to seconds (then it is killed); true when it ended by itself.
  bool stop(int seconds);

 private:
  pid_t pid = -1;
  std::string display;
  bool had_display = false;
  std::string previous_display;
};

// The window's pictures, read back through ImageMagick.
constexpr int WIDTH = 800, HEIGHT = 600;

struct RECT {
  int x, y, w, h;
};

// A button of the menu's forms at its place.
inline RECT button(int x, int y) { return RECT{x, y, 160, 30}; }

// The main form's six buttons, two in each row from the top.
extern const std::vector<RECT> main_form;

struct SHOT {
  std::vector<uint8_t> rgb;  // WIDTH * HEIGHT * 3, top row first
};

// A fresh folder for the running test's shots, kept after the run:
// $VRN2_BUILD_DIR/e2e-shots/<test name>.
std::string shots_folder();
// The window's pixels, saved as `file` on the way; false when either tool
// fails or the window has gone.
bool take_shot(const std::string& window, const std::string& file, SHOT* shot);
// The toolkit's caption colours: warm and bright, with next to no blue.
int amber_pixels(const SHOT& shot, const RECT& r);
// Of those, the highlight colour's (a field with the focus or the pointer),
// not the plain one's.
int highlighted_pixels(const SHOT& shot, const RECT& r);

// Any program, for runs of several processes at once (peers of a network
// test, a server and its clients).
struct SPAWN_OPTIONS {
  // Where the program starts; empty: the current directory.
  std::string directory;
  // The standard output goes to this descriptor when it is 0 or more, else it
  // stays the caller's.
  int stdout_fd = -1;
  // The standard error goes to this file (inside directory when relative)
  // when it is given, else it stays the caller's.
  std::string stderr_file;
  // Without DISPLAY in its environment.
  bool headless = false;
};
// Starts path with args without waiting; -1 when it can't be started.
pid_t spawn_process(const std::string& path, const std::vector<std::string>& args, const SPAWN_OPTIONS& options);
// A new folder at path with the test data set and the autoexec.cfg given, for
// a process of its own; empty when it can't be made.
std::string program_folder(const std::string& path, const std::string& autoexec);
// Starts the program in the folder without a display, its standard error
// going to "stderr.txt" there; -1 when it can't be started.
pid_t spawn_headless(const std::string& program, const std::string& where, const std::vector<std::string>& args);
// Waits for each process up to one shared deadline; a process still running
// then is killed. The exit codes in the order given, -1 for a process that
// was killed or didn't exit normally.
std::vector<int> wait_all(const std::vector<pid_t>& pids, int limit_ms);
// A program built beside the running test executable.
std::string sibling_program(const std::string& name);

// True when every needle appears in text, each after the one before.
bool in_order(const std::string& text, const std::vector<std::string>& needles, std::string* missing);
// True when "vrn2.log" holds the lines of an orderly shutdown, the game's then
// the system's, as "quit" ends the program; else *missing names the first
// line not found in its place.
bool shut_down_in_order(std::string* missing);
