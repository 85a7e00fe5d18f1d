/*
 * Builds the game server list for the menu's browser. A search may first read the master server's
 * list over a reliable connection. It then opens a datagram channel, can broadcast a game-info
 * request on the LAN, and sends one request to each row, merging replies by host and game port. At
 * the end it drops rows that never got a reply. The caller's clock drives every timeout and its
 * pump runs in each wait. Rows are allocated on the heap and belong to the list until
 * browser_clear, and an empty result gets a single placeholder row.
 */
#include "menu/browser.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/master_messages.h"
#include "game/protocol.h"
#include "menu/menu_servers.h"
#include "netlink/link.h"

namespace {

// Both phases read at most this many messages or datagrams per pass, so a
// flood can't keep a pass from reaching its clock checks.
constexpr int READS_PER_PASS = 32;

// State shared by both phases; full_logged makes the list-full message appear once per search.
struct SEARCH {
  const BROWSER_CLOCK& clock;
  const BROWSER_PUMP& pump;
  LIST<SERVER_ENTRY>& list;
  bool full_logged;
};

// Whether the browser may send to a server said to be at this address and
// game port: never to "this network", broadcast, multicast or the reserved
// block, and only where port + 1 is a port.
bool usable_server(const uint8_t address[4], uint32_t port)
{
  return address[0] != 0 && address[0] < 224 && port >= 1 && port <= 65534;
}

bool has_room(SEARCH& s)
{
  if (s.list.get_count() < BROWSER_MAX_ROWS)
    return true;
  if (!s.full_logged)
    system_log("...server list full at %d games, the rest left out", int(BROWSER_MAX_ROWS));
  s.full_logged = true;
  return false;
}

SERVER_ENTRY* append_row(LIST<SERVER_ENTRY>& list, const char* out_of_memory)
{
  SERVER_ENTRY* row = new (std::nothrow) SERVER_ENTRY{};
  // Failure is fatal, so this never returns null. The row starts zeroed, so info.max_players stays
  // 0 until a reply fills it, which remove_silent relies on.
  if (!row || !list.append(row))
    fatal_error("%s", out_of_memory);
  return row;
}

void format_address(char* out, size_t size, const uint8_t a[4], int port)
{
  std::snprintf(out, size, "%d.%d.%d.%d:%d", a[0], a[1], a[2], a[3], port);
}

void add_listed(SEARCH& s, const MASTER_LIST_ENTRY& e)
{
  const uint8_t* a = e.address;
  if (!usable_server(a, e.port)) {
    // One limiter per call site, kept for the whole program.
    static LOG_LIMITER limit;
    limit.log(LOG_LEVEL_WARNING, "...game refused, no server address: %d.%d.%d.%d:%d", a[0], a[1], a[2], a[3],
              int(e.port));
    return;
  }
  if (!has_room(s))
    return;
  SERVER_ENTRY* row = append_row(s.list, "menu_getserverlist: out of memory");
  // Master rows carry no info yet, and each entry is appended without checking for an earlier one.
  std::memcpy(row->address, a, sizeof row->address);
  row->port = e.port;
  format_address(row->text, sizeof row->text, a, e.port);
  system_log("...game received: %d.%d.%d.%d:%d", a[0], a[1], a[2], a[3], int(e.port));
}

// Reads the master's list into rows. False when the connection failed
// outright. *opened is the conn, left open for the caller to close.
bool ask_master(SEARCH& s, const char* master_address, LINK_CONN** opened)
{
  system_log("----------");
  system_log("contacting master server...");
  const uint32_t start = s.clock();
  // The conn is handed back before any check, so the caller closes it on every path. A failed open
  // returns true, and the search goes on without the master.
  LINK_CONN* conn = *opened = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
  if (!conn)
    return true;
  if (link_connect(conn, master_address) != 0) {
    system_log("...unable to connect");
    return true;
  }
  const uint32_t connecting = s.clock();
  for (;;) {
    const int state = link_check_connect(conn);
    // Only a negative state returns false, which makes browser_search skip the channel phase.
    if (state < 0)
      return false;
    if (state > 0)
      break;
    // Unsigned subtraction keeps the elapsed time right even if the clock wraps.
    if (s.clock() - connecting >= BROWSER_CONNECT_LIMIT_MS) {
      system_log("...connection timeout");
      return true;
    }
    s.pump();
  }

  system_log("...connected...sending request...");
  uint8_t request[MASTER_LIST_REQUEST_MSG::SIZE];
  BYTE_WRITER w(request, sizeof request);
  encode(w, MASTER_LIST_REQUEST_MSG{});
  link_send_reliable(conn, request, int(w.size()));
  uint32_t heard = s.clock();
  uint8_t buffer[MASTER_LIST_MSG::MAX_SIZE];
  MASTER_LIST_MSG part;
  for (;;) {
    for (int i = 0; i < READS_PER_PASS; i++) {
      const int waiting = link_query_reliable(conn);
      // A pass ends after READS_PER_PASS messages, when nothing is waiting, or when a receive
      // gives 0.
      if (waiting == 0)
        break;
      const int n = link_receive_reliable(conn, buffer, sizeof buffer);
      if (n < 0) {
        // Left queued, it would hold back every message behind it.
        link_skip_reliable(conn);
        static LOG_LIMITER limit;
        limit.log(LOG_LEVEL_WARNING, "...master message of %d bytes skipped", waiting);
        continue;
      }
      if (n == 0)
        break;
      // Any received message, decodable or not, restarts the silence limit; start bounds the whole
      // exchange.
      heard = s.clock();
      if (!decode(buffer, size_t(n), part))
        continue;
      for (int k = 0; k < part.count; k++)
        add_listed(s, part.entries[k]);
      // The last part's entries are added before the search returns.
      if (part.last) {
        system_log("...end of list");
        return true;
      }
    }
    const uint32_t now = s.clock();
    if (now - heard >= BROWSER_SILENCE_LIMIT_MS || now - start >= BROWSER_MASTER_LIMIT_MS) {
      system_log("...response timeout");
      return true;
    }
    s.pump();
  }
}

// The sender text's host as four numbers; false unless it is a dotted quad.
bool parse_host(const char* sender, uint8_t address[4])
{
  unsigned a, b, c, d;
  char rest;
  if (std::sscanf(sender, "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &rest) != 5 || rest != ':')
    return false;
  if (a > 255 || b > 255 || c > 255 || d > 255)
    return false;
  address[0] = uint8_t(a);
  address[1] = uint8_t(b);
  address[2] = uint8_t(c);
  address[3] = uint8_t(d);
  return true;
}

// A reply fills the row of its host and game port, or a new one.
void take_reply(SEARCH& s, const char* sender, const SERVER_INFO& info)
{
  uint8_t address[4];
  if (!parse_host(sender, address) || !usable_server(address, info.port)) {
    static LOG_LIMITER limit;
    limit.log(LOG_LEVEL_WARNING, "...reply from %s names no server address, ignored", sender);
    return;
  }
  char key[sizeof SERVER_ENTRY::text];
  // The game port comes from the reply, not from the sender, which answered on port + 1. The key
  // is formatted like a master row's text, so the two match.
  format_address(key, sizeof key, address, int(info.port));
  for (LIST_NODE<SERVER_ENTRY>* n = s.list.first(); n; n = n->next) {
    if (std::strcmp(n->get_data()->text, key) == 0) {
      n->get_data()->info = info;
      return;
    }
  }
  if (!has_room(s))
    return;
  SERVER_ENTRY* row = append_row(s.list, "menu_getserverlist(): out of memory");
  std::memcpy(row->address, address, sizeof row->address);
  row->port = uint16_t(info.port);
  row->info = info;
  std::snprintf(row->text, sizeof row->text, "%s", key);
}

void read_replies(SEARCH& s, LINK_CHANNEL* channel)
{
  uint8_t buffer[MASTER_LIST_MSG::MAX_SIZE];
  char sender[LINK_ADDRESS_SIZE];
  for (int i = 0; i < READS_PER_PASS; i++) {
    sender[0] = 0;
    const int n = link_receive(channel, buffer, sizeof buffer, sender);
    if (n == 0)
      return;
    // buffer[0] is read only when n is positive; errors and other message types are dropped
    // silently.
    if (n < 0 || buffer[0] != MSG_GAMEINFO)
      continue;
    // Forces the sender text to end inside its buffer before it is logged or parsed.
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    GAMEINFO_MSG reply;
    // Only a datagram of exactly GAMEINFO_MSG::SIZE bytes is decoded.
    if (size_t(n) != GAMEINFO_MSG::SIZE || !decode(buffer, size_t(n), reply)) {
      static LOG_LIMITER limit;
      limit.log(LOG_LEVEL_WARNING, "...reply of %d bytes from %s ignored", n, sender);
      continue;
    }
    take_reply(s, sender, reply.info);
  }
}

// Broadcasts the info request when lan is set, asks every row, and takes
// replies until BROWSER_QUERY_WAIT_MS have passed since the last request.
void ask_servers(SEARCH& s, LINK_CHANNEL* channel, bool lan, int lan_port)
{
  const uint8_t request = MSG_GAMEINFO_REQUEST;
  uint32_t t = s.clock();
  char target[LINK_ADDRESS_SIZE];
  if (lan) {
    std::snprintf(target, sizeof target, "*:%d", lan_port);
    if (link_set_target(channel, target) != 0)
      system_log("menu_getserverlist(): problem assigning broadcast target");
    if (link_send(channel, &request, 1) != 0)
      system_log("menu_getserverlist(): problem sending broadcast");
    // The wait is counted from the broadcast, not from the start of the phase.
    t = s.clock();
  }
  // With no broadcast and no rows there is nothing to wait for.
  if (!lan && !s.list.first())
    return;

  // The last row done with; the next is the one after it, so rows that
  // replies append are asked too.
  LIST_NODE<SERVER_ENTRY>* done = nullptr;
  int failed_sends = 0;
  // One row is asked per pass, and each good send restarts the window, so the loop ends
  // BROWSER_QUERY_WAIT_MS after the last request; once the rows run out, passes only read replies.
  while (s.clock() - t <= BROWSER_QUERY_WAIT_MS) {
    LIST_NODE<SERVER_ENTRY>* next = done ? done->next : s.list.first();
    if (next) {
      const SERVER_ENTRY* row = next->get_data();
      format_address(target, sizeof target, row->address, row->port + 1);
      if (link_set_target(channel, target) != 0) {
        static LOG_LIMITER limit;
        limit.log(LOG_LEVEL_WARNING, "...%s refused as a target, skipped", target);
        done = next;
        failed_sends = 0;
      } else if (link_send(channel, &request, 1) == 0) {
        done = next;
        failed_sends = 0;
        t = s.clock();
      } else if (++failed_sends > BROWSER_SEND_RETRIES) {
        static LOG_LIMITER limit;
        limit.log(LOG_LEVEL_WARNING, "...request to %s failed, skipped", target);
        done = next;
        failed_sends = 0;
      }
    }
    read_replies(s, channel);
    s.pump();
  }
}

void remove_silent(LIST<SERVER_ENTRY>& list)
{
  for (LIST_NODE<SERVER_ENTRY>* n = list.first(); n;) {
    SERVER_ENTRY* row = n->get_data();
    // Rows that never replied, or replied with a max_players of 0, are removed; remove returns the
    // node after the one it took out.
    if (row->info.max_players == 0) {
      n = list.remove(n);
      delete row;
    } else {
      n = n->next;
    }
  }
}

}  // namespace

void browser_clear(LIST<SERVER_ENTRY>& list)
{
  // Frees every row, then drops the nodes.
  for (LIST_NODE<SERVER_ENTRY>* n = list.first(); n; n = n->next)
    delete n->get_data();
  list.clear();
}

bool browser_search(bool lan, bool internet, const char* master_address, int lan_port, const BROWSER_CLOCK& clock,
                    const BROWSER_PUMP& pump, LIST<SERVER_ENTRY>& list)
{
  SEARCH s = {clock, pump, list, false};
  // Old rows are freed first, so pointers into the list from an earlier search go stale.
  browser_clear(list);

  LINK_CONN* conn = nullptr;
  LINK_CHANNEL* channel = nullptr;
  bool result = true;
  if (internet)
    result = ask_master(s, master_address ? master_address : "", &conn);
  if (result) {
    channel = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
    if (channel)
      ask_servers(s, channel, lan, lan_port);
    // This runs even when the channel failed to open, so master rows that were never asked are
    // dropped.
    remove_silent(list);
  }

  if (conn) {
    system_log("...closing link");
    link_close_conn(conn);
  }
  if (channel)
    link_close_channel(channel);
  if (list.get_count() == 0) {
    // The placeholder has a zeroed address and port, and only its server name is set.
    SERVER_ENTRY* row = append_row(list, "menu_getserverlist: out of memory");
    std::snprintf(row->info.server_name, sizeof row->info.server_name, "no servers found");
    system_log("...nothing found");
  } else {
    system_log("...found %d games", int(list.get_count()));
  }
  system_log("----------");
  return result;
}
