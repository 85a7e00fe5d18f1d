/*
 * Turns a driver's unreliable datagram channel into ordered, acknowledged connections. Each conn
 * owns a STATE that holds a ring of outgoing datagrams, numbered from 1 and resent each interval
 * until acked, and a ring of incoming payloads delivered strictly in sequence. Every slot call
 * runs poll_state to resend, read and process acks and data. A listener answers each connect
 * request by opening a fresh channel for the requester and replying with its address; accept hands
 * out that state once the requester is heard on it, and check_connect moves the connecting side
 * onto that address. Closed conns with unacked messages linger on a global list until serviced.
 */
#include "netlink/link_reliable.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "netlink/link_internal.h"

namespace {
const LINK_CONN_SETTINGS DEFAULTS = {16, 16, 500};
const uint8_t CONNECT_TAG[8] = {'c', 'o', 'n', 'n', 'e', 'c', 't', 0};
const uint8_t READY_NOTICE[2] = {0x17, 0x20};
enum {
  REQUEST_SIZE = 12,
  REPLY_SIZE = 136,
  READS_PER_POLL = 10,
  MAX_UNVERIFIED = 32,
  UNVERIFIED_LIFETIME = 5000,  // ms
  LINGER_TIME = 2000,          // ms
  BUFFER_SIZE = 65536,
};

// Slot at index seq % out_size. The datagram is a 4-byte little-endian seq followed by size
// payload bytes, and is null when the slot is free.
struct OUT_ENTRY {
  uint32_t seq;
  uint32_t acked;
  uint32_t last_send;
  bool sent;  // a time of 0 is a real time on a wrapping clock
  int32_t size;
  uint8_t* datagram;
};

struct IN_ENTRY {
  int32_t size;
  uint8_t* payload;
};

struct STATE;

// A requester the listener has answered, with its own channel and state. Repeats are recognised by
// requester address plus stamp, and the list starts at the head node that reliable_listen makes.
struct PENDING {
  PENDING* next;
  LINK_CHANNEL* channel;
  char* requester;
  uint32_t stamp;
  STATE* state;
  bool verified;  // heard from the requester's own address on the new channel
  uint32_t created;
};

// oldest is the first unacked seq and next is the seq the next send takes, so next - oldest
// messages are in flight. next_deliver is the seq that receive hands out next, and listener points
// back so that closing either side can unlink the pending entry.
struct STATE {
  LINK_CHANNEL* channel;
  uint8_t request[REQUEST_SIZE];
  uint32_t last_request;
  PENDING* pending;  // head node, listeners only
  OUT_ENTRY* out;
  uint32_t oldest;
  uint32_t next;
  IN_ENTRY* in;
  uint32_t next_deliver;
  STATE* listener;

  int32_t out_size;
  int32_t in_size;
  uint32_t interval;
  int32_t max_datagram;
  // Once a conn has a peer, datagrams from anyone else are dropped.
  bool has_peer;
  bool heard;
  // The connecting side repeats its ready notice until it hears its peer,
  // since the listener hands out the conn only once it has heard it.
  bool repeat_ready;
  uint32_t last_ready;
  bool lingering;
  uint32_t linger_start;
  STATE* next_lingering;
};

// Shared by every conn, and read_size keeps each read within it.
uint8_t buffer[BUFFER_SIZE];
STATE* lingering = nullptr;

uint32_t get_le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put_le32(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

STATE* state_of(LINK_CONN* conn) { return conn ? static_cast<STATE*>(conn->data) : nullptr; }

// Clamped to the range REPLY_SIZE + 1 to BUFFER_SIZE. For example, a driver with max_datagram 100
// reads 137 bytes, so a 136-byte reply always fits.
int read_size(const STATE* s)
{
  int size = s->max_datagram;
  if (size < REPLY_SIZE + 1)
    size = REPLY_SIZE + 1;
  return size > BUFFER_SIZE ? BUFFER_SIZE : size;
}

// Frees only the pending head node, so later entries must already be dropped. The channel stays
// open; close_state closes it too.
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
  std::free(s);
}

// 0, or 1 when the state, 2 when the queues can't be allocated.
int make_state(LINK_DRIVER* driver, STATE** made)
{
  // Missing settings, or any field that isn't positive, fall back to DEFAULTS field by field.
  // *made is set only on success.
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
  // Numbering from 1 keeps a data datagram's first word away from the zero that marks an ack.
  s->next_deliver = 1;
  s->oldest = 1;
  s->next = 1;
  *made = s;
  return 0;
}

// Until a peer is fixed, every sender passes. After that, only senders that the driver's
// same_address matches pass, and a driver without same_address lets nobody through.
bool from_peer(STATE* s, const char* sender)
{
  if (!s->has_peer)
    return true;
  LINK_DRIVER* d = s->channel->driver;
  return d->same_address && d->same_address(s->channel, sender) != 0;
}

// Unsigned subtraction turns seqs below oldest into huge values. For example, with oldest 5 and
// next 8, ack 7 gives 2, which is below 3 and is taken, while ack 4 gives 0xFFFFFFFF and is
// dropped.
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
  // Slides oldest over the run of acked entries and frees each one, so an ack for a later seq
  // waits until the earlier ones are acked.
  for (int i = 0; i < s->out_size; i++) {
    OUT_ENTRY& o = s->out[s->oldest % uint32_t(s->out_size)];
    if (!o.datagram || !o.acked || o.seq != s->oldest)
      break;
    std::free(o.datagram);
    o = OUT_ENTRY();
    s->oldest++;
  }
}

