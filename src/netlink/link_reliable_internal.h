#pragma once
#include <cstdint>

#include "netlink/link.h"
#include "netlink/link_host_counts.h"

// What the handshake and the transfer of reliable connections share: the
// state behind each connection, its queues, and the upkeep of the ones that
// linger after closing. Inside the layer only.
namespace reliable {

const LINK_CONN_SETTINGS DEFAULTS = {16, 16, 500};
// Sent by the connecting side once it has its peer's channel; the listener
// hands out the connection when it hears it.
const uint8_t READY_NOTICE[2] = {0x17, 0x20};
enum {
  REQUEST_SIZE = 12,
  REPLY_SIZE = 136,
  READS_PER_POLL = 10,
  // A listener reads its whole queue of requests each accept, so a flood
  // can't bury an honest request under a backlog: as long as this budget
  // lasts (ms), and never more than this many datagrams.
  REQUEST_READ_BUDGET = 4,
  MAX_REQUEST_READS = 1024,
  MAX_UNVERIFIED = 32,
  // A spoofed request draws a reply at someone else; these bound what one
  // listener sends a victim: replies per entry (the first and three repeats,
  // enough for a requester on a lossy line) and unverified entries per host
  // in an entry's lifetime.
  MAX_REPLIES = 4,
  MAX_UNVERIFIED_PER_HOST = 4,
  UNVERIFIED_LIFETIME = 5000,  // ms
  LINGER_TIME = 2000,          // ms
  BUFFER_SIZE = 65536,
};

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

struct PENDING {
  PENDING* next;
  LINK_CHANNEL* channel;
  char* requester;
  uint32_t stamp;
  STATE* state;
  bool verified;  // heard from the requester's own address on the new channel
  int32_t replies;
  uint32_t created;
};

struct STATE {
  LINK_CHANNEL* channel;
  uint8_t request[REQUEST_SIZE];
  uint32_t last_request;
  PENDING* pending;  // head node, listeners only
  HOST_COUNTS* hosts;  // listeners only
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
  // And it asks the listener again while its peer stays silent after a
  // reply: the listener's entry may have given way before a ready notice
  // reached it. The listener's address as the conn was given it (resolved)
  // and as the first reply's sender.
  uint32_t replied;
  // Set by asking again and cleared by the reply taken: each request the
  // side sends buys one reply, so replies drawn at it by requests it never
  // sent (forged from its address, other stamps) can't move it on.
  bool asked_again;
  char listener_address[LINK_ADDRESS_SIZE];
  char listener_sender[LINK_ADDRESS_SIZE];
  char* peer;  // the conn's peer text, while the conn is open
  bool lingering;
  uint32_t linger_start;
  STATE* next_lingering;
};

// Where every poll receives into: one thread runs the layer.
extern uint8_t buffer[BUFFER_SIZE];

STATE* state_of(LINK_CONN* conn);
// The most a poll reads of one datagram: room for a handshake reply and
// anything the driver may carry, within the buffer.
int read_size(const STATE* s);
// 0, or 1 when the state, 2 when the queues can't be allocated.
int make_state(LINK_DRIVER* driver, STATE** made);
void free_state(STATE* s);
// Closes the state's channel as well.
void close_state(STATE* s);
// Resends what is due and reads what has come, a bounded number of datagrams.
void poll_state(STATE* s);
// Messages sent and not yet acknowledged.
int out_count(const STATE* s);
// Keeps a closed connection's state resending its last messages a while.
void linger(STATE* s);
// While the connecting side's peer is silent: the request goes to the
// listener again when due, and a datagram of n bytes from the listener that
// is a reply is taken (true), one for each time it asked again.
void repeat_request(STATE* s, uint32_t now);
bool take_listener_reply(STATE* s, int n, const char* sender);

// The transfer slots of the driver record.
int reliable_send(LINK_CONN* conn, const void* data, int size);
int reliable_receive(LINK_CONN* conn, void* out, int max);
int reliable_query(LINK_CONN* conn);
int reliable_skip(LINK_CONN* conn);
int reliable_counts(LINK_CONN* conn, int* in_count, int* out_count_result);

}  // namespace reliable
