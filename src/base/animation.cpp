/*
 * Loads an animation from an Allegro datafile entry, then steps and draws it. The constructor
 * looks the name up at the top level. A DAT_FILE folder yields one texture per bitmap inside it as
 * frames, a lone bitmap yields one still texture, and anything else only logs a warning. Timing
 * comes from the found object's SPED and TYPE properties: update advances one step every speed
 * calls and moves frame according to type. draw shows the still texture if there is one, and
 * otherwise the current frame, scaled into x, y, w, h.
 */
#include "base/animation.h"

#include <allegro.h>

#include <cstdlib>
#include <cstring>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/texture.h"

namespace {

DATAFILE* find_named(DATAFILE* datafile, const char* name)
{
  if (!datafile || !name)
    return nullptr;
  // Top level only; the constructor searches a folder's contents itself.
  for (DATAFILE* obj = datafile; obj->type != DAT_END; ++obj)
    if (std::strcmp(get_datafile_property(obj, DAT_NAME), name) == 0)
      return obj;
  return nullptr;
}

// The texture keeps the name pointer: the object's own "NAME" lives as long
// as the datafile.
TEXTURE* make_texture(DATAFILE* obj)
{
  return gfx_control ? gfx_control->create_texture(static_cast<BITMAP*>(obj->dat), get_datafile_property(obj, DAT_NAME))
                     : nullptr;
}

// Text that isn't a number reads as 0, which for SPED means the animation never steps.
int32_t int_property(DATAFILE* obj, int type) { return int32_t(std::strtol(get_datafile_property(obj, type), nullptr, 10)); }

}  // namespace

ANIMATION::ANIMATION(DATAFILE* datafile, const char* name, int32_t x_, int32_t y_, int32_t w_, int32_t h_)
    : x(x_), y(y_), w(w_), h(h_)
{
  DATAFILE* found = find_named(datafile, name);
  if (!found) {
    system_log_level(LOG_LEVEL_WARNING, "ANIMATION: '%s' not found", name ? name : "");
    return;
  }
  if (found->type == DAT_FILE) {
    // Only bitmaps can be frames: a palette or a font in the folder is not a
    // picture.
    for (DATAFILE* obj = static_cast<DATAFILE*>(found->dat); obj && obj->type != DAT_END; ++obj)
      if (obj->type == DAT_BITMAP && obj->dat)
        frames.push_back(make_texture(obj));
    if (frames.empty())
      system_log_level(LOG_LEVEL_WARNING, "ANIMATION: '%s' holds no frames", name);
  } else if (found->type == DAT_BITMAP && found->dat) {
    single = make_texture(found);
  } else {
    system_log_level(LOG_LEVEL_WARNING, "ANIMATION: '%s' is not a bitmap", name);
  }
  // Textures are uploaded once, after all of them are created.
  if (gfx_control)
    gfx_control->upload_textures();
  // A still bitmap, or a folder without frames, skips the timing setup.
  if (frames.empty())
    return;

  speed = int_property(found, DAT_ID('S', 'P', 'E', 'D'));
  counter = speed;
  type = int_property(found, DAT_ID('T', 'Y', 'P', 'E'));
  // Backward types start on the last frame: with 6 frames, frame 5.
  if (type == ONCE_FORWARD || type == LOOP_FORWARD)
    frame = 0;
  else if (type == ONCE_BACKWARD || type == LOOP_BACKWARD)
    frame = get_frame_count() - 1;
  else
    system_log_level(LOG_LEVEL_WARNING, "ANIMATION: invalid animation type");
}

ANIMATION::~ANIMATION()
{
  // Textures are deleted only while gfx_control exists.
  if (!gfx_control)
    return;
  gfx_control->delete_texture(single);
  for (TEXTURE* t : frames)
    gfx_control->delete_texture(t);
}

void ANIMATION::update()
{
  // A speed of 0 or less never steps; the counter stops at 0 instead of
  // running down for ever.
  if (frames.empty() || finished || counter <= 0)
    return;
  // Steps once every speed calls and reloads the counter: with speed 3, the frame changes on the
  // 3rd, 6th and 9th calls.
  if (--counter != 0)
    return;
  counter = speed;
  const int32_t count = get_frame_count();
  switch (type) {
    case ONCE_FORWARD:
      // Once types stop at the end and set finished, after which update returns early and draw
      // shows nothing.
      if (frame + 1 >= count)
        finished = 1;
      else
        ++frame;
      break;
    case ONCE_BACKWARD:
      if (frame - 1 < 0)
        finished = 1;
      else
        --frame;
      break;
    case LOOP_FORWARD:
      // Loop types wrap around: with 4 frames, forward goes from 3 to 0 and backward from 0 to 3.
      frame = frame + 1 >= count ? 0 : frame + 1;
      break;
    case LOOP_BACKWARD:
      frame = frame - 1 < 0 ? count - 1 : frame - 1;
      break;
    default:
      break;
  }
}

void ANIMATION::draw()
{
  if (finished)
    return;
  // A frame index out of range draws nothing instead of reading past the end of frames.
  TEXTURE* t = single ? single : (frame >= 0 && frame < get_frame_count() ? frames[size_t(frame)] : nullptr);
  if (t)
    t->draw_scaled(x, y, w, h);
}
