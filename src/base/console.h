#pragma once
#include <cstdint>

#include "base/list.h"

// The console: the program's text display and command line. For now it keeps
// the scroll-back and the one-line notice that the log writes to; the command
// language and the display join it later.
class CONSOLE {
 public:
  static constexpr int MAX_LINES = 200;

  CONSOLE();
  virtual ~CONSOLE();
  CONSOLE(const CONSOLE&) = delete;
  CONSOLE& operator=(const CONSOLE&) = delete;

  bool init(int width, int height);
  void update();

  // Lines printed before init are dropped: the console shows nothing it could
  // not have shown at the time.
  void print(const char* text);
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void set_message(const char* text);
  void set_message_time(int ticks);
  const char* get_message() const { return message; }
  int get_message_time() const { return message_time; }

  // The scroll-back, oldest first.
  int get_line_count() const { return lines.get_count(); }
  const char* get_line(int index) const;

 private:
  bool started;
  LIST<char> lines;
  char message[1024];
  int message_time;
};
