/*
 * Starts the netlink_peer program twice, once listening and once connecting, and passes when both
 * exit with code 0. The listener's stdout is a pipe whose first line gives the port handed to the
 * connector.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <string>

#include "e2e/e2e_support.h"
#include "platform/clock.h"

namespace {
// Reads the listener's port line, waiting at most limit_ms.
std::string read_line(int fd, int limit_ms)
{
  std::string line;
  uint32_t start = platform_ms();
  // Reads one byte at a time after a 100 ms poll, so it never reads past the newline. A timeout,
  // end of file or read error returns empty and drops any partial line.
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

TEST(TwoProcesses, LossyExchangeOverLoopbackCompletesInBothProcesses)
{
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::string path = sibling_program("netlink_peer");
  SPAWN_OPTIONS listen_options;
  listen_options.stdout_fd = pipe_fds[1];
  pid_t listener = spawn_process(path, {"listen"}, listen_options);
  // The parent closes its write end, so the read end sees end of file if the listener exits.
  close(pipe_fds[1]);
  ASSERT_GT(listener, 0);
  std::string port = read_line(pipe_fds[0], 120000);
  close(pipe_fds[0]);
  if (port.empty()) {
    wait_all({listener}, 0);
    FAIL() << "the listener gave no port";
  }
  pid_t connector = spawn_process(path, {"connect", port}, SPAWN_OPTIONS());
  if (connector <= 0) {
    wait_all({listener}, 0);
    FAIL() << "cannot start the connecting peer";
  }
  std::vector<int> codes = wait_all({listener, connector}, 300000);
  EXPECT_EQ(codes[0], 0) << "listener";
  EXPECT_EQ(codes[1], 0) << "connector";
}
}  // namespace
