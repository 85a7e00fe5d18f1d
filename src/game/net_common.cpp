/*
 * Helpers shared by the server's slots and the client. channel_accepts decides whether a
 * datagram's sender belongs to a channel's peer. The other three work on a PACKET_RECORD queue:
 * make_record creates a record, each tick's countdown lowers every delay, and take_ready_message
 * removes the first record whose delay has run out.
 */
#include "game/net_common.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "netlink/link.h"

bool channel_accepts(LINK_CHANNEL* channel, bool target_set, LINK_CONN* conn, const char* sender)
{
  if (!channel || !sender)
    return false;
  if (target_set) {
    LINK_DRIVER* driver = channel->driver;
    // Without a driver or a same_address function, nothing is accepted once the target is set.
    return driver && driver->same_address && driver->same_address(channel, sender) != 0;
  }
  if (link_channel_driver_id(channel) == LINK_DRIVER_LOCAL_HOST)
    return true;
  return conn && link_same_host(link_get_peer(conn), sender);
}

void count_down_delays(LIST<PACKET_RECORD>& queue)
{
  for (LIST_NODE<PACKET_RECORD>* n = queue.first(); n; n = n->next)
    n->get_data()->delay--;
}

int32_t take_ready_message(LIST<PACKET_RECORD>& queue, uint8_t* buffer, int32_t max)
{
  for (LIST_NODE<PACKET_RECORD>* n = queue.first(); n; n = n->next) {
    PACKET_RECORD* record = n->get_data();
    if (record->delay >= 1)
      continue;
    // A record longer than max is cut to max bytes, and the rest is freed with it. A record of 20
    // bytes taken with max 16 yields 16.
    int32_t size = std::min(record->size(), max);
    std::memcpy(buffer, record->data.data(), size_t(size));
    queue.remove(n);
    delete record;
    return size;
  }
  return 0;
}

PACKET_RECORD* make_record(const uint8_t* data, int32_t size, bool reliable)
{
  PACKET_RECORD* record = new (std::nothrow) PACKET_RECORD;
  if (!record)
    return nullptr;
  record->data.assign(data, data + size);
  record->reliable = reliable ? 1 : 0;
  return record;
}
