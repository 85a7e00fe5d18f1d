#pragma once
#include <cstdint>
#include <cstdio>

// The network link layer: unreliable datagram channels and reliable, ordered
// message connections over interchangeable drivers kept in a registry under
// fixed ids. Everything is non-blocking and runs on the program's one thread;
// the layer writes no log lines, failures travel as results.

enum LINK_DRIVER_ID {
  LINK_DRIVER_NONE = 1,
  LINK_DRIVER_LOCAL_HOST = 2,
  LINK_DRIVER_WINSOCK_DOS = 3,
  LINK_DRIVER_WINSOCK_WIN = 4,
  LINK_DRIVER_BSD_SOCKETS = 5,
  LINK_DRIVER_IPX_DOS = 6,
  LINK_DRIVER_IPX_WIN = 7,
  LINK_DRIVER_IPX_LINUX = 8,
  LINK_DRIVER_SERIAL_DOS = 9,
  LINK_DRIVER_SERIAL_LINUX = 11,
  LINK_DRIVER_SERIAL_BEOS = 12,
};

enum LINK_DRIVER_CLASS {
  LINK_CLASS_NONE = 0,
  LINK_CLASS_INTERNET = 1,
  LINK_CLASS_IPX = 2,
  LINK_CLASS_SERIAL = 3,
  LINK_CLASS_LOCAL = 4,
};

enum LINK_CONN_STATUS {
  LINK_STATUS_IDLE = 1,
  LINK_STATUS_LISTENING = 2,
  LINK_STATUS_CONNECTING = 3,
  LINK_STATUS_CONNECTED = 4,
};

// Address texts hold at most 127 characters and their terminating zero.
enum { LINK_ADDRESS_SIZE = 128 };

struct LINK_DRIVER;

struct LINK_CHANNEL {
  int32_t driver_id;
  LINK_DRIVER* driver;
  char target[LINK_ADDRESS_SIZE];
  char local_address[LINK_ADDRESS_SIZE];
  void* data;  // owned by the driver
};

struct LINK_CONN {
  int32_t driver_id;
  LINK_DRIVER* driver;
  int32_t status;  // LINK_CONN_STATUS
  char peer[LINK_ADDRESS_SIZE];
  void* data;  // the reliable layer's state
};

struct LINK_CONN_SETTINGS {
  int32_t out_queue_size;
  int32_t in_queue_size;
  int32_t resend_interval;  // milliseconds
};

// An address being prepared through a driver: the source text, and where the
// finished text goes.
struct LINK_ADDRESS_PREP {
  LINK_DRIVER* driver;
  char source[LINK_ADDRESS_SIZE];
  char* destination;
};

struct LINK_DRIVER {
  const char* name;
  const char* description;
  int32_t class_id;

  int (*detect)();
  int (*init)();
  int (*exit)();
  int (*start_address)(LINK_ADDRESS_PREP* prep);
  int (*check_address)(LINK_ADDRESS_PREP* prep);
  int (*open_channel)(LINK_CHANNEL* channel, const char* binding);
  int (*close_channel)(LINK_CHANNEL* channel);
  int (*set_target)(LINK_CHANNEL* channel);
  int (*send)(LINK_CHANNEL* channel, const void* data, int size);
  int (*receive)(LINK_CHANNEL* channel, void* buffer, int max, char* sender);
  int (*query)(LINK_CHANNEL* channel);
  int (*open_conn)(LINK_CONN* conn, const char* binding);
  int (*close_conn)(LINK_CONN* conn);
  int (*listen)(LINK_CONN* conn);
  int (*accept)(LINK_CONN* listener, LINK_CONN* record);
  int (*connect)(LINK_CONN* conn, const char* target);
  int (*check_connect)(LINK_CONN* conn);
  int (*send_reliable)(LINK_CONN* conn, const void* data, int size);
  int (*receive_reliable)(LINK_CONN* conn, void* buffer, int max);
  int (*query_reliable)(LINK_CONN* conn);
  int (*skip_reliable)(LINK_CONN* conn);
  int (*conn_counts)(LINK_CONN* conn, int* in_count, int* out_count);
  int (*read_config)(LINK_DRIVER* driver, FILE* file);
  int (*read_conn_settings)(LINK_DRIVER* driver, FILE* file, const char* section);

  // Null: the reliable layer's defaults.
  LINK_CONN_SETTINGS* settings;

  // The largest datagram the driver carries; receivers size their buffers by
  // it so that a longer one is seen as such.
  int32_t max_datagram;
  // Nonzero when the sender text of a received datagram names the channel's
  // target; a connection hears only its peer.
  int (*same_address)(LINK_CHANNEL* channel, const char* sender);
};

struct LINK_DRIVER_LIST {
  uint32_t bits;  // id n is bit (n & 31)
};

struct LINK_DRIVER_NAME {
  int32_t id;
  const char* name;
};