// With next_deliver 10 and in_size 16: seq 26 (ahead 16) is dropped unacked, seq 12 is stored at
// slot 12, and seq 9 (ahead -1 as signed) was already delivered, so it is only acked again in case
// the first ack was lost.
void handle_data(STATE* s, const uint8_t* data, int n)
{
  uint32_t seq = get_le32(data);
  uint32_t ahead = seq - s->next_deliver;
  if (ahead >= uint32_t(s->in_size) && int32_t(ahead) >= 0)
    return;  // beyond the window: the sender will come back to it
  // A duplicate of a stored seq keeps the first copy. A lingering conn stores nothing but still
  // acks, so its peer stops resending.
  if (int32_t(ahead) >= 0 && !s->lingering) {
    IN_ENTRY& e = s->in[seq % uint32_t(s->in_size)];
    if (!e.payload) {
      uint8_t* copy = static_cast<uint8_t*>(std::malloc(size_t(n - 4)));
      if (!copy)
        return;  // unacknowledged, so it comes again
      std::memcpy(copy, data + 4, size_t(n - 4));
      e.payload = copy;
      e.size = n - 4;
    }
  }
  uint8_t ack[8] = {0, 0, 0, 0, data[0], data[1], data[2], data[3]};
  link_send(s->channel, ack, 8);
}

void poll_state(STATE* s)
{
  uint32_t now = link_time();
  for (int i = 0; i < s->out_size; i++) {
    OUT_ENTRY& e = s->out[i];
    if (!e.datagram || e.acked)
      continue;
    // The first transmission goes out at once, and later ones go out after more than interval ms.
    // The uint32 subtraction stays correct across clock wrap.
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
    if (!from_peer(s, sender))
      continue;
    // Any datagram from the peer counts as heard, including the short ready notice, which goes no
    // further.
    s->heard = true;
    if (n < 4)
      continue;
    // A zero first word marks an ack, which must be exactly 8 bytes. Anything else longer than 4
    // bytes is data.
    if (get_le32(buffer) == 0) {
      if (n == 8)
        handle_ack(s, get_le32(buffer + 4));
    } else if (n > 4) {
      handle_data(s, buffer, n);
    }
  }
}

void close_state(STATE* s)
{
  if (s->channel)
    link_close_channel(s->channel);
  free_state(s);
}

// Unlinks and frees a pending entry; its state and channel go with it unless
// a conn was handed out for it.
void drop_pending(PENDING* prev)
{
  PENDING* p = prev->next;
  prev->next = p->next;
  // A verified entry's state belongs to the conn that accept handed out, so only its back-pointer
  // is cleared.
  if (!p->verified && p->state)
    close_state(p->state);
  else if (p->state)
    p->state->listener = nullptr;
  std::free(p->requester);
  std::free(p);
}

int count_unverified(STATE* ls)
{
  int n = 0;
  for (PENDING* p = ls->pending->next; p; p = p->next)
    n += p->verified ? 0 : 1;
  return n;
}

