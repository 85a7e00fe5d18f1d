#include <sys/stat.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "netlink/link.h"
#include "netlink/link_internal.h"
#include "platform/clock.h"

namespace {
struct REGISTRY_ENTRY {
  REGISTRY_ENTRY* next;
  int32_t id;
  LINK_DRIVER* driver;
};

struct CHANNEL_NODE {
  CHANNEL_NODE* next;
  LINK_CHANNEL* channel;
};

struct CONN_NODE {
  CONN_NODE* next;
  LINK_CONN* conn;
};

bool started = false;
bool exit_handler_registered = false;
REGISTRY_ENTRY* registry = nullptr;
LINK_DRIVER_LIST* registered_set = nullptr;
LINK_DRIVER_LIST* detected_set = nullptr;
LINK_DRIVER_LIST* initialised_set = nullptr;
LINK_DRIVER_LIST* last_detection = nullptr;
CHANNEL_NODE channel_head = {nullptr, nullptr};
CONN_NODE conn_head = {nullptr, nullptr};
void* channel_lock = nullptr;
void* conn_lock = nullptr;

LINK_LOCK_CREATE lock_create_hook = nullptr;
LINK_LOCK_OP lock_destroy_hook = nullptr;
LINK_LOCK_OP lock_hook = nullptr;
LINK_LOCK_OP unlock_hook = nullptr;
LINK_TIMER timer_hook = nullptr;

// One thread calls the layer, so the lock only has to catch a path that
// takes a lock it already holds; that would never return, so it stops here.
void* builtin_lock_create() { return std::calloc(1, sizeof(int32_t)); }
void builtin_lock_destroy(void* lock) { std::free(lock); }
void builtin_lock(void* lock)
{
  int32_t* counter = static_cast<int32_t*>(lock);
  assert(*counter == 0 && "link lock taken twice");
  ++*counter;
}
void builtin_unlock(void* lock) { --*static_cast<int32_t*>(lock); }

uint32_t builtin_timer() { return platform_ms(); }

// Only the outermost link call services lingering connections; the layer's
// own nested calls must not re-enter it.
int call_depth = 0;
struct CALL_SCOPE {
  CALL_SCOPE()
  {
    if (call_depth++ == 0 && started)
      link_reliable_service_lingering();
  }
  ~CALL_SCOPE() { --call_depth; }
};

void exit_handler() { link_shutdown(); }

int detect_into(const LINK_DRIVER_LIST* list)
{
  int found = 0;
  for (int id = 0; id < 32; id++) {
    if (!link_driver_list_contains(list, id))
      continue;
    LINK_DRIVER* d = link_driver_by_id(id);
    if (d && d->detect && d->detect() != 0) {
      link_driver_list_add(detected_set, id);
      link_driver_list_add(last_detection, id);
      found++;
    }
  }
  return found;
}

bool port_part_ok(const char* port)
{
  size_t n = std::strlen(port);
  if (n < 1 || n > 5)
    return false;
  long value = 0;
  for (size_t i = 0; i < n; i++) {
    if (port[i] < '0' || port[i] > '9')
      return false;
    value = value * 10 + (port[i] - '0');
  }
  return value >= 1 && value <= 65535;
}
}  // namespace

void* link_lock_create() { return lock_create_hook ? lock_create_hook() : nullptr; }
void link_lock_destroy(void* lock)
{
  if (lock && lock_destroy_hook)
    lock_destroy_hook(lock);
}
void link_lock(void* lock)
{
  if (lock && lock_hook)
    lock_hook(lock);
}
void link_unlock(void* lock)
{
  if (lock && unlock_hook)
    unlock_hook(lock);
}

void link_set_lock_hooks(LINK_LOCK_CREATE create, LINK_LOCK_OP destroy, LINK_LOCK_OP lock, LINK_LOCK_OP unlock)
{
  if (!create) {
    lock_create_hook = builtin_lock_create;
    lock_destroy_hook = builtin_lock_destroy;
    lock_hook = builtin_lock;
    unlock_hook = builtin_unlock;
    return;
  }
  lock_create_hook = create;
  lock_destroy_hook = destroy;
  lock_hook = lock;
  unlock_hook = unlock;
}

