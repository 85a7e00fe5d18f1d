/*
 * Keeps every open channel in a singly linked list behind a dummy head and a lock. Opening links
 * the new record before the driver opens it and unlinks it on failure; closing unlinks it before
 * the driver closes it; stopping closes whatever remains. link_channels_start creates the lock, so
 * it has to run before any open. The per-call functions forward straight to the channel's driver.
 */
#include <cstdlib>
#include <cstring>

#include "netlink/link.h"
#include "netlink/link_core.h"
#include "netlink/link_internal.h"

namespace {
struct CHANNEL_NODE {
  CHANNEL_NODE* next;
  LINK_CHANNEL* channel;
};

// The head holds no channel; its next is the first real node, so unlinking the front needs no
// special case.
CHANNEL_NODE channel_head = {nullptr, nullptr};
void* channel_lock = nullptr;
}  // namespace

void link_channels_start()
{
  channel_head.next = nullptr;
  channel_lock = link_lock_create();
}

void link_channels_stop()
{
  while (channel_head.next)
    link_close_channel(channel_head.next->channel);
  link_lock_destroy(channel_lock);
  channel_lock = nullptr;
}

// The pointers are copied under the lock, so the caller walks them without holding it.
std::vector<LINK_CHANNEL*> link_open_channels()
{
  std::vector<LINK_CHANNEL*> channels;
  link_lock(channel_lock);
  for (CHANNEL_NODE* n = channel_head.next; n; n = n->next)
    channels.push_back(n->channel);
  link_unlock(channel_lock);
  return channels;
}

LINK_CHANNEL* link_open_channel(int driver_id, const char* binding)
{
  LINK_CALL_SCOPE scope;
  LINK_DRIVER* d = link_started() ? link_driver_by_id(driver_id) : nullptr;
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
  // New nodes go to the front, so link_open_channels lists the newest channel first.
  node->next = channel_head.next;
  channel_head.next = node;
  // On failure the node is still the head's next under the same lock, so popping the front undoes
  // the insert before both allocations are freed.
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
  LINK_CALL_SCOPE scope;
  if (!channel || !link_started())
    return 1;
  link_lock(channel_lock);
  CHANNEL_NODE* prev = &channel_head;
  while (prev->next && prev->next->channel != channel)
    prev = prev->next;
  CHANNEL_NODE* node = prev->next;
  // A channel not in the list returns 1 and is neither closed nor freed.
  if (!node) {
    link_unlock(channel_lock);
    return 1;
  }
  prev->next = node->next;
  std::free(node);
  link_unlock(channel_lock);
  // The driver closes after the lock is released, and the record is freed only afterwards, so the
  // driver still sees its data.
  if (channel->driver && channel->driver->close_channel)
    channel->driver->close_channel(channel);
  std::free(channel);
  return 0;
}

int link_set_target(LINK_CHANNEL* channel, const char* target)
{
  LINK_CALL_SCOPE scope;
  if (!channel || !target || std::strlen(target) >= LINK_ADDRESS_SIZE)
    return -1;  // a text that doesn't fit keeps the old target whole
  std::memcpy(channel->target, target, std::strlen(target) + 1);
  return channel->driver->set_target(channel);
}

const char* link_get_local_address(LINK_CHANNEL* channel) { return channel ? channel->local_address : nullptr; }

int link_send(LINK_CHANNEL* channel, const void* data, int size)
{
  LINK_CALL_SCOPE scope;
  return channel->driver->send(channel, data, size);
}

int link_receive(LINK_CHANNEL* channel, void* buffer, int max, char* sender)
{
  LINK_CALL_SCOPE scope;
  return channel->driver->receive(channel, buffer, max, sender);
}

int link_query(LINK_CHANNEL* channel)
{
  LINK_CALL_SCOPE scope;
  return channel->driver->query(channel);
}

int link_channel_driver_id(LINK_CHANNEL* channel) { return channel ? channel->driver_id : -1; }
