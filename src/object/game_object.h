#pragma once
#include <cstdint>
#include <vector>

#include "base/list.h"
#include "object/packet_merger.h"
#include "tiles/collider.h"

class GO_CLASS;
class OBJ_HANDLER;
class OBJECT_CLASS;
struct DYN_SAMPLE;
struct PLAYER_INFO;

// Which copy an object is: the server's (also the editor's and level
// loading's) or a client's copy of a server object.
enum OBJECT_ROLE : int32_t { ROLE_NONE = 0, AUTH = 1, PROX = 2 };

// The movement record of an object. A client's copy holds a second one, the
// state last received from the server, and is smoothed toward it.
struct PHYSICS_STATE {
  int8_t map = -1;  // index of the handler's map; -1 in none
  int32_t ix = 0;   // integer position: the top-left corner of the box
  int32_t iy = 0;
  float x = 0, y = 0;
  float vx = 0, vy = 0;    // pixels per tick
  float ax = 0, ay = 0;    // signed change of velocity per tick
  float tvx = 0, tvy = 0;  // the velocity the acceleration works toward
  float angle = 0;         // degrees
  int8_t turn_rate = 0;    // degrees per tick
  float scale = 1.0f;
};

// Replicated-variable flags.
enum REPLICATION_FLAG : uint32_t {
  REP_SEND = 0x1,        // goes out next time, changed or not
  REP_OWNER_ONLY = 0x2,  // only to the player who owns the object
  REP_ONCE = 0x4,        // sent once, never again
  REP_SENT = 0x8,        // has gone out at least once
};

// A variable of an object that the server copies to clients: its bytes as
// they lie in memory, compared with the copy last sent.
struct REPLICATED_VAR {
  void* data;
  std::vector<uint8_t> last_sent;
  int16_t size;
  uint32_t flags;
};

// Event types; 128 and above belong to the behaviours.
enum NET_EVENT_TYPE : uint16_t {
  NET_EVENT_DAMAGE = 0,     // i16 damage, u32 ID of the attacker's creator or 0
  NET_EVENT_COLLISION = 1,  // u32 ID of the other object
  NET_EVENT_CLASS = 128,
};

constexpr int32_t MAX_REPLICATED_VARS = 32;
// The fixed part of a saved object; the behaviour's part follows.
constexpr int32_t OBJECT_STATE_SIZE = 35;
// The spawn record as written, and the part of it that travels.
constexpr int32_t SPAWN_RECORD_SIZE = 14;
constexpr int32_t SPAWN_RECORD_SENT = 10;
// A physics update with every field, mask included.
constexpr int32_t PHYSICS_UPDATE_MAX = 26;

// Physics update masks.
enum PHYSICS_MASK : uint16_t {
  PHYS_X = 0x1,
  PHYS_Y = 0x2,
  PHYS_SCALE = 0x4,
  PHYS_ANGLE = 0x8,
  PHYS_MAP = 0x10,
  PHYS_VX = 0x20,
  PHYS_VY = 0x40,
  PHYS_TURN = 0x100,
  PHYS_TVX = 0x200,
  PHYS_TVY = 0x400,
  PHYS_AX = 0x800,
  PHYS_AY = 0x1000,
  PHYS_RELIABLE = 0x4000,  // no field: the server sends it reliably
  PHYS_STREAM_NEAR = 0x1f6b,
  PHYS_STREAM_FAR = 0x63,
  PHYS_ONCE = 0x416b,
};

// Everything that lives in a level: ships, projectiles, items, explosions,
// map positions, exhaust. The object holds what all of them share (class,
// handler, role, flags, box, movement state, collision geometry and cells,
// network ID, removal countdown, hit points, replicated variables, event
// queue); its behaviour does the rest (GAME_OBJECT_INTERN).
//
// Objects are made, listed, run and deleted by an OBJ_HANDLER; main thread
// only.
class GAME_OBJECT : public BRS_COLLIDER {
 public:
  // Copies the class's flags, box size and culling radius; role 0, ID -1,
  // map -1, scale 1, visible, alive.
  GAME_OBJECT(OBJECT_CLASS* object_class, OBJ_HANDLER* owner_handler);
  ~GAME_OBJECT() override;
  GAME_OBJECT(const GAME_OBJECT&) = delete;
  GAME_OBJECT& operator=(const GAME_OBJECT&) = delete;

  // --- the operations every copy runs (empty here) ---
  // After the handler has placed the object.
  virtual void init() {}
  virtual void reset() {}
  // Draws relative to the camera.
  virtual void draw(int32_t camera_x, int32_t camera_y);
  virtual void animate() {}
  virtual void think() {}
  virtual void move() {}
  virtual void control(uint32_t bits);
  // attacker may be null.
  virtual void take_damage(GAME_OBJECT* attacker, int32_t damage);
  // A behaviour's report that the object was destroyed: passed to the
  // handler's destroyed notice. The object itself stays.
  void destroyed(GAME_OBJECT* attacker);