void link_set_timer_hook(LINK_TIMER timer) { timer_hook = timer ? timer : builtin_timer; }

uint32_t link_time() { return timer_hook ? timer_hook() : builtin_timer(); }

int link_init()
{
  if (started)
    return 0;
  started = true;
  if (!lock_create_hook)
    link_set_lock_hooks(nullptr, nullptr, nullptr, nullptr);
  if (!timer_hook)
    link_set_timer_hook(nullptr);
  (void)link_time();

  registered_set = link_driver_list_create();
  detected_set = link_driver_list_create();
  initialised_set = link_driver_list_create();
  last_detection = link_driver_list_create();
  link_register_builtin_drivers();
  channel_head.next = nullptr;
  conn_head.next = nullptr;
  channel_lock = link_lock_create();
  conn_lock = link_lock_create();

  if (!exit_handler_registered) {
    if (std::atexit(exit_handler) != 0) {
      link_shutdown();
      return 1;
    }
    exit_handler_registered = true;
  }
  return 0;
}

int link_shutdown()
{
  if (!started)
    return 1;
  ++call_depth;  // nothing below may service the lingering list it tears down

  link_lock(conn_lock);
  while (conn_head.next) {
    CONN_NODE* node = conn_head.next;
    conn_head.next = node->next;
    if (node->conn->driver && node->conn->driver->close_conn)
      node->conn->driver->close_conn(node->conn);
    std::free(node->conn);
    std::free(node);
  }
  link_unlock(conn_lock);
  link_reliable_drop_lingering();
  link_lock_destroy(conn_lock);
  conn_lock = nullptr;

  while (channel_head.next)
    link_close_channel(channel_head.next->channel);
  link_lock_destroy(channel_lock);
  channel_lock = nullptr;

  for (int id = 0; id < 32; id++) {
    if (!link_driver_list_contains(initialised_set, id))
      continue;
    LINK_DRIVER* d = link_driver_by_id(id);
    if (d && d->exit)
      d->exit();
  }
  link_driver_list_clear(initialised_set);

  while (registry) {
    REGISTRY_ENTRY* e = registry;
    registry = e->next;
    link_forget_driver_settings(e->driver);
    std::free(e);
  }
  link_driver_list_destroy(registered_set);
  link_driver_list_destroy(detected_set);
  link_driver_list_destroy(initialised_set);
  link_driver_list_destroy(last_detection);
  registered_set = detected_set = initialised_set = last_detection = nullptr;

  lock_create_hook = nullptr;
  lock_destroy_hook = nullptr;
  lock_hook = nullptr;
  unlock_hook = nullptr;
  timer_hook = nullptr;
  started = false;
  --call_depth;
  return 0;
}

int link_register_driver(int id, LINK_DRIVER* driver)
{
  if (!started || !driver || id < 0 || id > 31)
    return 0;
  if (!driver->open_conn) {
    const LINK_DRIVER& r = link_reliable_driver;
    driver->open_conn = r.open_conn;
    driver->close_conn = r.close_conn;
    driver->listen = r.listen;
    driver->accept = r.accept;
    driver->connect = r.connect;
    driver->check_connect = r.check_connect;
    driver->send_reliable = r.send_reliable;
    driver->receive_reliable = r.receive_reliable;
    driver->query_reliable = r.query_reliable;
    driver->skip_reliable = r.skip_reliable;
    driver->conn_counts = r.conn_counts;
    driver->read_conn_settings = r.read_conn_settings;
  }
  if (id == 0) {
    for (int candidate = 8; candidate <= 15 && id == 0; candidate++) {
      if (!link_driver_list_contains(registered_set, candidate))
        id = candidate;
    }
    if (id == 0)
      return 0;
  }
  link_driver_list_add(registered_set, id);
  REGISTRY_ENTRY* e = static_cast<REGISTRY_ENTRY*>(std::malloc(sizeof(REGISTRY_ENTRY)));
  if (!e) {
    link_driver_list_remove(registered_set, id);
    return 0;
  }
  e->id = id;
  e->driver = driver;
  e->next = registry;
  registry = e;
  return id;
}

