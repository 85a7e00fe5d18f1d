#pragma once
#include <cstdint>

#include "object/object_class.h"

class GAME_OBJECT;
class GO_CLASS;
class OBJECT_CLASS;
struct DYN_SAMPLE;
struct SPRITE_RESOURCE;

// What the built-in behaviours share.

// Class and group IDs.
namespace ids {
constexpr uint32_t SHIP = four_cc('S', 'H', 'I', 'P');
constexpr uint32_t PROJ = four_cc('P', 'R', 'O', 'J');
constexpr uint32_t ITEM = four_cc('I', 'T', 'E', 'M');
constexpr uint32_t FX = four_cc('F', 'X', ' ', ' ');
constexpr uint32_t POS = four_cc('P', 'O', 'S', ' ');
constexpr uint32_t SDRV = four_cc('S', 'D', 'R', 'V');
constexpr uint32_t EXP1 = four_cc('E', 'X', 'P', '1');
constexpr uint32_t EXP2 = four_cc('E', 'X', 'P', '2');
constexpr uint32_t EXBL = four_cc('E', 'X', 'B', 'L');
constexpr uint32_t PSEX = four_cc('P', 'S', 'E', 'X');
constexpr uint32_t PMEX = four_cc('P', 'M', 'E', 'X');
}  // namespace ids

// The behaviour an object carries; null for none (or no object).
GO_CLASS* behaviour_of(GAME_OBJECT* object);
// Whether the object exists and its class is of the group.
bool in_group(const GAME_OBJECT* object, uint32_t group);
// Whether the object belongs to the player of this peer.
bool owned_locally(const GAME_OBJECT* object);

// A class's sprite, when it has at least the frames the class shows;
// otherwise the class is disabled (with a warning when the file is short)
// and the answer is null.
SPRITE_RESOURCE* class_sprite(OBJECT_CLASS* record, const char* file, int32_t frames_needed);
// A sample from the sound control; null without one or without the file.
DYN_SAMPLE* class_sample(const char* file);
// Gives the class the sprite's corner points and bounding circle.
void use_sprite_outline(OBJECT_CLASS* record, const SPRITE_RESOURCE* sprite);

// A client-side effect (an explosion): an object of the class made with role
// AUTH on near's handler and map. Null, without a log line, when the class
// didn't register (that was logged once at start-up), near is on no map (an
// effect there would never run, nor go) or the object can't be made.
GAME_OBJECT* create_effect(const GAME_OBJECT* near, uint32_t class_id, int32_t x, int32_t y);

// After a wall or object hit: the velocity of each hit axis (0x1 x, 0x2 y)
// times factor; answers the bits, so the movement takes those axes back.
uint32_t rebound(GAME_OBJECT* object, uint32_t bits, float factor);

// A sound at full volume wherever the listener is, merged within the tick.
void play_flat(DYN_SAMPLE* sample);
// With g_debug on: ID and scale, integer position and velocity above the
// object's screen position.
void draw_debug_lines(const GAME_OBJECT* object, int32_t x, int32_t y);
// rand() % n for an n that may be 0 (a box scaled to nothing).
int32_t rand_below(int32_t n);
