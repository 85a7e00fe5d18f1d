#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

// Shots of the window until one shows what `seen` looks for; false when none
// does within the bound, which only a program that hangs reaches. The last
// shot is kept as `file`.
bool shows(const std::string& window, const std::string& file, const std::function<bool(const SHOT&)>& seen)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    SHOT shot;
    if (take_shot(window, file, &shot) && seen(shot))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Whether each of the main form's buttons in the rows from `first` to `last`
// (0 at the top) shows its caption.
bool captions(const SHOT& shot, int first, int last)
{
  for (int i = first * 2; i < last * 2 + 2; i++)
    if (amber_pixels(shot, main_form[size_t(i)]) < 8)
      return false;
  return true;
}

// The console, open, covers the top row of the main form's buttons and
// leaves the bottom row in sight.
bool console_open(const SHOT& shot)
{
  return amber_pixels(shot, main_form[0]) < 8 && amber_pixels(shot, main_form[1]) < 8 && captions(shot, 2, 2);
}

}  // namespace

// A key bound from the console ends the program, and the binding is saved.
TEST(E2eKeys, ControlBoundToQuitInTheConsoleEndsTheProgram)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  const std::string shots = shots_folder();
  pid_t pid = start_program({}, false);
  ASSERT_GT(pid, 0);
  if (!wait_for_log(pid, "--- game init complete ---", 120)) {
    wait_for_exit(pid, 0);
    FAIL() << "no start-up\n" << read_file("stderr.txt");
  }
  const std::string window = find_visible_window("VRN 2", 60);
  if (window.empty() || !focus_window(window, 60)) {
    wait_for_exit(pid, 0);
    FAIL() << "no window, or it won't take the focus: '" << window << "'";
  }

  // Start-up ends with the console sliding shut; once the whole main form
  // shows, the menu loop reads the keyboard. Keys typed before the console
  // opens would go to the menu, whose Q quits, so the typing waits until the
  // console is seen open.
  if (!shows(window, shots + "/menu.png", [](const SHOT& s) { return captions(s, 0, 2); })) {
    wait_for_exit(pid, 0);
    FAIL() << "no main form; see " << shots;
  }
  xdotool("key F10");
  if (!shows(window, shots + "/console.png", console_open)) {
    wait_for_exit(pid, 0);
    FAIL() << "the console didn't open; see " << shots;
  }
  xdotool("type --delay 30 'bind lcontrol quit'");
  xdotool("key Return");
  if (!wait_for_log(pid, "INPUT_CONTROL: key <lcontrol> bound to <quit >", 60)) {
    wait_for_exit(pid, 0);
    FAIL() << "the typed binding never ran\n" << read_file("vrn2.log");
  }
  // A press while the console still has the keyboard fires no binding: Control
  // goes down once the console is seen shut, and stays down (the key state is
  // scanned once a tick) until the program ends.
  xdotool("key F10");
  if (!shows(window, shots + "/closed.png", [](const SHOT& s) { return captions(s, 0, 0); })) {
    wait_for_exit(pid, 0);
    FAIL() << "the console didn't close; see " << shots;
  }
  xdotool("keydown Control_L");
  int exit_code = -1;
  if (!wait_for_end(pid, 120000, &exit_code))
    exit_code = wait_for_exit(pid, 0);
  xdotool("keyup Control_L");

  EXPECT_EQ(exit_code, 0) << read_file("stderr.txt");
  // The new binding takes the default's place.
  std::string expected = golden_config();
  const std::string fire = "bind LCONTROL +attack1 \n";
  expected.replace(expected.find(fire), fire.size(), "bind LCONTROL quit \n");
  EXPECT_EQ(read_file("config.cfg"), expected);
}