void link_register_builtin_drivers()
{
  link_register_driver(LINK_DRIVER_NONE, &link_no_network_driver);
  link_register_driver(LINK_DRIVER_LOCAL_HOST, &link_local_host_driver);
  link_register_driver(LINK_DRIVER_WINSOCK_DOS, &link_winsock_dos_driver);
  link_register_driver(LINK_DRIVER_WINSOCK_WIN, &link_internet_driver);
  link_register_driver(LINK_DRIVER_BSD_SOCKETS, &link_bsd_sockets_driver);
  link_register_driver(LINK_DRIVER_IPX_DOS, &link_ipx_dos_driver);
  link_register_driver(LINK_DRIVER_IPX_WIN, &link_ipx_driver);
  link_register_driver(LINK_DRIVER_IPX_LINUX, &link_ipx_linux_driver);
  link_register_driver(LINK_DRIVER_SERIAL_DOS, &link_serial_dos_driver);
  link_register_driver(LINK_DRIVER_SERIAL_LINUX, &link_serial_linux_driver);
  link_register_driver(LINK_DRIVER_SERIAL_BEOS, &link_serial_beos_driver);
}

LINK_DRIVER* link_driver_by_id(int id)
{
  for (REGISTRY_ENTRY* e = registry; e; e = e->next) {
    if (e->id == id)
      return e->driver;
  }
  return nullptr;
}

int link_driver_id_of(LINK_DRIVER* driver)
{
  for (REGISTRY_ENTRY* e = registry; e; e = e->next) {
    if (e->driver == driver)
      return e->id;
  }
  return -1;
}

int link_driver_class(int id)
{
  LINK_DRIVER* d = link_driver_by_id(id);
  return d ? d->class_id : -1;
}

LINK_DRIVER_LIST* link_detect_drivers(LINK_DRIVER_LIST* list)
{
  if (!started)
    return nullptr;
  LINK_DRIVER_LIST copy = list ? *list : LINK_DRIVER_LIST{0};
  link_driver_list_clear(last_detection);
  detect_into(&copy);
  return last_detection;
}

LINK_DRIVER_LIST* link_init_drivers(LINK_DRIVER_LIST* list)
{
  if (!started)
    return nullptr;
  // Copied first: the caller may pass the last-detection set, which the
  // detection below clears.
  LINK_DRIVER_LIST copy = list ? *list : LINK_DRIVER_LIST{0};
  LINK_DRIVER_LIST undetected = copy;
  link_driver_list_remove_all(&undetected, detected_set);
  link_driver_list_clear(last_detection);
  detect_into(&undetected);

  undetected = copy;
  link_driver_list_remove_all(&undetected, detected_set);
  LINK_DRIVER_LIST to_start = copy;
  link_driver_list_remove_all(&to_start, &undetected);
  link_driver_list_remove_all(&to_start, initialised_set);
  for (int id = 0; id < 32; id++) {
    if (!link_driver_list_contains(&to_start, id))
      continue;
    LINK_DRIVER* d = link_driver_by_id(id);
    if (d && d->init && d->init() == 0)
      link_driver_list_add(initialised_set, id);
  }
  return initialised_set;
}

int link_detect_driver(int id)
{
  if (!started)
    return 0;
  LINK_DRIVER_LIST one = {0};
  link_driver_list_add(&one, id);
  link_detect_drivers(&one);
  return link_driver_list_contains(detected_set, id);
}

int link_init_driver(int id)
{
  if (!started)
    return 0;
  LINK_DRIVER_LIST one = {0};
  link_driver_list_add(&one, id);
  link_init_drivers(&one);
  return link_driver_list_contains(initialised_set, id);
}

LINK_DRIVER_NAME* link_get_driver_names(LINK_DRIVER_LIST* list)
{
  int count = link_driver_list_count(list);
  LINK_DRIVER_NAME* names = static_cast<LINK_DRIVER_NAME*>(std::calloc(size_t(count) + 1, sizeof(LINK_DRIVER_NAME)));
  if (!names)
    return nullptr;
  int k = 0;
  for (int id = 0; id < 32 && k < count; id++) {
    if (!link_driver_list_contains(list, id))
      continue;
    LINK_DRIVER* d = link_driver_by_id(id);
    if (!d)
      continue;  // unregistered ids have no name to give
    names[k].id = id;
    names[k].name = d->name;
    k++;
  }
  names[k].id = -1;
  names[k].name = nullptr;
  return names;
}

