/*
 * Starts the object system for a test over a private copy of the data, and reads back what the
 * fake sound layer and the graphics recorder saw. SetUp copies the data, points data_dir at it,
 * starts sound before SCRIPT and then marks the log. TearDown undoes these steps in reverse.
 * restart_with_data starts the scripts again over a fresh, altered copy. take_plays returns only
 * the plays newer than its last call.
 */
#include "behaviour_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/sound_control.h"
#include "base/system.h"
#include "object/script.h"
#include "support/test_data.h"

namespace {

// snprintf bounded by sizeof data_dir cuts a longer path short rather than writing past the
// buffer.
void set_data_dir(const std::string& path) { std::snprintf(data_dir, sizeof data_dir, "%s", path.c_str()); }

}  // namespace

void OBJECT_SYSTEM_TEST::SetUp()
{
  GFX_QUICK_START_TEST::SetUp();
  logging_enabled = 1;
  copy_test_data(dir.path());
  set_data_dir(dir.path());
  sound_control = new SOUND_CONTROL(sound_layer);
  sound_control->init(false);
  SCRIPT::init();
  log.mark();
}

void OBJECT_SYSTEM_TEST::TearDown()
{
  SCRIPT::shutdown();
  delete sound_control;
  sound_control = nullptr;
  // Emptying the first byte leaves data_dir blank for the next test.
  data_dir[0] = 0;
  GFX_QUICK_START_TEST::TearDown();
}

void OBJECT_SYSTEM_TEST::restart_with_data(const std::string& sub, void (*change)(const std::string& data_root))
{
  // Scripts stop before the data is swapped. They start again only after data_dir points at the
  // new copy and the log is marked, so their startup lines fall after the mark.
  SCRIPT::shutdown();
  sound_control->remove_dynamic_samples();
  const std::string root = dir.file(sub);
  std::filesystem::create_directories(root);
  copy_test_data(root);
  if (change)
    change(root);
  set_data_dir(root);
  log.mark();
  SCRIPT::init();
}

std::vector<std::string> OBJECT_SYSTEM_TEST::take_plays()
{
  sound_control->update();
  const std::vector<std::string> all = sound_layer.calls_of("play ");
  // Suppose 5 plays were seen and 7 exist now: this returns the last 2. The min clamps the start
  // to the end if the list shrank.
  std::vector<std::string> fresh(all.begin() + long(std::min(plays_seen, all.size())), all.end());
  plays_seen = all.size();
  return fresh;
}

std::vector<GFX_RECORD> DRAW_LOG::quads() const
{
  std::vector<GFX_RECORD> out;
  for (const GFX_RECORD& r : records)
    if (r.op == GFX_OP_QUAD)
      out.push_back(r);
  return out;
}
