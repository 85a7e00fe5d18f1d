#include "platform/x_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

char log_path[256];
char line_prefix[64];
std::atomic<bool> ending{false};

// Appends text to the line at *used, cut where the line is full.
void append(char* line, size_t size, size_t* used, const char* text)
{
  const size_t room = size - 1 - *used;
  size_t n = std::strlen(text);
  if (n > room)
    n = room;
  std::memcpy(line + *used, text, n);
  *used += n;
  line[*used] = 0;
}

void write_all(int fd, const char* text, size_t size)
{
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0)
      return;
    text += n;
    size -= size_t(n);
  }
}

// Runs on the thread that met the loss, often the window system's input
// thread with Allegro's X lock held, while the main thread may be anywhere:
// nothing here takes a lock or touches what the main thread owns (the log
// routines print on the console, whose lines are the main thread's), and the
// process ends without its exit handlers.
extern "C" int on_lost_display(Display* display)
{
  if (ending.exchange(true)) {
    // Another thread met it as well and is writing the line: it ends us.
    for (;;)
      pause();
  }
  const char* name = display ? DisplayString(display) : nullptr;
  char line[512] = "";
  size_t used = 0;
  append(line, sizeof line - 1, &used, line_prefix);
  append(line, sizeof line - 1, &used, "lost the X display '");
  append(line, sizeof line - 1, &used, name ? name : "");
  append(line, sizeof line - 1, &used, "': the program ends");
  line[used++] = '\n';
  line[used] = 0;

  if (log_path[0]) {
    const int fd = open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
      write_all(fd, line, used);
      close(fd);
    }
  }
  write_all(STDERR_FILENO, line, used);
  _exit(1);
}

}  // namespace

void platform_end_on_lost_display(const char* log_file, const char* prefix)
{
  std::snprintf(log_path, sizeof log_path, "%s", log_file ? log_file : "");
  if (log_file && std::strlen(log_file) >= sizeof log_path)
    log_path[0] = 0;
  std::snprintf(line_prefix, sizeof line_prefix, "%s", prefix ? prefix : "");
  XSetIOErrorHandler(on_lost_display);
}

void platform_forget_lost_display() { XSetIOErrorHandler(nullptr); }
