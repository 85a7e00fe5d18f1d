/*
 * Carries datagrams between channels of this process. Each port number in use has one PORT on a
 * linked list, shared through a reference count by every channel bound to it. A send copies into
 * the target port's ring, and a receive takes from the channel's own port. port_lock guards both
 * the list and the rings; local_init creates it, and local_exit frees every port and resets the
 * numbering.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netlink/link_internal.h"

// Datagrams between channels of this process: each port number in use has a
// ring shared by every channel bound to it.

namespace {
// No peer outside the process reads these slots, so they are sized for what
// the game bundles: its largest message travels alone in a bundle of a little
// over 512 bytes, and a reliable message carries a 4-byte header on top.
enum { SLOTS = 17, SLOT_DATA = 1024 };

struct SLOT {
  uint32_t sender_port;
  int32_t size;
  uint8_t data[SLOT_DATA];
};

struct PORT {
  int32_t number;
  int32_t references;
  // A ring of 17 slots holds at most 16 datagrams. One slot always stays empty, so equal indices
  // mean the ring is empty.
  SLOT ring[SLOTS];
  // write_index is the last slot written and read_index the last slot read. Each index is advanced
  // before its slot is used.
  int32_t write_index;
  int32_t read_index;
  PORT* next;
};

struct LOCAL_CHANNEL {
  PORT* port;
  int32_t target;  // -1 until a target is set
};

PORT* ports = nullptr;
void* port_lock = nullptr;
// free_port is where the search for an unused number starts when a channel opens with no binding.
// It only grows until local_exit resets it.
int32_t free_port = 1;
bool disabled = false;

int next_slot(int k) { return k + 1 == SLOTS ? 0 : k + 1; }

PORT* find_port(int32_t number)
{
  for (PORT* p = ports; p; p = p->next) {
    if (p->number == number)
      return p;
  }
  return nullptr;
}

// Under the lock. -1: not an address.
int32_t port_of(const char* text)
{
  if (!text) {
    // Skips numbers already bound: with ports 1 and 2 in use and free_port at 1, the search stops
    // at 3.
    while (find_port(free_port) && free_port < INT_MAX)
      free_port++;
    return free_port;
  }
  if (!*text)
    return 0;
  if (*text == ':')
    text++;
  if (*text < '0' || *text > '9')
    return -1;
  long long value = 0;
  // Reads digits up to the first other character, so "12x" is port 12, and the value saturates at
  // INT_MAX.
  for (; *text >= '0' && *text <= '9'; text++) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX)
      value = INT_MAX;
  }
  return int32_t(value);
}

LOCAL_CHANNEL* data_of(LINK_CHANNEL* channel) { return static_cast<LOCAL_CHANNEL*>(channel->data); }

int local_detect() { return disabled ? 0 : 2; }

int local_init()
{
  ports = nullptr;
  if (!port_lock)
    port_lock = link_lock_create();
  return 0;
}

int local_exit()
{
  link_lock(port_lock);
  while (ports) {
    PORT* p = ports;
    ports = p->next;
    std::free(p);
  }
  link_unlock(port_lock);
  link_lock_destroy(port_lock);
  port_lock = nullptr;
  free_port = 1;
  return 0;
}

int local_open_channel(LINK_CHANNEL* channel, const char* binding)
{
  link_lock(port_lock);
  int32_t number = port_of(binding);
  if (number < 0) {
    link_unlock(port_lock);
    return -1;
  }
  LOCAL_CHANNEL* d = static_cast<LOCAL_CHANNEL*>(std::malloc(sizeof(LOCAL_CHANNEL)));
  PORT* p = d ? find_port(number) : nullptr;
  if (d && p) {
    // Every channel bound to a number reads the same ring, so each datagram goes to whichever
    // channel receives first.
    p->references++;
  } else if (d) {
    p = static_cast<PORT*>(std::calloc(1, sizeof(PORT)));
    if (p) {
      p->number = number;
      p->references = 1;
      p->next = ports;
      ports = p;
    }
  }
  if (!d || !p) {
    std::free(d);
    link_unlock(port_lock);
    return -1;
  }
  link_unlock(port_lock);
  d->port = p;
  d->target = -1;
  std::snprintf(channel->local_address, LINK_ADDRESS_SIZE, "%d", int(number));
  channel->data = d;
  return 0;
}

int local_close_channel(LINK_CHANNEL* channel)
{
  LOCAL_CHANNEL* d = data_of(channel);
  if (!d)
    return 0;
  link_lock(port_lock);
  // The port is freed with its last channel, together with any datagrams still in its ring.
  if (--d->port->references == 0) {
    PORT** link = &ports;
    while (*link && *link != d->port)
      link = &(*link)->next;
    if (*link)
      *link = d->port->next;
    std::free(d->port);
  }
  link_unlock(port_lock);
  std::free(d);
  channel->data = nullptr;
  return 0;
}

int local_set_target(LINK_CHANNEL* channel)
{
  link_lock(port_lock);
  int32_t number = port_of(channel->target);
  link_unlock(port_lock);
  if (number < 0)
    return -1;
  data_of(channel)->target = number;
  return 0;
}

int local_send(LINK_CHANNEL* channel, const void* data, int size)
{
  // A datagram larger than a slot is refused with -1, and a negative size is sent as an empty
  // datagram.
  if (size > SLOT_DATA)
    return -1;
  if (size < 0)
    size = 0;
  LOCAL_CHANNEL* d = data_of(channel);
  link_lock(port_lock);
  PORT* p = d->target >= 0 ? find_port(d->target) : nullptr;
  // No one bound there, or the ring is full: lost, as a network would lose it.
  if (p && next_slot(p->write_index) != p->read_index) {
    p->write_index = next_slot(p->write_index);
    SLOT& s = p->ring[p->write_index];
    s.sender_port = uint32_t(d->port->number);
    s.size = size;
    if (size > 0)
      std::memcpy(s.data, data, size_t(size));
  }
  link_unlock(port_lock);
  return 0;
}

int local_receive(LINK_CHANNEL* channel, void* buffer, int max, char* sender)
{
  PORT* p = data_of(channel)->port;
  link_lock(port_lock);
  if (p->read_index == p->write_index) {
    link_unlock(port_lock);
    return -1;
  }
  p->read_index = next_slot(p->read_index);
  const SLOT& s = p->ring[p->read_index];
  // A datagram longer than max is cut to max, and the rest is lost with its slot.
  int n = s.size < max ? s.size : max;
  if (n < 0)
    n = 0;
  if (n > 0)
    std::memcpy(buffer, s.data, size_t(n));
  if (sender)
    std::snprintf(sender, LINK_ADDRESS_SIZE, "%u", unsigned(s.sender_port));
  link_unlock(port_lock);
  return n;
}

int local_query(LINK_CHANNEL* channel)
{
  PORT* p = data_of(channel)->port;
  link_lock(port_lock);
  int waiting = p->read_index != p->write_index ? 1 : 0;
  link_unlock(port_lock);
  return waiting;
}

int local_same_address(LINK_CHANNEL* channel, const char* sender)
{
  LOCAL_CHANNEL* d = data_of(channel);
  if (!d || d->target < 0 || !sender || !*sender)
    return 0;
  link_lock(port_lock);
  int32_t number = port_of(sender);
  link_unlock(port_lock);
  // The sender text is read the same way as a target, so "5" and ":5" both match target 5.
  return number >= 0 && number == d->target;
}

void localhost_pair(const char* key, const char* value, void*)
{
  if (std::strcmp(key, "disable") == 0)
    disabled = link_config_flag(value);
}

int local_read_config(LINK_DRIVER* driver, FILE* file)
{
  link_config_section(file, "localhost", localhost_pair, nullptr);
  if (driver->read_conn_settings)
    driver->read_conn_settings(driver, file, "localhost");
  return 0;
}
}  // namespace

// SLOT_DATA is the record's largest datagram, matching the size check in local_send.
LINK_DRIVER link_local_host_driver = {
    "Local Host", "Local Host driver", LINK_CLASS_LOCAL,
    local_detect, local_init, local_exit,
    nullptr, nullptr,
    local_open_channel, local_close_channel, local_set_target, local_send, local_receive, local_query,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    local_read_config, nullptr,
    nullptr, SLOT_DATA, local_same_address,
};
