/*
 * Map markers. The two subclasses pick a name, class ID and frame of position.vrn. class_init
 * stores the sprite as class data and takes the picture and size from that frame, and init copies
 * the data into each object. draw puts the frame at the screen position, unrotated and unscaled.
 */
#include "object/static/go_position.h"

#include <new>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "object/game_object.h"
#include "object/sprite_handler.h"
#include "object/static/behaviour_tools.h"

namespace {

struct POSITION_KIND {
  const char* name;
  uint32_t id;
};

const POSITION_KIND kinds[] = {
    {"TELEPORT_EXIT", four_cc('P', 'T', 'P', 'E')},
    {"DEATHMATCH_SPAWN", four_cc('P', 'D', 'M', 'S')},
};

}  // namespace

GO_POSITION::GO_POSITION(int32_t sub)
{
  name = sub >= 0 && sub < 2 ? kinds[sub].name : "POS_ERROR (INVALID SUBCLASS)!!!";
  subclass_count = 2;
  subclass = sub;
  create_function = create;
}

GO_CLASS* GO_POSITION::create(int32_t subclass) { return new (std::nothrow) GO_POSITION(subclass); }

void GO_POSITION::class_init(OBJECT_CLASS* record)
{
  if (subclass < 0 || subclass >= 2) {
    record->disable();
    return;
  }
  // Each marker shows its own frame of the one sprite.
  CLASS_DATA d{};
  // Asks for subclass + 1 frames, so DEATHMATCH_SPAWN needs 2. A one-frame file disables only that
  // subclass.
  d.sprite = class_sprite(record, "position.vrn", subclass + 1);
  if (!d.sprite)
    return;
  record->set_source("go_position");
  record->set_data(&d, int32_t(sizeof d));
  record->set_pic(d.sprite->frame(subclass));
  record->set_size(d.sprite->frame_width(subclass), d.sprite->frame_height(subclass));
  record->set_flags(0x2109);
  record->set_id(kinds[subclass].id);
  record->set_group(ids::POS);
}

void GO_POSITION::init(OBJECT_CLASS* record, GAME_OBJECT* owner_object)
{
  GO_CLASS::init(record, owner_object);
  if (record)
    record->get_data(&data);
}

void GO_POSITION::draw(int32_t x, int32_t y, float angle, float scale)
{
  (void)angle;
  (void)scale;
  // Opaque white comes first, so no tint or alpha left by earlier drawing reaches the marker.
  if (gfx_control)
    gfx_control->set_color(1, 1, 1, 1);
  // The subclass is also the frame index.
  if (TEXTURE* t = data.sprite ? data.sprite->frame(subclass) : nullptr)
    t->draw(x, y);
}
