#pragma once

// Effects and music. Stands as an empty control until sound joins the build.
class SOUND_CONTROL {
 public:
  SOUND_CONTROL() = default;
  ~SOUND_CONTROL();
  SOUND_CONTROL(const SOUND_CONTROL&) = delete;
  SOUND_CONTROL& operator=(const SOUND_CONTROL&) = delete;

  void init(bool silent);
  void load_samples();
  void shutdown();
  void update();
};
