#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "object/go_class.h"
#include "tiles/collider.h"

class TEXTURE;

// Four-character codes (class and group IDs): the first character in the
// most significant byte.
constexpr uint32_t four_cc(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

// Object flag bits: a class's flag word, copied into every object of the
// class.
enum OBJECT_FLAG : uint32_t {
  OBJF_PALETTE = 0x1,        // offered in the editor's palette; needs a picture
  OBJF_HITTABLE = 0x2,       // projectiles can hit it; in its cells from the start
  OBJF_IN_CELLS = 0x4,       // in its collision cells from the start
  OBJF_NETWORKED = 0x8,      // has an ID; the server announces it to clients
  OBJF_PLAYER = 0x10,        // a player's ship (set at run time)
  OBJF_REMOVAL_SENT = 0x20,  // the server announced its removal (run time)
  OBJF_PHYSICS_ONCE = 0x40,  // physics sent once per player
  OBJF_STREAMED = 0x80,      // physics sent continuously; proxies are smoothed
  OBJF_PHYSICS_ONCE_B = 0x100,
  OBJF_WALLS = 0x200,        // collides with the walls of tile layer 0
  OBJF_OBJECTS = 0x400,      // collides with other objects that carry this bit
  OBJF_NO_CREATE = 0x1000,   // the handler refuses to create it
  OBJF_DRAW_ALL_ONLY = 0x2000,  // drawn only when everything is drawn (editor)
};

// One object class: what every object of one subclass of a behaviour shares.
// Made by the registry from a prototype behaviour, which fills it in its
// class_init; owned by the registry, which outlives every object.
class OBJECT_CLASS {
 public:
  // Runs the prototype's class_init, takes its create function and deletes
  // it. The record stays valid when it has a create function and, with flag
  // 0x1, a picture, and the behaviour didn't disable it; each outcome is
  // logged.
  explicit OBJECT_CLASS(GO_CLASS* prototype);
  ~OBJECT_CLASS() = default;
  OBJECT_CLASS(const OBJECT_CLASS&) = delete;
  OBJECT_CLASS& operator=(const OBJECT_CLASS&) = delete;

  const std::string& get_name() const { return name; }
  const std::string& get_source() const { return source; }
  bool is_internal() const { return internal != 0; }
  uint32_t get_id() const { return id; }
  uint32_t get_group() const { return group; }
  uint32_t get_flags() const { return flags; }
  TEXTURE* get_pic() const { return pic; }
  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  int32_t get_culling_radius() const { return culling_radius; }
  // Points (x, y pairs) relative to the top-left corner.
  const int32_t* get_poly(int32_t* count) const;
  int32_t get_poly_count() const { return poly_count; }
  // Collision circles, centres relative to the top-left corner.
  const BRS_CIRCLE* get_circles(int32_t* count) const;
  int32_t get_circle_count() const { return circle_count; }
  bool is_valid() const { return valid != 0; }
  int32_t get_subclass() const { return subclass; }

  // Set by behaviours while their class is set up.
  void set_pic(TEXTURE* picture) { pic = picture; }
  void set_size(int32_t w, int32_t h)
  {
    width = w;
    height = h;
  }
  void set_culling_radius(int32_t r) { culling_radius = r; }
  void set_id(uint32_t class_id) { id = class_id; }
  void set_group(uint32_t group_id) { group = group_id; }
  void set_flags(uint32_t f) { flags = f; }
  void add_flags(uint32_t f) { flags |= f; }
  // At most 80 characters are kept.
  void set_source(const std::string& text) { source = text.substr(0, 80); }
  // Borrowed: the arrays must outlive the class (they belong to sprite
  // resources, which live until the object system shuts down).
  void set_poly(const int32_t* points, int32_t count);
  void set_circles(const BRS_CIRCLE* circles, int32_t count);
  // The behaviour's resources are missing: the registry drops the class.
  void disable() { valid = 0; }
  void set_subclass(int32_t n) { subclass = n; }

  // A copy of the behaviour's per-class data (a small trivially copyable
  // record), which each new behaviour copies back at init.
  void set_data(const void* data, int32_t size);
  int32_t get_data_size() const { return int32_t(data_block.size()); }
  // Copies the block into dest when it holds exactly size bytes; otherwise
  // dest is left alone and the answer is false.
  bool get_data(void* dest, int32_t size) const;
  template <class T>
  bool get_data(T* dest) const
  {
    return get_data(dest, int32_t(sizeof(T)));
  }

  // A new behaviour for this record's subclass; null without a create
  // function or memory.
  GO_CLASS* create_instance() const;

 private:
  std::string name;
  std::string source = "internal";
  int32_t internal = 1;
  uint32_t id = 0;
  uint32_t group = four_cc('N', 'O', 'N', 'E');
  uint32_t flags = 0;
  TEXTURE* pic = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t culling_radius = 0;
  const int32_t* poly = nullptr;
  int32_t poly_count = 0;
  const BRS_CIRCLE* circles = nullptr;
  int32_t circle_count = 0;
  std::vector<uint8_t> data_block;
  int32_t subclass = 0;
  GO_CREATE_FUNC create_function = nullptr;
  uint8_t valid = 1;
};
