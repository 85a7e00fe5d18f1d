#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// xdotool, bounded so that a missing window can't hold the test.
int xdotool(const std::string& args) { return std::system(("timeout 20 xdotool " + args).c_str()); }

std::string first_line_of(const std::string& command)
{
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, p))
      out = buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

// The program in the current directory, windowed, without waiting for it.
// Leak reports are off as for every windowed run.
pid_t start_program()
{
  const char* build = std::getenv("VRN2_BUILD_DIR");
  const std::string program = std::string(build && *build ? build : ".") + "/vrn2";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = std::string(asan ? asan : "") + ":detect_leaks=0";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The exit code; -1 when the program did not end in time (it is killed then)
// or did not exit normally.
int wait_for(pid_t pid, int seconds)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0)
      return -1;
    pause_ms(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Start-up ends with the console's closing; from then on the menu loop reads
// the keyboard every tick.
bool wait_for_start_up(pid_t pid)
{
  for (int i = 0; i < 300; ++i) {
    if (read_file("vrn2.log").find("--- game init complete ---") != std::string::npos)
      return true;
    if (waitpid(pid, nullptr, WNOHANG) != 0)
      return false;
    pause_ms(100);
  }
  return false;
}

}  // namespace

// A key bound from the console ends the program, and the binding is saved.
TEST(E2E_KEYS, ControlBoundToQuitInTheConsoleEndsTheProgram)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  pid_t pid = start_program();
  ASSERT_GT(pid, 0);
  if (!wait_for_start_up(pid)) {
    wait_for(pid, 0);
    FAIL() << "no start-up\n" << read_file("stderr.txt");
  }
  pause_ms(500);

  const std::string window = first_line_of("timeout 20 xdotool search --sync --name 'VRN 2' 2>/dev/null");
  if (window.empty()) {
    wait_for(pid, 0);
    FAIL() << "no window";
  }
  xdotool("windowfocus " + window);
  pause_ms(300);
  // The console opens and closes on the tick after F10.
  xdotool("key F10");
  pause_ms(300);
  xdotool("type --delay 30 'bind lcontrol quit'");
  xdotool("key Return");
  xdotool("key F10");
  pause_ms(300);
  // Held until the program ends: the key state is scanned once a tick, and a
  // loaded machine may run a tick late.
  xdotool("keydown Control_L");
  int exit_code = wait_for(pid, 30);
  xdotool("keyup Control_L");

  EXPECT_EQ(exit_code, 0) << read_file("stderr.txt");
  EXPECT_EQ(read_file("config.cfg"), golden_config() + "bind LCONTROL quit \n");
}