  // --- records (readers take the length they may read and answer false,
  //     with a rate-limited log line, on malformed input) ---
  // The saved object state: fixed part and the behaviour's part.
  virtual int32_t get_state_size() { return 0; }
  virtual bool write_state(uint8_t* buf, int32_t max, int32_t* len);
  // False when the record is malformed; the caller then drops the object.
  virtual bool read_state(const uint8_t* buf, int32_t len);
  // The spawn record that announces the object, at most max bytes.
  virtual void save_spawn(uint8_t* buf, int16_t* len, int16_t max);
  virtual bool load_spawn(const uint8_t* buf, int32_t len);
  // A physics update of the fields in mask, at most max bytes.
  virtual bool write_physics(uint8_t* buf, int16_t* len, int16_t max, uint16_t mask);
  // age (ticks since it was sent) is not used.
  virtual bool read_physics(int32_t age, const uint8_t* buf, int32_t len);
  // The physics fields to send to one player at a distance in pixels.
  virtual uint16_t get_update_mask(int32_t player, int32_t distance);
  // One event, len bytes of data after its type.
  virtual void net_event(int16_t type, const uint8_t* data, int32_t len);

  // --- accessors ---
  // False when the object could not get its behaviour.
  bool is_valid() const { return valid != 0; }
  OBJECT_CLASS* get_class() const { return object_class; }
  OBJ_HANDLER* get_handler() const { return handler; }
  void set_handler(OBJ_HANDLER* h) { handler = h; }
  int32_t get_role() const { return role; }
  void set_role(int32_t r) { role = r; }
  uint32_t get_flags() const { return flags; }
  bool test_flags(uint32_t mask) const { return (flags & mask) != 0; }
  void add_flags(uint32_t bits) { flags |= bits; }
  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  void set_size(int32_t w, int32_t h)
  {
    width = w;
    height = h;
  }
  int32_t get_culling_radius() const { return culling_radius; }
  PLAYER_INFO* get_owner() const { return owner; }
  void set_owner(PLAYER_INFO* player) { owner = player; }
  GAME_OBJECT* get_creator() const { return creator; }
  void set_creator(GAME_OBJECT* object) { creator = object; }
  int32_t get_id() const { return id; }
  void set_id(int32_t new_id) { id = new_id; }
  int32_t get_map() const { return state.map; }
  void set_map(int32_t map) { state.map = int8_t(map); }
  int32_t get_hit_points() const { return hit_points; }
  void set_hit_points(int32_t hp) { hit_points = hp; }
  bool is_visible() const { return visible != 0; }
  void set_visible(bool on) { visible = on; }
  int32_t get_last_correction_tick() const { return last_correction_tick; }
  void set_last_correction_tick(int32_t tick) { last_correction_tick = tick; }
  int32_t get_last_controls_tick() const { return last_controls_tick; }
  void set_last_controls_tick(int32_t tick) { last_controls_tick = tick; }

  int32_t get_x() const { return state.ix; }
  int32_t get_y() const { return state.iy; }
  float get_fx() const { return state.x; }
  float get_fy() const { return state.y; }
  float get_vx() const { return state.vx; }
  float get_vy() const { return state.vy; }
  void set_vx(float v) { state.vx = v; }
  void set_vy(float v) { state.vy = v; }
  float get_ax() const { return state.ax; }
  float get_ay() const { return state.ay; }
  void set_ax(float a) { state.ax = a; }
  void set_ay(float a) { state.ay = a; }
  float get_target_vx() const { return state.tvx; }
  float get_target_vy() const { return state.tvy; }
  void set_target_vx(float v) { state.tvx = v; }
  void set_target_vy(float v) { state.tvy = v; }
  int32_t get_turn_rate() const { return state.turn_rate; }
  void set_turn_rate(int32_t rate) { state.turn_rate = int8_t(rate); }
  float get_angle() const { return state.angle; }
  float get_scale() const { return state.scale; }
  // The object's own movement state, and a client copy's received one (null
  // on every other copy).
  PHYSICS_STATE& get_state() { return state; }
  const PHYSICS_STATE& get_state() const { return state; }
  PHYSICS_STATE* get_target() const { return target; }

  // Box edges and centre, scaled and truncated toward zero.
  int32_t get_center_x() const;
  int32_t get_center_y() const;
  int32_t get_right() const;
  int32_t get_bottom() const;
  int32_t get_scaled_width() const;
  int32_t get_scaled_height() const;

  // Stores the value and the integer position rounded from it.
  void set_x(float x);
  void set_y(float y);
  // Brought into [0, 360); a value that is not finite is refused.
  void set_angle(float degrees);
  // Clamped to 0.3 .. 3.0 (not finite: refused).
  void set_scale(float scale);
  // Moves to another map through the handler. False when the handler
  // refuses the map; the object then stays where it was on its old map.
  bool set_position(float x, float y, int32_t map);
  // A client copy's received position.
  void set_target_position(float x, float y);
  // Adds force along a whole-degree angle to the velocity.
  void push(int32_t angle, float force);
  // Whole degrees (-179 .. 180) from this object's centre to the other's.
  int32_t heading_to(const GAME_OBJECT* other) const;

