/*
 * Keeps the table of network drivers by id, 0 to 31, and tracks which of them are registered,
 * detected and initialised. Registration pushes an entry onto a singly linked list, so lookups
 * walk it newest first. A driver without connection slots is given the reliable wrapper's slots.
 * Initialising first detects any listed driver not yet detected, then starts those that are
 * detected and not yet started. link_registry_start must run before any registration, and
 * link_registry_stop exits started drivers and frees everything.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "netlink/link.h"
#include "netlink/link_core.h"
#include "netlink/link_internal.h"

namespace {
// One registration. Because the list is newest first, registering an id a second time shadows the
// earlier entry in link_driver_by_id.
struct REGISTRY_ENTRY {
  REGISTRY_ENTRY* next;
  int32_t id;
  LINK_DRIVER* driver;
};

REGISTRY_ENTRY* registry = nullptr;
LINK_DRIVER_LIST* registered_set = nullptr;
LINK_DRIVER_LIST* detected_set = nullptr;
LINK_DRIVER_LIST* initialised_set = nullptr;
// Holds only the ids found by the latest detection call and is cleared at each call, while
// detected_set keeps every id ever detected.
LINK_DRIVER_LIST* last_detection = nullptr;

// Runs detect on each listed id in ascending order. A non-zero result adds the id to both
// detected_set and last_detection, and unregistered ids and drivers without detect are skipped.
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
}  // namespace

void link_registry_start()
{
  registered_set = link_driver_list_create();
  detected_set = link_driver_list_create();
  initialised_set = link_driver_list_create();
  last_detection = link_driver_list_create();
  link_register_builtin_drivers();
}

void link_registry_stop()
{
  // Exit runs only for drivers whose init succeeded, and before the entries are freed, because the
  // lookup needs the registry.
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
}

// Returns the id used, or 0 when the layer isn't started, the driver is null, the id is outside 0
// to 31, no id is free, or allocation fails.
int link_register_driver(int id, LINK_DRIVER* driver)
{
  if (!link_started() || !driver || id < 0 || id > 31)
    return 0;
  // The reliable wrapper's connection slots are written into the caller's own driver struct, so
  // its connections run over its datagram channels.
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
  // Id 0 asks for the first free id from 8 to 15. With 8 and 9 taken it gets 10, and with all
  // eight taken registration fails.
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

// Return values are ignored, so a driver that fails to register is simply absent from the table.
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

// A null list detects nothing. The returned set is internal and the next detection call clears it.
LINK_DRIVER_LIST* link_detect_drivers(LINK_DRIVER_LIST* list)
{
  if (!link_started())
    return nullptr;
  LINK_DRIVER_LIST copy = list ? *list : LINK_DRIVER_LIST{0};
  link_driver_list_clear(last_detection);
  detect_into(&copy);
  return last_detection;
}

// Returns the cumulative initialised_set, not only the ids started by this call.
LINK_DRIVER_LIST* link_init_drivers(LINK_DRIVER_LIST* list)
{
  if (!link_started())
    return nullptr;
  // Copied first: the caller may pass the last-detection set, which the
  // detection below clears.
  LINK_DRIVER_LIST copy = list ? *list : LINK_DRIVER_LIST{0};
  LINK_DRIVER_LIST undetected = copy;
  link_driver_list_remove_all(&undetected, detected_set);
  link_driver_list_clear(last_detection);
  detect_into(&undetected);

  // Recomputed after detection, so to_start ends as the listed ids that are detected and not yet
  // started. For example, with list {2,5}, where 2 is detected and 5 fails detection, only 2 is
  // started, and only if it isn't started already.
  undetected = copy;
  link_driver_list_remove_all(&undetected, detected_set);
  LINK_DRIVER_LIST to_start = copy;
  link_driver_list_remove_all(&to_start, &undetected);
  link_driver_list_remove_all(&to_start, initialised_set);
  for (int id = 0; id < 32; id++) {
    if (!link_driver_list_contains(&to_start, id))
      continue;
    LINK_DRIVER* d = link_driver_by_id(id);
    // An init result of 0 counts as success. A failed driver stays out of the set and is tried
    // again by a later call.
    if (d && d->init && d->init() == 0)
      link_driver_list_add(initialised_set, id);
  }
  return initialised_set;
}

// Reads detected_set, which only grows, so an id detected by an earlier call still reports true
// even if this probe fails.
int link_detect_driver(int id)
{
  if (!link_started())
    return 0;
  LINK_DRIVER_LIST one = {0};
  link_driver_list_add(&one, id);
  link_detect_drivers(&one);
  return link_driver_list_contains(detected_set, id);
}

int link_init_driver(int id)
{
  if (!link_started())
    return 0;
  LINK_DRIVER_LIST one = {0};
  link_driver_list_add(&one, id);
  link_init_drivers(&one);
  return link_driver_list_contains(initialised_set, id);
}

// Returns a calloc'd array that the caller frees, in ascending id order and ended by id -1 with a
// null name. The names point into the drivers and are not copies.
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

// Returns 1 when the path can't be stat'ed and 2 when the file won't open. A null path means
// netlink.cfg in the working directory, and a directory path gets /netlink.cfg appended.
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
  // All drivers read from the same open file, newest registration first: the conns section for
  // connection settings, then the driver's own config.
  for (REGISTRY_ENTRY* e = registry; e; e = e->next) {
    if (e->driver->read_conn_settings)
      e->driver->read_conn_settings(e->driver, f, "conns");
    if (e->driver->read_config)
      e->driver->read_config(e->driver, f);
  }
  std::fclose(f);
  return 0;
}
