/*
 * Implements the refilling credits and the bounded table of remote hosts. A CREDIT is a single due
 * tick compared through wrap-safe differences, so refilling needs no timer. get finds or claims a
 * host's place, giving up the one whose credits return soonest. sweep reports and resets the
 * unlogged counts and frees places with nothing left to keep.
 */
#include "game/server_hosts.h"

#include <cstring>

#include "base/system_control.h"
#include "game/protocol.h"

namespace {
// Ticks from b to a, right across a wrap of the tick count.
int32_t ticks_after(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// When all of a host's credit is back.
int32_t back_at(const SERVER_HOSTS::HOST& host)
{
  // The later of the two due ticks, compared across a wrap.
  return ticks_after(host.chat.due, host.log.due) > 0 ? host.chat.due : host.log.due;
}
}  // namespace

bool CREDIT::full(int32_t now) const { return ticks_after(due, now) <= 0; }

bool CREDIT::spend(int32_t now, int32_t interval, int32_t burst)
{
  // A full credit starts from now, so idle time earns back at most burst units.
  const int32_t from = full(now) ? now : due;
  // Spending fails once due would be more than burst-1 intervals ahead. With interval 100 and
  // burst 3, a full credit allows three spends, reaching now+300, and a fourth is refused.
  if (ticks_after(from, now) > (burst - 1) * interval)
    return false;
  due = from + interval;
  return true;
}

void CREDIT::keep_less(const CREDIT& other, int32_t now)
{
  // Takes the later due, which is the smaller credit; a full other changes nothing.
  if (!other.full(now) && (full(now) || ticks_after(other.due, due) > 0))
    due = other.due;
}

SERVER_HOSTS::HOST& SERVER_HOSTS::get(const char* peer)
{
  HOST* free_place = nullptr;
  HOST* soonest = nullptr;
  for (HOST& host : hosts) {
    if (!host.address[0]) {
      if (!free_place)
        free_place = &host;
    } else if (link_same_host(host.address, peer)) {
      return host;
    } else if (!soonest || ticks_after(back_at(*soonest), back_at(host)) > 0) {
      soonest = &host;
    }
  }
  HOST* place = free_place ? free_place : soonest;
  // Told in the server's count: a flood from many hosts gives many places up.
  forgotten += place->unlogged;
  *place = HOST();
  set_text(place->address, peer ? peer : "");
  return *place;
}

int32_t SERVER_HOSTS::sweep(int32_t now, int32_t named)
{
  for (int32_t i = 0; i < named; i++) {
    HOST* most = nullptr;
    for (HOST& host : hosts) {
      if (host.unlogged > 0 && (!most || host.unlogged > most->unlogged))
        most = &host;
    }
    if (!most)
      break;
    report(*most);
  }
  int32_t rest = forgotten;
  forgotten = 0;
  for (HOST& host : hosts) {
    rest += host.unlogged;
    host.unlogged = 0;
    // A host is freed only when both credits are back; its count was taken just above.
    if (host.address[0] && host.chat.full(now) && host.log.full(now))
      host = HOST();
  }
  return rest;
}

void SERVER_HOSTS::clear()
{
  for (HOST& host : hosts)
    host = HOST();
  forgotten = 0;
}

void SERVER_HOSTS::report(HOST& host)
{
  if (host.unlogged <= 0)
    return;
  const char* colon = std::strrchr(host.address, ':');
  // Logs the address up to its last colon, leaving the port out.
  const int length = int(colon ? colon - host.address : int(std::strlen(host.address)));
  system_log_level(LOG_LEVEL_INFO, "server: %d more connections from %.*s not logged", int(host.unlogged), length,
                   host.address);
  host.unlogged = 0;
}