  // Removal: a countdown of 2 ticks of the handler; meanwhile the object is
  // animated but not drawn, doesn't think or move.
  void request_removal();
  bool is_removed() const { return removal_countdown != -1; }
  // Counts down; true once the object is due.
  bool removal_tick();
  int32_t get_removal_countdown() const { return removal_countdown; }
  // Level loading: an object stored while its removal was pending starts
  // alive.
  void cancel_removal() { removal_countdown = -1; }

  // A dynamic sample at a volume that falls with the distance to the local
  // player's view: full at 0, nothing beyond 1600 pixels. Only on a client's
  // handler, and only with a sound control.
  void play_sound(DYN_SAMPLE* sample, int32_t volume);

  // The tick of the last physics update sent to each player (server copies).
  void init_last_update();
  int32_t get_last_update(int32_t player) const;
  void set_last_update(int32_t player, int32_t tick);

  // --- replicated variables (server to client) ---
  // Registers size bytes at data in the lowest free slot; it goes out once
  // after registration. The variable must live as long as the object.
  bool replicate_data(void* data, int16_t size, uint32_t flags);
  // The slots to send this tick: changed, or flagged to go.
  uint32_t get_replication_mask();
  // The block for one player: owner-only variables only to the owner, and
  // only what fits below max; the mask written names exactly what was
  // written, and a variable left out goes next time. True when a variable
  // was written.
  bool write_replicated(uint8_t* buf, uint16_t* len, int16_t max, int16_t player, uint32_t mask);
  bool read_replicated(const uint8_t* buf, int32_t len);
  // Remembers the bytes of the variables in mask (as get_replication_mask
  // gave it) as sent. Those outside it are unchanged, or sent once and
  // never compared again, so the tick copies only what went.
  void store_replicated(uint32_t mask);

  // --- events ---
  // Queues an event of type with len bytes of data (none when data is null).
  void net_event_send(uint16_t type, const void* data, int16_t len);
  // Bundles events from the front of the queue into buf (at most max
  // bytes); false when there is nothing to send. A single event larger than
  // max is dropped with a warning.
  bool net_event_makepacket(uint8_t* buf, uint16_t* len, int16_t max);
  // Applies a received bundle, event by event; malformed records are
  // skipped with a log line.
  void net_event_receive(const uint8_t* buf, int32_t len);
  LIST<PACKET_RECORD>& get_event_queue() { return events; }

  // --- collision geometry and cells ---
  void compute_collision_poly();
  void compute_collision_circle();
  // The scaled circles (centres relative to the top-left corner).
  const BRS_CIRCLE* get_collision_circles(int32_t* count) override;
  int32_t get_collider_x() const override { return state.ix; }
  int32_t get_collider_y() const override { return state.iy; }
  float get_collider_vx() const override { return state.vx; }
  float get_collider_vy() const override { return state.vy; }
  // The drawing polygon (x, y pairs).
  const int32_t* get_collision_poly(int32_t* count);
  // 3 when a circle of each object touches (squared distance at most the
  // sum of the squared radii), else 0.
  int32_t circles_overlap(GAME_OBJECT* other);
  // Appends the cells of the object's map that its circles cover (each once;
  // entries of cell_entry.h). An object without an ID covers none.
  void compute_collision_cells_fast(LIST<int>* out);
  // Registers the object in the cells it covers now.
  void update_cells();
  void leave_cells();
  LIST<int>& get_cells() { return cells; }

  // The handler's bookkeeping: the object's nodes in its lists, and the map
  // whose list holds it (the map field may be written before it moves).
  LIST_NODE<GAME_OBJECT>* map_node = nullptr;
  int32_t listed_map = -1;
  LIST_NODE<GAME_OBJECT>* networked_node = nullptr;

 protected:
  // A client's copy: allocates its received state.
  void make_target();

  uint8_t valid = 0;
  OBJECT_CLASS* object_class;
  OBJ_HANDLER* handler;
  int32_t role = ROLE_NONE;
  uint32_t flags;
  int32_t width;
  int32_t height;
  int32_t culling_radius;
  std::vector<int32_t> last_update;  // one tick per player slot; server copies
  PLAYER_INFO* owner = nullptr;
  uint8_t visible = 1;
  int32_t last_correction_tick = 0;
  int32_t last_controls_tick = 0;
  REPLICATED_VAR* replicated[MAX_REPLICATED_VARS] = {};
  LIST<PACKET_RECORD> events;
  // Collision geometry caches and the scale and angle they were made for.
  std::vector<int32_t> scaled_poly;
  float poly_scale = 0;
  bool poly_made = false;
  std::vector<int32_t> draw_poly;
  float draw_poly_angle = 0;
  std::vector<BRS_CIRCLE> scaled_circles;
  float circles_angle = 0;
  float circles_scale = 0;
  bool circles_made = false;
  LIST<int> cells;
  int32_t id = -1;
  int8_t removal_countdown = -1;
  GAME_OBJECT* creator = nullptr;
  PHYSICS_STATE state;
  PHYSICS_STATE* target = nullptr;
  int32_t hit_points = 0;
};