int link_read_config(const char* path)
{
  std::string file = "netlink.cfg";
  if (path) {
    struct stat st;
    if (stat(path, &st) != 0)
      return 1;
    file = S_ISDIR(st.st_mode) ? std::string(path) + "/netlink.cfg" : std::string(path);
  }
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f)
    return 2;
  for (REGISTRY_ENTRY* e = registry; e; e = e->next) {
    if (e->driver->read_conn_settings)
      e->driver->read_conn_settings(e->driver, f, "conns");
    if (e->driver->read_config)
      e->driver->read_config(e->driver, f);
  }
  std::fclose(f);
  return 0;
}

// Channels.

LINK_CHANNEL* link_open_channel(int driver_id, const char* binding)
{
  CALL_SCOPE scope;
  LINK_DRIVER* d = started ? link_driver_by_id(driver_id) : nullptr;
  if (!d || !d->open_channel)
    return nullptr;
  link_lock(channel_lock);
  CHANNEL_NODE* node = static_cast<CHANNEL_NODE*>(std::malloc(sizeof(CHANNEL_NODE)));
  LINK_CHANNEL* ch = static_cast<LINK_CHANNEL*>(std::calloc(1, sizeof(LINK_CHANNEL)));
  if (!node || !ch) {
    std::free(node);
    std::free(ch);
    link_unlock(channel_lock);
    return nullptr;
  }
  ch->driver_id = driver_id;
  ch->driver = d;
  node->channel = ch;
  node->next = channel_head.next;
  channel_head.next = node;
  if (d->open_channel(ch, binding) != 0) {
    channel_head.next = node->next;
    std::free(node);
    std::free(ch);
    ch = nullptr;
  }
  link_unlock(channel_lock);
  return ch;
}

int link_close_channel(LINK_CHANNEL* channel)
{
  CALL_SCOPE scope;
  if (!channel || !started)
    return 1;
  link_lock(channel_lock);
  CHANNEL_NODE* prev = &channel_head;
  while (prev->next && prev->next->channel != channel)
    prev = prev->next;
  CHANNEL_NODE* node = prev->next;
  if (!node) {
    link_unlock(channel_lock);
    return 1;
  }
  prev->next = node->next;
  std::free(node);
  link_unlock(channel_lock);
  if (channel->driver && channel->driver->close_channel)
    channel->driver->close_channel(channel);
  std::free(channel);
  return 0;
}

int link_set_target(LINK_CHANNEL* channel, const char* target)
{
  CALL_SCOPE scope;
  if (!channel || !target || std::strlen(target) >= LINK_ADDRESS_SIZE)
    return -1;  // a text that doesn't fit keeps the old target whole
  std::memcpy(channel->target, target, std::strlen(target) + 1);
  return channel->driver->set_target(channel);
}

const char* link_get_local_address(LINK_CHANNEL* channel) { return channel ? channel->local_address : nullptr; }

int link_send(LINK_CHANNEL* channel, const void* data, int size)
{
  CALL_SCOPE scope;
  return channel->driver->send(channel, data, size);
}

int link_receive(LINK_CHANNEL* channel, void* buffer, int max, char* sender)
{
  CALL_SCOPE scope;
  return channel->driver->receive(channel, buffer, max, sender);
}

int link_query(LINK_CHANNEL* channel)
{
  CALL_SCOPE scope;
  return channel->driver->query(channel);
}

int link_channel_driver_id(LINK_CHANNEL* channel) { return channel ? channel->driver_id : -1; }

// Connections.

LINK_CONN* link_open_conn(int driver_id, const char* binding)
{
  CALL_SCOPE scope;
  LINK_DRIVER* d = started ? link_driver_by_id(driver_id) : nullptr;
  if (!d || !d->open_conn)
    return nullptr;
  link_lock(conn_lock);
  CONN_NODE* node = static_cast<CONN_NODE*>(std::malloc(sizeof(CONN_NODE)));
  LINK_CONN* conn = static_cast<LINK_CONN*>(std::calloc(1, sizeof(LINK_CONN)));
  if (!node || !conn) {
    std::free(node);
    std::free(conn);
    link_unlock(conn_lock);
    return nullptr;
  }
  conn->status = LINK_STATUS_IDLE;
  conn->driver_id = driver_id;
  conn->driver = d;
  node->conn = conn;
  node->next = conn_head.next;
  conn_head.next = node;
  if (d->open_conn(conn, binding) != 0) {
    conn_head.next = node->next;
    std::free(node);
    std::free(conn);
    conn = nullptr;
  }
  link_unlock(conn_lock);
  return conn;
}

