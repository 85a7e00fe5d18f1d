#pragma once

// Keys, mouse and key bindings. Stands as an empty control until input joins
// the build.
class INPUT_CONTROL {
 public:
  INPUT_CONTROL() = default;
  ~INPUT_CONTROL();
  INPUT_CONTROL(const INPUT_CONTROL&) = delete;
  INPUT_CONTROL& operator=(const INPUT_CONTROL&) = delete;

  void init();
  void shutdown();
  void update();
  // Appends the command key bindings to a file; false when it can't be written.
  bool write_bindings(const char* file);
};
