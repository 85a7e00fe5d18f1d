#pragma once

// The graphics control: the video mode, every texture and font, and the end of
// each frame. Stands as an empty control until the graphics join the build.
class GFX_CONTROL {
 public:
  GFX_CONTROL();
  ~GFX_CONTROL();
  GFX_CONTROL(const GFX_CONTROL&) = delete;
  GFX_CONTROL& operator=(const GFX_CONTROL&) = delete;

  void init();
  void shutdown();
  // Registers d_showfps, d_fullscreen and "screenshot" once the console exists.
  void register_console_names();
  void set_resolution(int width, int height, bool fullscreen);
  void update_palette_effect();
};
