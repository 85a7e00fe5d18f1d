#include <cstdlib>
#include <cstring>

#include "netlink/link_internal.h"
#include "netlink/link_reliable.h"
#include "netlink/link_reliable_internal.h"
#include "platform/byte_io.h"

namespace reliable {

uint8_t buffer[BUFFER_SIZE];

namespace {
// Oldest first. The bounds keep the walks over it short.
STATE* lingering = nullptr;
int lingering_count = 0;
// When the list was last serviced; none yet while unset.
uint32_t last_service = 0;
bool serviced = false;

// Ends the lingering state *link points at, which then points at the next.
void end_lingering(STATE** link)
{
  STATE* s = *link;
  *link = s->next_lingering;
  close_state(s);
  lingering_count--;
}

bool from_peer(STATE* s, const char* sender)
{
  if (!s->has_peer)
    return true;
  LINK_DRIVER* d = s->channel->driver;
  return d->same_address && d->same_address(s->channel, sender) != 0;
}

void handle_ack(STATE* s, uint32_t a)
{
  // Only a number in flight whose entry really holds it: a forged or stale
  // ack must not free an undelivered message.
  if (a - s->oldest >= s->next - s->oldest)
    return;
  OUT_ENTRY& e = s->out[a % uint32_t(s->out_size)];
  if (!e.datagram || e.seq != a)
    return;
  e.acked = 1;
  for (int i = 0; i < s->out_size; i++) {
    OUT_ENTRY& o = s->out[s->oldest % uint32_t(s->out_size)];
    if (!o.datagram || !o.acked || o.seq != s->oldest)
      break;
    std::free(o.datagram);
    o = OUT_ENTRY();
    s->oldest++;
  }
}

// A message's sequence number and its payload of n bytes.
void handle_data(STATE* s, uint32_t seq, const uint8_t* payload, int n)
{
  uint32_t ahead = seq - s->next_deliver;
  if (ahead >= uint32_t(s->in_size) && int32_t(ahead) >= 0)
    return;  // beyond the window: the sender will come back to it
  if (int32_t(ahead) >= 0 && !s->lingering) {
    IN_ENTRY& e = s->in[seq % uint32_t(s->in_size)];
    if (!e.payload) {
      uint8_t* copy = static_cast<uint8_t*>(std::malloc(size_t(n)));
      if (!copy)
        return;  // unacknowledged, so it comes again
      std::memcpy(copy, payload, size_t(n));
      e.payload = copy;
      e.size = n;
    }
  }
  // Sequence number 0 marks an acknowledgement.
  uint8_t ack[8];
  BYTE_WRITER out(ack, sizeof ack);
  out.u32(0);
  out.u32(seq);
  link_send(s->channel, ack, sizeof ack);
}

// Queue sizes are powers of two. A bound keeps a settings file from sizing
// the queues into memory exhaustion; past it the default stays.
int32_t round_queue_size(const char* value, int32_t current)
{
  long v = std::strtol(value, nullptr, 10);
  int32_t size = 1;
  while (size < v) {
    if (size >= 4096)
      return current;
    size *= 2;
  }
  return size;
}

void settings_pair(const char* key, const char* value, void* context)
{
  LINK_CONN_SETTINGS* s = static_cast<LINK_CONN_SETTINGS*>(context);
  if (std::strcmp(key, "conn_outqueue_size") == 0) {
    s->out_queue_size = round_queue_size(value, s->out_queue_size);
  } else if (std::strcmp(key, "conn_inqueue_size") == 0) {
    s->in_queue_size = round_queue_size(value, s->in_queue_size);
  } else if (std::strcmp(key, "conn_resend_rate") == 0) {
    long v = std::strtol(value, nullptr, 10);
    s->resend_interval = v > 0 ? int32_t(v > 0x7FFFFFFF ? 0x7FFFFFFF : v) : DEFAULTS.resend_interval;
  }
}

// The entry the next delivery takes; its payload is null until it has come.
IN_ENTRY& next_in(STATE* s) { return s->in[s->next_deliver % uint32_t(s->in_size)]; }

// Frees the next entry, handed over or skipped, and moves the window on.
void delivered(STATE* s, IN_ENTRY& e)
{
  std::free(e.payload);
  e = IN_ENTRY();
  s->next_deliver++;
}
}  // namespace

STATE* state_of(LINK_CONN* conn) { return conn ? static_cast<STATE*>(conn->data) : nullptr; }

int read_size(const STATE* s)
{
  int size = s->max_datagram;
  if (size < REPLY_SIZE + 1)
    size = REPLY_SIZE + 1;
  return size > BUFFER_SIZE ? BUFFER_SIZE : size;
}

void free_state(STATE* s)
{
  if (!s)
    return;
  if (s->out) {
    for (int i = 0; i < s->out_size; i++)
      std::free(s->out[i].datagram);
  }
  if (s->in) {
    for (int i = 0; i < s->in_size; i++)
      std::free(s->in[i].payload);
  }
  std::free(s->out);
  std::free(s->in);
  std::free(s->pending);
  host_counts_destroy(s->hosts);
  std::free(s);
}

// 0, or 1 when the state, 2 when the queues can't be allocated.
int make_state(LINK_DRIVER* driver, STATE** made)
{
  const LINK_CONN_SETTINGS& settings = driver->settings ? *driver->settings : DEFAULTS;
  STATE* s = static_cast<STATE*>(std::calloc(1, sizeof(STATE)));
  if (!s)
    return 1;
  s->in_size = settings.in_queue_size > 0 ? settings.in_queue_size : DEFAULTS.in_queue_size;
  s->out_size = settings.out_queue_size > 0 ? settings.out_queue_size : DEFAULTS.out_queue_size;
  s->interval = uint32_t(settings.resend_interval > 0 ? settings.resend_interval : DEFAULTS.resend_interval);
  s->max_datagram = driver->max_datagram;
  s->in = static_cast<IN_ENTRY*>(std::calloc(size_t(s->in_size), sizeof(IN_ENTRY)));
  s->out = static_cast<OUT_ENTRY*>(std::calloc(size_t(s->out_size), sizeof(OUT_ENTRY)));
  if (!s->in || !s->out) {
    free_state(s);
    return 2;
  }
  s->next_deliver = 1;
  s->oldest = 1;
  s->next = 1;
  *made = s;
  return 0;
}

void poll_state(STATE* s)
{
  uint32_t now = link_time();
  for (int i = 0; i < s->out_size; i++) {
    OUT_ENTRY& e = s->out[i];
    if (!e.datagram || e.acked)
      continue;
    if (!e.sent || uint32_t(now - e.last_send) > s->interval) {
      link_send(s->channel, e.datagram, 4 + e.size);
      e.last_send = now;
      e.sent = true;
    }
  }
  if (s->repeat_ready && !s->heard && uint32_t(now - s->last_ready) > s->interval) {
    link_send(s->channel, READY_NOTICE, sizeof READY_NOTICE);
    s->last_ready = now;
  }
  if (s->repeat_ready && !s->heard && !s->lingering)
    repeat_request(s, now);

  int max = read_size(s);
  char sender[LINK_ADDRESS_SIZE];
  for (int i = 0; i < READS_PER_POLL; i++) {
    sender[0] = 0;
    int n = link_receive(s->channel, buffer, max, sender);
    if (n <= 0)
      break;
    if (n > max)
      continue;
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    if (!from_peer(s, sender)) {
      if (s->repeat_ready && !s->heard && !s->lingering)
        take_listener_reply(s, n, sender);
      continue;
    }
    s->heard = true;
    if (n < 4)
      continue;
    BYTE_READER in(buffer, size_t(n));
    const uint32_t seq = in.u32();
    if (seq == 0) {
      if (n == 8)
        handle_ack(s, in.u32());
    } else if (n > 4) {
      handle_data(s, seq, buffer + 4, n - 4);
    }
  }
}

void close_state(STATE* s)
{
  if (s->channel)
    link_close_channel(s->channel);
  free_state(s);
}

int out_count(const STATE* s) { return int(s->next - s->oldest); }

void linger(STATE* s)
{
  const char* peer = s->channel->target;
  int from_host = 0;
  STATE** oldest_from_host = nullptr;
  for (STATE** link = &lingering; *link; link = &(*link)->next_lingering) {
    if (link_same_host((*link)->channel->target, peer) && from_host++ == 0)
      oldest_from_host = link;
  }
  if (from_host >= LINK_MAX_LINGERING_PER_HOST)
    end_lingering(oldest_from_host);
  else if (lingering_count >= LINK_MAX_LINGERING)
    end_lingering(&lingering);
  STATE** end = &lingering;
  while (*end)
    end = &(*end)->next_lingering;
  s->lingering = true;
  s->linger_start = link_time();
  s->next_lingering = nullptr;
  *end = s;
  lingering_count++;
}

int reliable_send(LINK_CONN* conn, const void* data, int size)
{
  STATE* s = state_of(conn);
  if (!s)
    return -1;
  // A message the driver can't carry would never be acknowledged and would
  // block the window behind it for good.
  int max_payload = s->max_datagram - 4;
  if (size > 0 && size <= max_payload && s->next - s->oldest < uint32_t(s->out_size - 1)) {
    uint8_t* datagram = static_cast<uint8_t*>(std::malloc(size_t(size) + 4));
    if (!datagram)
      return -1;
    BYTE_WRITER out(datagram, size_t(size) + 4);
    out.u32(s->next);
    out.bytes(data, size_t(size));
    OUT_ENTRY& e = s->out[s->next % uint32_t(s->out_size)];
    std::free(e.datagram);
    e = OUT_ENTRY();
    e.seq = s->next;
    e.size = size;
    e.datagram = datagram;
    s->next++;
    poll_state(s);
    return 0;
  }
  poll_state(s);
  return -1;
}

int reliable_receive(LINK_CONN* conn, void* out, int max)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  poll_state(s);
  IN_ENTRY& e = next_in(s);
  if (!e.payload)
    return 0;
  if (e.size <= max) {
    std::memcpy(out, e.payload, size_t(e.size));
    const int size = e.size;
    delivered(s, e);
    return size;
  }
  if (max > 0)
    std::memcpy(out, e.payload, size_t(max));
  return -1;
}