// Retargets the listener's own channel to each requester in turn. The memset plus the length limit
// leave a trailing NUL after the address, which check_connect requires.
void send_reply(STATE* ls, const char* requester, PENDING* p)
{
  if (link_set_target(ls->channel, requester) != 0)
    return;
  uint8_t reply[REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  const char* local = link_get_local_address(p->channel);
  std::strncpy(reinterpret_cast<char*>(reply) + 8, local ? local : "", REPLY_SIZE - 8 - 1);
  link_send(ls->channel, reply, REPLY_SIZE);
}

// A repeat is only answered again. A new requester gets a state on the listener's driver, locked
// to the sender and appended at the tail, so accept checks requesters in arrival order.
void handle_request(STATE* ls, int driver_id, const char* sender, uint32_t stamp)
{
  PENDING* last = ls->pending;
  for (PENDING* p = ls->pending->next; p; p = p->next) {
    if (p->stamp == stamp && std::strcmp(p->requester, sender) == 0) {
      send_reply(ls, sender, p);  // a repeat: the reply may have been lost
      return;
    }
    last = p;
  }
  // Unverified requesters cost a channel each; a spoofed flood must not take
  // every one the listener can give.
  if (count_unverified(ls) >= MAX_UNVERIFIED)
    return;
  LINK_DRIVER* d = link_driver_by_id(driver_id);
  STATE* s = nullptr;
  if (!d || make_state(d, &s) != 0)
    return;
  PENDING* p = static_cast<PENDING*>(std::calloc(1, sizeof(PENDING)));
  char* copy = strdup(sender);
  LINK_CHANNEL* ch = (p && copy) ? link_open_channel(driver_id, nullptr) : nullptr;
  if (!ch || link_set_target(ch, sender) != 0) {
    if (ch)
      link_close_channel(ch);
    std::free(p);
    std::free(copy);
    free_state(s);
    return;
  }
  s->channel = ch;
  s->listener = ls;
  s->has_peer = true;
  p->channel = ch;
  p->requester = copy;
  p->stamp = stamp;
  p->state = s;
  p->created = link_time();
  last->next = p;
  send_reply(ls, sender, p);
}

int out_count(const STATE* s) { return int(s->next - s->oldest); }

// Slots.

int reliable_open_conn(LINK_CONN* conn, const char* binding)
{
  // Returns make_state's 1 or 2, 3 when the channel won't open, and otherwise 0 with the state in
  // conn->data.
  conn->peer[0] = 0;
  STATE* s = nullptr;
  int r = make_state(conn->driver, &s);
  if (r != 0)
    return r;
  s->channel = link_open_channel(conn->driver_id, binding);
  if (!s->channel) {
    free_state(s);
    return 3;
  }
  conn->data = s;
  return 0;
}

// A listener drops all its pending entries. An accepted conn removes its own entry, nulling the
// entry's state first so that drop_pending leaves the state to be closed here.
int reliable_close_conn(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  conn->data = nullptr;
  if (s->pending) {
    while (s->pending->next)
      drop_pending(s->pending);
  }
  if (s->listener && s->listener->pending) {
    PENDING* prev = s->listener->pending;
    while (prev->next) {
      if (prev->next->channel == s->channel) {
        prev->next->state = nullptr;
        drop_pending(prev);
      } else {
        prev = prev->next;
      }
    }
  }
  s->listener = nullptr;
  // A last message (a quit, a disconnect) should survive one lost datagram,
  // so a conn with messages in flight stays a while to resend them.
  if (out_count(s) > 0 && s->channel && !s->pending) {
    s->lingering = true;
    s->linger_start = link_time();
    s->next_lingering = lingering;
    lingering = s;
    return 0;
  }
  close_state(s);
  return 0;
}

int reliable_listen(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 1;
  // Calling again keeps the existing list.
  if (!s->pending) {
    s->pending = static_cast<PENDING*>(std::calloc(1, sizeof(PENDING)));
    if (!s->pending)
      return 1;
    s->pending->stamp = 0xFFFFFFFFu;
  }
  return 0;
}

// Expires stale unverified entries, reads requests, then polls unverified channels. The first
// channel that has heard its requester is handed out in record, so at most one conn is handed out
// per call.
int reliable_accept(LINK_CONN* listener, LINK_CONN* record)
{
  STATE* ls = state_of(listener);
  if (!ls || !ls->pending)
    return 0;
  uint32_t now = link_time();
  PENDING* prev = ls->pending;
  while (prev->next) {
    PENDING* p = prev->next;
    if (!p->verified && uint32_t(now - p->created) > UNVERIFIED_LIFETIME)
      drop_pending(prev);
    else
      prev = p;
  }

  int max = read_size(ls);
  char sender[LINK_ADDRESS_SIZE];
  for (int i = 0; i < READS_PER_POLL && link_query(ls->channel); i++) {
    sender[0] = 0;
    int n = link_receive(ls->channel, buffer, max, sender);
    if (n <= 0)
      break;
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    if (n != REQUEST_SIZE || std::memcmp(buffer, CONNECT_TAG, sizeof CONNECT_TAG) != 0)
      continue;
    // The stamp is big-endian, unlike the sequence numbers.
    uint32_t stamp = uint32_t(buffer[8]) << 24 | uint32_t(buffer[9]) << 16 | uint32_t(buffer[10]) << 8 | buffer[11];
    handle_request(ls, listener->driver_id, sender, stamp);
  }

  for (PENDING* p = ls->pending->next; p; p = p->next) {
    if (p->verified)
      continue;
    poll_state(p->state);
    if (!p->state->heard)
      continue;
    p->verified = true;
    // Verified entries stay listed so that repeats of their request still get a reply and closing
    // the listener can clear their back-pointers.
    std::strncpy(record->peer, p->requester, LINK_ADDRESS_SIZE - 1);
    record->peer[LINK_ADDRESS_SIZE - 1] = 0;
    record->data = p->state;
    return 1;
  }
  return 0;
}

int reliable_connect(LINK_CONN* conn, const char* target)
{
  STATE* s = state_of(conn);
  if (!s)
    return 1;
  // The stamp is in wall-clock seconds. Returns 1 for no state or a refused target, and 2 when the
  // first send fails.
  uint32_t stamp = uint32_t(std::time(nullptr));
  std::memcpy(s->request, CONNECT_TAG, sizeof CONNECT_TAG);
  s->request[8] = uint8_t(stamp >> 24);
  s->request[9] = uint8_t(stamp >> 16);
  s->request[10] = uint8_t(stamp >> 8);
  s->request[11] = uint8_t(stamp);
  if (link_set_target(s->channel, target) != 0)
    return 1;
  if (link_send(s->channel, s->request, REQUEST_SIZE) != 0)
    return 2;
  s->last_request = link_time();
  return 0;
}

// Returns 1 once a reply has moved the channel onto the new peer. Otherwise it resends the request
// each interval and returns 0, with no timeout of its own.
int reliable_check_connect(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  int max = read_size(s);
  char sender[LINK_ADDRESS_SIZE];
  for (int i = 0; i < READS_PER_POLL; i++) {
    sender[0] = 0;
    int n = link_receive(s->channel, buffer, max, sender);
    if (n <= 0)
      break;
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    // A reply must be exactly REPLY_SIZE, start with 8 zero bytes, come from the listener that was
    // asked, and hold a NUL-terminated address.
    if (n != REPLY_SIZE)
      continue;
    static const uint8_t zero[8] = {0};
    if (std::memcmp(buffer, zero, 8) != 0)
      continue;
    LINK_DRIVER* d = s->channel->driver;
    if (!d->same_address || !d->same_address(s->channel, sender))
      continue;
    const char* text = reinterpret_cast<const char*>(buffer) + 8;
    if (!std::memchr(text, 0, REPLY_SIZE - 8))
      continue;
    char target[LINK_ADDRESS_SIZE];
    if (link_address_from_target(s->channel, text, target, sizeof target) != 0)
      continue;
    char previous[LINK_ADDRESS_SIZE];
    std::memcpy(previous, s->channel->target, sizeof previous);
    if (link_set_target(s->channel, target) != 0) {
      // Refused: the channel goes on talking to the listener.
      link_set_target(s->channel, previous);
      continue;
    }
    std::memcpy(conn->peer, s->channel->target, LINK_ADDRESS_SIZE);
    s->has_peer = true;
    s->heard = false;
    s->repeat_ready = true;
    for (int k = 0; k < 3; k++)
      link_send(s->channel, READY_NOTICE, sizeof READY_NOTICE);
    s->last_ready = link_time();
    return 1;
  }
  uint32_t now = link_time();
  if (uint32_t(now - s->last_request) > s->interval) {
    link_send(s->channel, s->request, REQUEST_SIZE);
    s->last_request = now;
  }
  return 0;
}

// Returns -1 for no state, a size outside 1 to max_datagram - 4, a full window, or failed
// allocation. At most out_size - 1 messages are in flight, so with out_size 16 the 16th unacked
// send fails.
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
    put_le32(datagram, s->next);
    std::memcpy(datagram + 4, data, size_t(size));
    OUT_ENTRY& e = s->out[s->next % uint32_t(s->out_size)];
    std::free(e.datagram);
    e = OUT_ENTRY();
    e.seq = s->next;
    e.size = size;
    e.datagram = datagram;
    s->next++;
    // Sends at once, because a new entry is marked unsent.
    poll_state(s);
    return 0;
  }
  poll_state(s);
  return -1;
}

