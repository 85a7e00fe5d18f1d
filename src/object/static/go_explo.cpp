/*
 * Sprite explosions. Each subclass indexes one table row holding its name, class ID, sprite file
 * and ticks per frame. class_init stores the sprite pointer as class data, and init copies it into
 * each object, sizes the object to the middle frame and picks the frame delay, plus a random spin
 * for the laser. animate steps one frame every frame_delay ticks once the start delay has run out,
 * and requests removal after the last frame. draw lowers alpha as the frames advance.
 */
#include "object/static/go_explo.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"

namespace {

struct EXPLO_KIND {
  const char* name;
  uint32_t id;
  const char* sprite;
  int32_t frame_delay;
};

const EXPLO_KIND kinds[] = {
    {"EXPLO_LASER", ids::EXP1, "lsexplo1.vrn", 2},
    {"EXPLO_BIGORANGE", ids::EXP2, "b_explo1.vrn", 5},
    {"EXPLO_BULLET", ids::EXBL, "bullet.vrn", 1},
};

}  // namespace

GO_EXPLO::GO_EXPLO(int32_t sub)
{
  // An out-of-range subclass keeps this name, and class_init then disables it.
  name = sub >= 0 && sub < 3 ? kinds[sub].name : "!ERROR";
  subclass_count = 3;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_EXPLO::create(int32_t subclass) { return new (std::nothrow) GO_EXPLO(subclass); }

void GO_EXPLO::class_init(OBJECT_CLASS* record)
{
  if (subclass < 0 || subclass >= 3) {
    record->disable();
    return;
  }
  CLASS_DATA d{};
  d.sprite = class_sprite(record, kinds[subclass].sprite, 1);
  if (!d.sprite)
    return;
  record->set_source("go_explo");
  record->set_data(&d, int32_t(sizeof d));
  record->set_pic(d.sprite->frame(0));
  record->set_culling_radius(2 * d.sprite->frame_width(0));
  record->set_size(d.sprite->frame_width(0), d.sprite->frame_height(0));
  record->set_flags(0);
  record->set_id(kinds[subclass].id);
  record->set_group(ids::FX);
}

void GO_EXPLO::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
  if (data.sprite) {
    // The object takes the size of the middle frame. With 7 frames that is frame 3.
    const int32_t middle = data.sprite->frame_count / 2;
    owner->set_size(data.sprite->frame_width(middle), data.sprite->frame_height(middle));
  }
  if (subclass >= 0 && subclass < 3)
    frame_delay = kinds[subclass].frame_delay;
  if (subclass == 0)
    spin = float(std::rand() % 36000) / 100.0f;
}

void GO_EXPLO::animate()
{
  // The spin runs even while the start delay holds the frames.
  owner->set_angle(owner->get_angle() + spin);
  if (start_delay > 0) {
    --start_delay;
    return;
  }
  // frame_counter starts at 5, so the first step comes on the fifth counted tick. After that it is
  // reset to frame_delay: with a delay of 2, 2 goes to 1 (wait) and 1 goes to 0 (step), so one
  // step every 2 ticks.
  if (--frame_counter >= 1)
    return;
  frame_counter = frame_delay;
  const int32_t count = data.sprite ? data.sprite->frame_count : 0;
  // Still animated while its removal is pending: the frame stops at the end.
  if (frame < count)
    ++frame;
  if (frame >= count)
    owner->request_removal();
}

void GO_EXPLO::draw(int32_t x, int32_t y, float angle, float scale)
{
  const int32_t count = data.sprite ? data.sprite->frame_count : 0;
  if (frame >= count)
    return;
  // Alpha starts at 0.4 and drops to 0 at 80% of the frames. With 10 frames, frame 5 gives 0.4 -
  // 0.25 = 0.15, and frame 8 gives 0.
  const float alpha = std::max(0.0f, 0.4f - float(frame) / float(count) / 2.0f);
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, alpha);
  // Reaching this line means count > 0, so data.sprite is set.
  if (TEXTURE* t = data.sprite->frame(frame))
    t->draw_rotated_scaled(x, y, angle, scale);
  // Resets the colour to opaque white so later drawing isn't faded.
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, 1);
}