int reliable_query(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  poll_state(s);
  const IN_ENTRY& e = next_in(s);
  return e.payload ? e.size : 0;
}

int reliable_skip(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  poll_state(s);
  IN_ENTRY& e = next_in(s);
  if (!e.payload)
    return 0;
  delivered(s, e);
  return 1;
}

int reliable_counts(LINK_CONN* conn, int* in_count, int* out_count_result)
{
  STATE* s = state_of(conn);
  int in = 0, out = 0;
  if (s) {
    poll_state(s);
    for (int i = 0; i < s->in_size; i++)
      in += s->in[i].payload ? 1 : 0;
    out = out_count(s);
  }
  if (in_count)
    *in_count = in;
  if (out_count_result)
    *out_count_result = out;
  return 0;
}

}  // namespace reliable

using namespace reliable;

int link_reliable_load_settings(LINK_DRIVER* driver, FILE* file, const char* section)
{
  if (!driver)
    return 1;
  if (!driver->settings) {
    driver->settings = static_cast<LINK_CONN_SETTINGS*>(std::malloc(sizeof(LINK_CONN_SETTINGS)));
    if (!driver->settings)
      return 1;
    *driver->settings = DEFAULTS;
  }
  return link_config_section(file, section, settings_pair, driver->settings) ? 0 : 1;
}

void link_forget_driver_settings(LINK_DRIVER* driver)
{
  if (driver) {
    std::free(driver->settings);
    driver->settings = nullptr;
  }
}

void link_reliable_service_lingering()
{
  if (!lingering)
    return;
  // Every call into the layer comes here, and a server makes many a tick;
  // resends are due only every resend interval, and an acknowledgement can
  // wait a few milliseconds in the socket.
  const uint32_t now = link_time();
  if (serviced && uint32_t(now - last_service) < LINK_LINGER_SERVICE_MS)
    return;
  serviced = true;
  last_service = now;
  STATE** link = &lingering;
  while (*link) {
    STATE* s = *link;
    poll_state(s);
    if (out_count(s) == 0 || uint32_t(now - s->linger_start) > LINGER_TIME)
      end_lingering(link);
    else
      link = &s->next_lingering;
  }
}

void link_reliable_drop_lingering()
{
  while (lingering)
    end_lingering(&lingering);
  serviced = false;
}

int link_reliable_lingering_count() { return lingering_count; }
