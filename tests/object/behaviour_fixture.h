#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gfx_recorder.h"
#include "base/sound_fake_layer.h"
#include "object_log.h"
#include "support/gfx_fixture.h"

// The object system as the dedicated server starts it: the headless graphics
// (textures listed, never uploaded), a private copy of the generated data in
// the test's folder as the data directory, a sound control over a fake layer
// (silent, every call written down) and SCRIPT::init, so the sprite handler
// and the class registry are up. The log goes to "system.log" there.
class OBJECT_SYSTEM_TEST : public GFX_QUICK_START_TEST {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the object system again on a fresh copy of the data in the folder
  // sub (inside the test's folder), after change has altered that copy (a
  // file removed, a sprite rewritten). Samples are dropped too, so missing
  // sounds are looked for again.
  void restart_with_data(const std::string& sub, void (*change)(const std::string& data_root));
  // The sounds played since the last call, as the fake layer saw them
  // ("play tick.wav 255 sfx 255"), after the control's merged plays went out.
  std::vector<std::string> take_plays();

  FAKE_SOUND_LAYER sound_layer;
  OBJECT_LOG log;

 private:
  size_t plays_seen = 0;
};

// Writes down every drawing call while it lives.
class DRAW_LOG : public GFX_RECORDER {
 public:
  DRAW_LOG() { gfx_set_recorder(this); }
  ~DRAW_LOG() override { gfx_set_recorder(nullptr); }
  DRAW_LOG(const DRAW_LOG&) = delete;
  DRAW_LOG& operator=(const DRAW_LOG&) = delete;

  void record(const GFX_RECORD& r) override { records.push_back(r); }
  // Only the textured quads, in drawing order.
  std::vector<GFX_RECORD> quads() const;

  std::vector<GFX_RECORD> records;
};