int link_close_conn(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  if (!conn || !started)
    return -1;
  link_lock(conn_lock);
  CONN_NODE* prev = &conn_head;
  while (prev->next && prev->next->conn != conn)
    prev = prev->next;
  CONN_NODE* node = prev->next;
  if (!node) {
    link_unlock(conn_lock);
    return -1;
  }
  if (conn->driver && conn->driver->close_conn)
    conn->driver->close_conn(conn);
  prev->next = node->next;
  std::free(node);
  std::free(conn);
  link_unlock(conn_lock);
  return 0;
}

int link_listen(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_IDLE || conn->driver->listen(conn) != 0)
    return -1;
  conn->status = LINK_STATUS_LISTENING;
  return 0;
}

LINK_CONN* link_accept(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_LISTENING)
    return nullptr;
  LINK_CONN scratch;
  std::memset(&scratch, 0, sizeof scratch);
  scratch.driver_id = conn->driver_id;
  scratch.driver = conn->driver;
  scratch.status = LINK_STATUS_IDLE;
  if (conn->driver->accept(conn, &scratch) == 0)
    return nullptr;
  scratch.status = LINK_STATUS_CONNECTED;
  link_lock(conn_lock);
  CONN_NODE* node = static_cast<CONN_NODE*>(std::malloc(sizeof(CONN_NODE)));
  LINK_CONN* made = static_cast<LINK_CONN*>(std::malloc(sizeof(LINK_CONN)));
  if (!node || !made) {
    std::free(node);
    std::free(made);
    link_unlock(conn_lock);
    scratch.driver->close_conn(&scratch);
    return nullptr;
  }
  *made = scratch;
  node->conn = made;
  node->next = conn_head.next;
  conn_head.next = node;
  link_unlock(conn_lock);
  return made;
}

int link_connect(LINK_CONN* conn, const char* target)
{
  CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_IDLE || conn->driver->connect(conn, target) != 0)
    return -1;
  conn->status = LINK_STATUS_CONNECTING;
  return 0;
}

int link_check_connect(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  if (!conn)
    return -1;
  if (conn->status == LINK_STATUS_CONNECTED)
    return 1;
  if (conn->status != LINK_STATUS_CONNECTING)
    return -1;
  int r = conn->driver->check_connect(conn);
  if (r > 0) {
    conn->status = LINK_STATUS_CONNECTED;
    return 1;
  }
  if (r < 0) {
    conn->status = LINK_STATUS_IDLE;
    return -1;
  }
  return 0;
}

int link_connect_until_or_timeout(LINK_CONN* conn, const char* target, int (*callback)(), int seconds)
{
  if (link_connect(conn, target) != 0)
    return -1;
  uint32_t start = link_time();
  for (;;) {
    int r = link_check_connect(conn);
    if (r > 0)
      return 0;
    if (r < 0)
      return -1;
    if (callback && callback() != 0)
      return 1;
    if (seconds >= 0 && link_time() - start >= uint32_t(seconds) * 1000u)
      return 1;
    uint32_t wait_start = link_time();
    while (link_time() - wait_start < 1000u)
      platform_sleep_ms(1);
  }
}

int link_connect_and_wait(LINK_CONN* conn, const char* target, int seconds)
{
  return link_connect_until_or_timeout(conn, target, nullptr, seconds < 0 ? 0 : seconds);
}

int link_connect_until(LINK_CONN* conn, const char* target, int (*callback)())
{
  return link_connect_until_or_timeout(conn, target, callback, -1);
}

int link_send_reliable(LINK_CONN* conn, const void* data, int size)
{
  CALL_SCOPE scope;
  return conn->driver->send_reliable(conn, data, size);
}

int link_receive_reliable(LINK_CONN* conn, void* buffer, int max)
{
  CALL_SCOPE scope;
  return conn->driver->receive_reliable(conn, buffer, max);
}

