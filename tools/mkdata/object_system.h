#pragma once
#include <string>

// The object system as the dedicated server starts it, over the data
// directory dir, for as long as this lives: the data directory set, the
// graphics control (textures listed, never uploaded), a silent sound control
// (samples still load, so every class registers) and the class registry. For
// code that makes or reads levels outside the program: the builder's levels,
// the fuzz targets. Allegro must be started headless; one at a time.
class MKDATA_OBJECT_SYSTEM {
 public:
  explicit MKDATA_OBJECT_SYSTEM(const std::string& dir);
  ~MKDATA_OBJECT_SYSTEM();
  MKDATA_OBJECT_SYSTEM(const MKDATA_OBJECT_SYSTEM&) = delete;
  MKDATA_OBJECT_SYSTEM& operator=(const MKDATA_OBJECT_SYSTEM&) = delete;

 private:
  char saved_data_dir[256];
  unsigned char saved_quick_start;
};
