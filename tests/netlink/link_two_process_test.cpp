#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"

extern char** environ;

namespace {
std::string peer_path()
{
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return "netlink_peer";
  self[n] = 0;
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "netlink_peer";
}

pid_t spawn(const std::string& path, std::vector<std::string> args, int stdout_fd)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  std::vector<char*> argv;
  args.insert(args.begin(), path);
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Reads the listener's port line, waiting at most limit_ms.
std::string read_line(int fd, int limit_ms)
{
  std::string line;
  uint32_t start = platform_ms();
  while (platform_ms() - start < uint32_t(limit_ms)) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0)
      continue;
    char c;
    if (read(fd, &c, 1) != 1)
      break;
    if (c == '\n')
      return line;
    line += c;
  }
  return "";
}

// Waits for each child up to the shared deadline; a child still running then
// is ended by its pid. The exit codes, -1 for a child that had to be ended.
std::vector<int> wait_all(std::vector<pid_t> pids, int limit_ms)
{
  std::vector<int> codes(pids.size(), -1);
  std::vector<bool> done(pids.size(), false);
  uint32_t start = platform_ms();
  size_t left = pids.size();
  while (left > 0 && platform_ms() - start < uint32_t(limit_ms)) {
    for (size_t i = 0; i < pids.size(); i++) {
      int status = 0;
      if (done[i] || waitpid(pids[i], &status, WNOHANG) != pids[i])
        continue;
      done[i] = true;
      left--;
      codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    platform_sleep_ms(20);
  }
  for (size_t i = 0; i < pids.size(); i++) {
    if (!done[i]) {
      kill(pids[i], SIGKILL);
      waitpid(pids[i], nullptr, 0);
    }
  }
  return codes;
}

TEST(TwoProcesses, LossyExchangeOverLoopbackCompletesInBothProcesses)
{
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::string path = peer_path();
  pid_t listener = spawn(path, {"listen"}, pipe_fds[1]);
  close(pipe_fds[1]);
  ASSERT_GT(listener, 0);
  std::string port = read_line(pipe_fds[0], 10000);
  close(pipe_fds[0]);
  if (port.empty()) {
    wait_all({listener}, 0);
    FAIL() << "the listener gave no port";
  }
  pid_t connector = spawn(path, {"connect", port}, -1);
  if (connector <= 0) {
    wait_all({listener}, 0);
    FAIL() << "cannot start the connecting peer";
  }
  std::vector<int> codes = wait_all({listener, connector}, 60000);
  EXPECT_EQ(codes[0], 0) << "listener";
  EXPECT_EQ(codes[1], 0) << "connector";
}
}  // namespace
