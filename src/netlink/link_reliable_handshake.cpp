#include <cstdlib>
#include <cstring>
#include <ctime>

#include "netlink/link_internal.h"
#include "netlink/link_reliable.h"
#include "netlink/link_reliable_internal.h"
#include "platform/byte_io.h"

namespace reliable {
namespace {
const uint8_t CONNECT_TAG[8] = {'c', 'o', 'n', 'n', 'e', 'c', 't', 0};

// Unlinks and frees a pending entry; its state and channel go with it unless
// a conn was handed out for it. What counts against its host is the
// caller's to settle.
void drop_pending(PENDING* prev)
{
  PENDING* p = prev->next;
  prev->next = p->next;
  if (!p->verified && p->state)
    close_state(p->state);
  else if (p->state)
    p->state->listener = nullptr;
  std::free(p->requester);
  std::free(p);
}

// Entries waiting for their requester to answer.
int count_unverified(STATE* ls)
{
  int n = 0;
  for (PENDING* p = ls->pending->next; p; p = p->next)
    n += p->verified ? 0 : 1;
  return n;
}

bool host_at_limit(STATE* ls, const char* sender)
{
  return host_count(ls->hosts, sender) >= MAX_UNVERIFIED_PER_HOST;
}

void send_reply(STATE* ls, const char* requester, PENDING* p)
{
  if (p->replies >= MAX_REPLIES)
    return;  // read and ignored: the entry expires and a real requester asks afresh
  p->replies++;
  if (link_set_target(ls->channel, requester) != 0)
    return;
  uint8_t reply[REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  const char* local = link_get_local_address(p->channel);
  std::strncpy(reinterpret_cast<char*>(reply) + 8, local ? local : "", REPLY_SIZE - 8 - 1);
  link_send(ls->channel, reply, REPLY_SIZE);
}

// A request from an address and port whose entry still waits is answered
// from it, whatever its stamp: its reply may have been lost, and requests
// forged from a requester's address with other stamps would otherwise open
// entries that its ready notices verify, each a slot held until the game
// gives up on it. An entry handed out answers only its own stamp: another is
// a new connection from that address and port (a client run again behind a
// NAT that keeps its port) while the old one may still be open. False when
// the request needs an entry of its own.
bool answer_repeat(STATE* ls, const char* sender, uint32_t stamp)
{
  PENDING* waiting = nullptr;
  for (PENDING* p = ls->pending->next; p; p = p->next) {
    if (std::strcmp(p->requester, sender) != 0)
      continue;
    if (p->verified && p->stamp == stamp) {
      send_reply(ls, sender, p);
      return true;
    }
    if (!p->verified && !waiting)
      waiting = p;
  }
  if (waiting)
    send_reply(ls, sender, waiting);
  return waiting != nullptr;
}

// Makes room for a new request in a full table: the oldest waiting entry
// gives way. A tick makes no more entries than the table holds, so it is one
// of an earlier tick: its requester has had a tick to answer, and an honest
// one answers within a round trip or asks again. It goes on counting against
// its host for its lifetime, so that giving way can't draw more replies at
// one host than its waiting entries could; when no more can be counted,
// nothing gives way.
bool give_way_oldest(STATE* ls)
{
  PENDING* prev = ls->pending;
  while (prev->next && prev->next->verified)
    prev = prev->next;
  PENDING* oldest = prev->next;
  if (!oldest || !host_count_keep(ls->hosts, oldest->requester, oldest->created))
    return false;
  drop_pending(prev);
  return true;
}

void add_request(STATE* ls, int driver_id, const char* sender, uint32_t stamp)
{
  if (answer_repeat(ls, sender, stamp))
    return;
  // Unverified requesters cost a channel each; a spoofed flood must not take
  // every one the listener can give. A host at its limit gets no new entry:
  // giving way to its own would let forged requests draw replies at it
  // without end.
  if (host_at_limit(ls, sender) || !host_count_add(ls->hosts, sender))
    return;
  LINK_DRIVER* d = link_driver_by_id(driver_id);
  STATE* s = nullptr;
  if ((count_unverified(ls) >= MAX_UNVERIFIED && !give_way_oldest(ls)) || !d || make_state(d, &s) != 0) {
    host_count_remove(ls->hosts, sender);
    return;
  }
  PENDING* p = static_cast<PENDING*>(std::calloc(1, sizeof(PENDING)));
  char* copy = strdup(sender);
  LINK_CHANNEL* ch = (p && copy) ? link_open_channel(driver_id, nullptr) : nullptr;
  if (!ch || link_set_target(ch, sender) != 0) {
    if (ch)
      link_close_channel(ch);
    std::free(p);
    std::free(copy);
    free_state(s);
    host_count_remove(ls->hosts, sender);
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
  // The list keeps the order entries were made in, oldest first.
  PENDING* last = ls->pending;
  while (last->next)
    last = last->next;
  last->next = p;
  send_reply(ls, sender, p);
}

// Picks the sample below. It only has to spread the places over a tick's
// requests; a forger gains nothing by knowing it, since it can't move an
// honest request within the tick.
uint32_t next_random()
{
  static uint32_t x = 0;
  if (x == 0)
    x = link_time() * 2654435761u | 1;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

struct REQUEST {
  char sender[LINK_ADDRESS_SIZE];
  uint32_t stamp;
};

// Reads the requests waiting, within the read budget. A tick's new requests
// take entries only once all are read, so none can push out another whose
// reply has just gone; when there are more than the table holds, those
// that get entries are an even sample, so no moment in the tick loses every
// time, and the rest ask again.
void read_requests(STATE* ls, int driver_id)
{
  static REQUEST chosen[MAX_UNVERIFIED];  // one thread runs the layer
  int kept = 0;
  uint32_t seen = 0;
  const int max = read_size(ls);
  char sender[LINK_ADDRESS_SIZE];
  const uint32_t start = link_time();
  for (int i = 0; i < MAX_REQUEST_READS && link_query(ls->channel); i++) {
    if (uint32_t(link_time() - start) >= REQUEST_READ_BUDGET)
      break;
    sender[0] = 0;
    const int n = link_receive(ls->channel, buffer, max, sender);
    if (n <= 0)
      break;
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    if (n != REQUEST_SIZE || std::memcmp(buffer, CONNECT_TAG, sizeof CONNECT_TAG) != 0)
      continue;
    BYTE_READER in(buffer, REQUEST_SIZE);
    in.skip(sizeof CONNECT_TAG);
    const uint32_t stamp = in.u32_be();
    // A host at its limit gets no place, so it takes no share of the sample.
    if (answer_repeat(ls, sender, stamp) || host_at_limit(ls, sender))
      continue;
    seen++;
    uint32_t slot = uint32_t(kept);
    if (kept == MAX_UNVERIFIED && (slot = next_random() % seen) >= uint32_t(MAX_UNVERIFIED))
      continue;
    std::memcpy(chosen[slot].sender, sender, sizeof sender);
    chosen[slot].stamp = stamp;
    if (kept < MAX_UNVERIFIED)
      kept++;
  }
  for (int i = 0; i < kept; i++)
    add_request(ls, driver_id, chosen[i].sender, chosen[i].stamp);
}

// Takes the connect reply in the buffer: from then on the channel talks to
// the channel it names, on the listener's host, and the ready notice goes
// there. False, with the channel's target as it was, when the reply is
// malformed or names no usable address.
bool take_reply(STATE* s)
{
  static const uint8_t zero[8] = {0};
  const char* text = reinterpret_cast<const char*>(buffer) + 8;
  char target[LINK_ADDRESS_SIZE];
  if (std::memcmp(buffer, zero, 8) != 0 || !std::memchr(text, 0, REPLY_SIZE - 8) ||
      link_join_host_port(s->listener_address, text, target, sizeof target) != 0)
    return false;
  char previous[LINK_ADDRESS_SIZE];
  std::memcpy(previous, s->channel->target, sizeof previous);
  if (link_set_target(s->channel, target) != 0) {
    link_set_target(s->channel, previous);
    return false;
  }
  if (s->peer)
    std::memcpy(s->peer, s->channel->target, LINK_ADDRESS_SIZE);
  s->has_peer = true;
  s->heard = false;
  s->repeat_ready = true;
  for (int k = 0; k < 3; k++)
    link_send(s->channel, READY_NOTICE, sizeof READY_NOTICE);
  s->replied = s->last_ready = link_time();
  return true;
}

int reliable_open_conn(LINK_CONN* conn, const char* binding)
{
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
  s->peer = nullptr;
  // A last message (a quit, a disconnect) should survive one lost datagram,
  // so a conn with messages in flight stays a while to resend them.
  if (out_count(s) > 0 && s->channel && !s->pending) {
    linger(s);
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
  if (!s->pending) {
    s->pending = static_cast<PENDING*>(std::calloc(1, sizeof(PENDING)));
    s->hosts = host_counts_create();
    if (!s->pending || !s->hosts) {
      std::free(s->pending);
      host_counts_destroy(s->hosts);
      s->pending = nullptr;
      s->hosts = nullptr;
      return 1;
    }
    s->pending->stamp = 0xFFFFFFFFu;
  }
  return 0;
}

int reliable_accept(LINK_CONN* listener, LINK_CONN* record)
{
  STATE* ls = state_of(listener);
  if (!ls || !ls->pending)
    return 0;
  uint32_t now = link_time();
  PENDING* prev = ls->pending;
  while (prev->next) {
    PENDING* p = prev->next;
    if (!p->verified && uint32_t(now - p->created) > UNVERIFIED_LIFETIME) {
      host_count_remove(ls->hosts, p->requester);
      drop_pending(prev);
    } else {
      prev = p;
    }
  }
  host_counts_expire(ls->hosts, now, UNVERIFIED_LIFETIME);

  // Requesters that answered since the last call go out before the requests
  // read now can take their entries.
  for (PENDING* p = ls->pending->next; p; p = p->next) {
    if (p->verified)
      continue;
    poll_state(p->state);
    if (!p->state->heard)
      continue;
    p->verified = true;
    host_count_remove(ls->hosts, p->requester);
    std::strncpy(record->peer, p->requester, LINK_ADDRESS_SIZE - 1);
    record->peer[LINK_ADDRESS_SIZE - 1] = 0;
    record->data = p->state;
    return 1;
  }
  read_requests(ls, listener->driver_id);
  return 0;
}

int reliable_connect(LINK_CONN* conn, const char* target)
{
  STATE* s = state_of(conn);
  if (!s)
    return 1;
  BYTE_WRITER out(s->request, REQUEST_SIZE);
  out.bytes(CONNECT_TAG, sizeof CONNECT_TAG);
  out.u32_be(uint32_t(std::time(nullptr)));
  if (link_set_target(s->channel, target) != 0)
    return 1;
  // As the driver wrote it back, resolved: asking again looks up nothing.
  std::memcpy(s->listener_address, s->channel->target, LINK_ADDRESS_SIZE);
  if (link_send(s->channel, s->request, REQUEST_SIZE) != 0)
    return 2;
  s->last_request = link_time();
  s->peer = conn->peer;
  return 0;
}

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
    if (n != REPLY_SIZE)
      continue;
    LINK_DRIVER* d = s->channel->driver;
    if (!d->same_address || !d->same_address(s->channel, sender) || !take_reply(s))
      continue;
    std::memcpy(s->listener_sender, sender, LINK_ADDRESS_SIZE);
    return 1;
  }
  uint32_t now = link_time();
  if (uint32_t(now - s->last_request) > s->interval) {
    link_send(s->channel, s->request, REQUEST_SIZE);
    s->last_request = now;
  }
  return 0;
}

}  // namespace

void repeat_request(STATE* s, uint32_t now)
{
  // Ready notices unanswered for two intervals. The request is the same, so
  // a listener that still holds the entry answers with its channel again
  // and makes no second one.
  if (uint32_t(now - s->replied) <= 2 * s->interval || uint32_t(now - s->last_request) <= s->interval)
    return;
  char peer[LINK_ADDRESS_SIZE];
  std::memcpy(peer, s->channel->target, sizeof peer);
  if (link_set_target(s->channel, s->listener_address) == 0 && link_send(s->channel, s->request, REQUEST_SIZE) == 0)
    s->asked_again = true;
  link_set_target(s->channel, peer);
  s->last_request = now;
}

bool take_listener_reply(STATE* s, int n, const char* sender)
{
  if (!s->asked_again || n != REPLY_SIZE || !s->listener_sender[0] || std::strcmp(sender, s->listener_sender) != 0 ||
      !take_reply(s))
    return false;
  s->asked_again = false;
  return true;
}

}  // namespace reliable

using namespace reliable;

LINK_DRIVER link_reliable_driver = {
    "Wrapper driver", "", LINK_CLASS_NONE,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    reliable_open_conn, reliable_close_conn, reliable_listen, reliable_accept, reliable_connect,
    reliable_check_connect, reliable_send, reliable_receive, reliable_query, reliable_skip,
    reliable_counts, nullptr, link_reliable_load_settings,
    nullptr, 0, nullptr,
};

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