// Only the next_deliver slot is read, so later messages wait behind a gap. An oversized message is
// copied in part, left queued and reported as -1, so the caller can retry with a bigger buffer or
// skip it.
int reliable_receive(LINK_CONN* conn, void* out, int max)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  poll_state(s);
  IN_ENTRY& e = s->in[s->next_deliver % uint32_t(s->in_size)];
  if (!e.payload)
    return 0;
  if (e.size <= max) {
    std::memcpy(out, e.payload, size_t(e.size));
    int size = e.size;
    std::free(e.payload);
    e = IN_ENTRY();
    s->next_deliver++;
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
  const IN_ENTRY& e = s->in[s->next_deliver % uint32_t(s->in_size)];
  return e.payload ? e.size : 0;
}

int reliable_skip(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  if (!s)
    return 0;
  poll_state(s);
  IN_ENTRY& e = s->in[s->next_deliver % uint32_t(s->in_size)];
  if (!e.payload)
    return 0;
  std::free(e.payload);
  e = IN_ENTRY();
  s->next_deliver++;
  return 1;
}

// in counts every stored payload, including out-of-order ones, and out counts unacked messages.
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

// Queue sizes are powers of two. A bound keeps a settings file from sizing
// the queues into memory exhaustion; past it the default stays.
int32_t round_queue_size(const char* value, int32_t current)
{
  // Rounds up to a power of two: 20 gives 32, 4096 stays 4096, 5000 keeps current, and zero,
  // negative or unparsable values give 1.
  long v = std::strtol(value, nullptr, 10);
  int32_t size = 1;
  while (size < v) {
    if (size >= 4096)
      return current;
    size *= 2;
  }
  return size;
}