int link_query_reliable(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  return conn->driver->query_reliable(conn);
}

int link_skip_reliable(LINK_CONN* conn)
{
  CALL_SCOPE scope;
  return conn->driver->skip_reliable(conn);
}

int link_conn_counts(LINK_CONN* conn, int* in_count, int* out_count)
{
  CALL_SCOPE scope;
  return conn->driver->conn_counts(conn, in_count, out_count);
}

const char* link_get_peer(LINK_CONN* conn)
{
  return conn && conn->status == LINK_STATUS_CONNECTED ? conn->peer : nullptr;
}

int link_conn_driver_id(LINK_CONN* conn) { return conn ? link_driver_id_of(conn->driver) : -1; }

void* link_wait_for_data(int limit, int* is_conn)
{
  uint32_t start = link_time();
  for (;;) {
    // Lingering conns are serviced once per round, before the lists are
    // walked: servicing inside a query could close a lingering channel the
    // walk has yet to reach.
    link_service();
    CALL_SCOPE scope;
    std::vector<LINK_CHANNEL*> channels;
    std::vector<LINK_CONN*> conns;
    link_lock(channel_lock);
    for (CHANNEL_NODE* n = channel_head.next; n; n = n->next)
      channels.push_back(n->channel);
    link_unlock(channel_lock);
    link_lock(conn_lock);
    for (CONN_NODE* n = conn_head.next; n; n = n->next)
      conns.push_back(n->conn);
    link_unlock(conn_lock);
    for (LINK_CHANNEL* ch : channels) {
      if (link_query(ch)) {
        if (is_conn)
          *is_conn = 0;
        return ch;
      }
    }
    for (LINK_CONN* c : conns) {
      if (link_query_reliable(c)) {
        if (is_conn)
          *is_conn = 1;
        return c;
      }
    }
    if (limit >= 0 && link_time() - start >= uint32_t(limit))
      return nullptr;
    platform_sleep_ms(0);
  }
}

void link_service()
{
  CALL_SCOPE scope;
}

// Address texts.

int link_join_host_port(const char* a, const char* b, char* out, int out_size)
{
  if (!a || !b || !out || out_size <= 0)
    return -1;
  const char* a_colon = std::strrchr(a, ':');
  size_t host_len = a_colon ? size_t(a_colon - a) + 1 : 0;
  const char* b_colon = std::strrchr(b, ':');
  const char* port = b_colon ? b_colon + 1 : b;
  if (!port_part_ok(port))
    return -1;
  size_t port_len = std::strlen(port);
  if (host_len + port_len + 1 > size_t(out_size))
    return -1;
  std::memmove(out, a, host_len);  // out may be a itself
  std::memcpy(out + host_len, port, port_len + 1);
  return 0;
}

int link_address_from_target(LINK_CHANNEL* channel, const char* b, char* out, int out_size)
{
  if (!channel)
    return -1;
  return link_join_host_port(channel->target, b, out, out_size);
}

int link_address_from_peer(LINK_CONN* conn, const char* b, char* out, int out_size)
{
  if (!conn || !b || !out || conn->status != LINK_STATUS_CONNECTED)
    return -1;
  return link_join_host_port(conn->peer, b, out, out_size);
}

LINK_ADDRESS_PREP* link_start_address(int driver_id, const char* source, char* destination)
{
  LINK_DRIVER* d = link_driver_by_id(driver_id);
  if (!d || !source || !destination)
    return nullptr;
  LINK_ADDRESS_PREP* prep = static_cast<LINK_ADDRESS_PREP*>(std::calloc(1, sizeof(LINK_ADDRESS_PREP)));
  if (!prep)
    return nullptr;
  prep->driver = d;
  std::strncpy(prep->source, source, LINK_ADDRESS_SIZE - 1);
  prep->destination = destination;
  if (d->start_address && d->start_address(prep) != 0) {
    std::free(prep);
    return nullptr;
  }
  return prep;
}

int link_check_address(LINK_ADDRESS_PREP* prep)
{
  if (!prep)
    return -1;
  if (prep->driver->check_address && prep->driver->check_address(prep) == 0)
    return 0;
  std::memcpy(prep->destination, prep->source, LINK_ADDRESS_SIZE);
  std::free(prep);
  return 1;
}
