/*
 * Helpers that the built-in behaviours share. There are lookups that accept a null object, class
 * set-up that disables a class whose sprite is missing or too short, a spawner for client-side
 * effects, and small steps for movement, sound and debug text. Most of them read a global
 * (sprite_handler, sound_control, class_handler, default_font) and do nothing or answer null when
 * it is absent.
 */
#include "object/static/behaviour_tools.h"

#include <cstdlib>

#include "base/sound_control.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/tfont.h"
#include "object/class_handler.h"
#include "object/game_object_intern.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "object/sprite_handler.h"

GO_CLASS* behaviour_of(GAME_OBJECT* object)
{
  // Only a GAME_OBJECT_INTERN carries a behaviour, so any other object type gives null, and so
  // does a null object.
  GAME_OBJECT_INTERN* intern = dynamic_cast<GAME_OBJECT_INTERN*>(object);
  return intern ? intern->get_behaviour() : nullptr;
}

bool in_group(const GAME_OBJECT* object, uint32_t group)
{
  return object && object->get_class() && object->get_class()->get_group() == group;
}

bool owned_locally(const GAME_OBJECT* object)
{
  return object && object->get_owner() && object->get_owner()->local;
}

SPRITE_RESOURCE* class_sprite(OBJECT_CLASS* record, const char* file, int32_t frames_needed)
{
  // A short file is treated like a missing one, and the class is disabled either way, so callers
  // test only for null. Example: if position.vrn had 1 frame, DEATHMATCH_SPAWN would ask for 2,
  // log the warning and be disabled.
  SPRITE_RESOURCE* sprite = sprite_handler ? sprite_handler->get(file) : nullptr;
  if (sprite && sprite->frame_count < frames_needed) {
    system_log_level(LOG_LEVEL_WARNING, "%s: '%s' has %d frames, the class shows %d", record->get_name().c_str(), file,
                     sprite->frame_count, frames_needed);
    sprite = nullptr;
  }
  if (!sprite)
    record->disable();
  return sprite;
}

DYN_SAMPLE* class_sample(const char* file) { return sound_control ? sound_control->request_dynamic_sample(file) : nullptr; }

void use_sprite_outline(OBJECT_CLASS* record, const SPRITE_RESOURCE* sprite)
{
  record->set_poly(sprite->points, sprite->point_count);
  record->set_circles(sprite->circles, sprite->circle_count);
}

GAME_OBJECT* create_effect(const GAME_OBJECT* near, uint32_t class_id, int32_t x, int32_t y)
{
  OBJ_HANDLER* handler = near ? near->get_handler() : nullptr;
  // A null near leaves handler null, so the test stops before near is read. A class id that
  // class_handler doesn't know also gives null.
  if (!handler || near->get_map() < 0 || !class_handler || !class_handler->find_class(class_id))
    return nullptr;
  return handler->create_object(class_id, AUTH, x, y, near->get_map(), -1);
}

uint32_t rebound(GAME_OBJECT* object, uint32_t bits, float factor)
{
  // The bits come back unchanged. A factor of -1 reverses an axis at full speed, and -0.55
  // reverses it keeping 55%: vx 10 becomes -5.5.
  if (bits & 0x1)
    object->set_vx(object->get_vx() * factor);
  if (bits & 0x2)
    object->set_vy(object->get_vy() * factor);
  return bits;
}

void play_flat(DYN_SAMPLE* sample)
{
  if (sound_control)
    sound_control->play_dynamic(sample, 255, true);
}

void draw_debug_lines(const GAME_OBJECT* object, int32_t x, int32_t y)
{
  if (!g_debug || !default_font)
    return;
  default_font->textprintf(x, y - 30, "[ID: %d %2.2f]", object->get_id(), double(object->get_scale()));
  default_font->textprintf(x, y - 15, "[%d, %d]", object->get_x(), object->get_y());
  default_font->textprintf(x, y, "[%2.2f, %2.2f]", double(object->get_vx()), double(object->get_vy()));
}

// An n of 1 or less is treated as 1, so the answer is 0 instead of a division by zero.
int32_t rand_below(int32_t n) { return std::rand() % (n > 1 ? n : 1); }