// Unknown keys are ignored. A resend rate that isn't positive restores the default, and larger
// values are capped to the int32 range.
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
}  // namespace

// Allocated once per driver starting from DEFAULTS, and freed by link_forget_driver_settings.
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

// A positional initialiser, so the order must follow LINK_DRIVER's fields. link_register_driver
// copies these connection slots into drivers that lack their own.
LINK_DRIVER link_reliable_driver = {
    "Wrapper driver", "", LINK_CLASS_NONE,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    reliable_open_conn, reliable_close_conn, reliable_listen, reliable_accept, reliable_connect,
    reliable_check_connect, reliable_send, reliable_receive, reliable_query, reliable_skip,
    reliable_counts, nullptr, link_reliable_load_settings,
    nullptr, 0, nullptr,
};

// Each lingering state is polled so it resends and takes acks, and it closes once everything is
// acked or LINGER_TIME has passed. link points at the previous next field so entries unlink in
// place.
void link_reliable_service_lingering()
{
  uint32_t now = link_time();
  STATE** link = &lingering;
  while (*link) {
    STATE* s = *link;
    poll_state(s);
    if (out_count(s) == 0 || uint32_t(now - s->linger_start) > LINGER_TIME) {
      *link = s->next_lingering;
      close_state(s);
    } else {
      link = &s->next_lingering;
    }
  }
}

// Closes every lingering state at once, acked or not.
void link_reliable_drop_lingering()
{
  while (lingering) {
    STATE* s = lingering;
    lingering = s->next_lingering;
    close_state(s);
  }
}

LINK_CHANNEL* link_reliable_channel(LINK_CONN* conn)
{
  STATE* s = state_of(conn);
  return s ? s->channel : nullptr;
}

int link_reliable_pending_count(LINK_CONN* listener)
{
  STATE* s = state_of(listener);
  return s && s->pending ? count_unverified(s) : 0;
}

int link_reliable_lingering_count()
{
  int n = 0;
  for (STATE* s = lingering; s; s = s->next_lingering)
    n++;
  return n;
}