// Start-up, registry and sets.
int link_init();
int link_shutdown();
int link_register_driver(int id, LINK_DRIVER* driver);
void link_register_builtin_drivers();
LINK_DRIVER_LIST* link_detect_drivers(LINK_DRIVER_LIST* list);
LINK_DRIVER_LIST* link_init_drivers(LINK_DRIVER_LIST* list);
int link_detect_driver(int id);
int link_init_driver(int id);
LINK_DRIVER_NAME* link_get_driver_names(LINK_DRIVER_LIST* list);  // free() it
LINK_DRIVER* link_driver_by_id(int id);
int link_driver_id_of(LINK_DRIVER* driver);
int link_driver_class(int id);
int link_read_config(const char* path);

LINK_DRIVER_LIST* link_driver_list_create();
void link_driver_list_destroy(LINK_DRIVER_LIST* list);
int link_driver_list_clear(LINK_DRIVER_LIST* list);
int link_driver_list_add(LINK_DRIVER_LIST* list, int id);
int link_driver_list_remove(LINK_DRIVER_LIST* list, int id);
int link_driver_list_contains(const LINK_DRIVER_LIST* list, int id);
int link_driver_list_count(const LINK_DRIVER_LIST* list);
void link_driver_list_add_all(LINK_DRIVER_LIST* to, const LINK_DRIVER_LIST* from);
void link_driver_list_remove_all(LINK_DRIVER_LIST* from, const LINK_DRIVER_LIST* what);
int link_driver_list_for_each(const LINK_DRIVER_LIST* list, int (*callback)(int id, void* context),
                              void* context);

// Channels.
LINK_CHANNEL* link_open_channel(int driver_id, const char* binding);
int link_close_channel(LINK_CHANNEL* channel);
int link_set_target(LINK_CHANNEL* channel, const char* target);
const char* link_get_local_address(LINK_CHANNEL* channel);
int link_send(LINK_CHANNEL* channel, const void* data, int size);
int link_receive(LINK_CHANNEL* channel, void* buffer, int max, char* sender);
int link_query(LINK_CHANNEL* channel);
int link_channel_driver_id(LINK_CHANNEL* channel);

// Connections.
LINK_CONN* link_open_conn(int driver_id, const char* binding);
int link_close_conn(LINK_CONN* conn);
int link_listen(LINK_CONN* conn);
LINK_CONN* link_accept(LINK_CONN* conn);
int link_connect(LINK_CONN* conn, const char* target);
int link_check_connect(LINK_CONN* conn);
int link_connect_and_wait(LINK_CONN* conn, const char* target, int seconds);
int link_connect_until(LINK_CONN* conn, const char* target, int (*callback)());
int link_connect_until_or_timeout(LINK_CONN* conn, const char* target, int (*callback)(), int seconds);
int link_send_reliable(LINK_CONN* conn, const void* data, int size);
int link_receive_reliable(LINK_CONN* conn, void* buffer, int max);
int link_query_reliable(LINK_CONN* conn);
int link_skip_reliable(LINK_CONN* conn);
int link_conn_counts(LINK_CONN* conn, int* in_count, int* out_count);
const char* link_get_peer(LINK_CONN* conn);
int link_conn_driver_id(LINK_CONN* conn);
// Returns an open channel, or a conn cast to void; *is_conn tells which.
void* link_wait_for_data(int limit, int* is_conn);

// Closed connections still delivering their last messages are serviced by
// the link calls, at most once every few milliseconds however many there
// are; loops that may make none call this once per pass.
void link_service();

// Address texts. The joins write at most out_size bytes and answer -1, with
// nothing written, when an input is missing, the port part is not a port or
// the result doesn't fit.
int link_join_host_port(const char* a, const char* b, char* out, int out_size);
// Whether two address texts name the same host, whatever their ports: the
// host is what comes before the last ':', and a text without one (a Local
// Host port) is a host of its own. False when either is missing.
bool link_same_host(const char* a, const char* b);
int link_address_from_target(LINK_CHANNEL* channel, const char* b, char* out, int out_size);
int link_address_from_peer(LINK_CONN* conn, const char* b, char* out, int out_size);
LINK_ADDRESS_PREP* link_start_address(int driver_id, const char* source, char* destination);
int link_check_address(LINK_ADDRESS_PREP* prep);

// Hooks. A null create hook selects the built-in lock, a null timer the
// built-in monotonic millisecond clock.
using LINK_LOCK_CREATE = void* (*)();
using LINK_LOCK_OP = void (*)(void* lock);
using LINK_TIMER = uint32_t (*)();
void link_set_lock_hooks(LINK_LOCK_CREATE create, LINK_LOCK_OP destroy, LINK_LOCK_OP lock,
                         LINK_LOCK_OP unlock);
void link_set_timer_hook(LINK_TIMER timer);
uint32_t link_time();
