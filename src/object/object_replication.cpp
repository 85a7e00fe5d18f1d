/*
 * Keeps a game object's replicated variables and its event queue in step over the network.
 * Variables are registered as raw memory in slots; get_replication_mask picks the slots due,
 * write_replicated packs them as a 32-bit slot mask followed by each variable's bytes in slot
 * order, read_replicated copies such a block straight into the variables, and store_replicated
 * takes the snapshot later masks compare against. Events are queued as a 16-bit type plus payload,
 * bundled by PACKET_MERGER and split again on receipt.
 */
#include <cstring>
#include <new>

#include "base/log_limiter.h"
#include "base/system.h"
#include "base/system_control.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"
#include "platform/byte_io.h"

// Takes the first free slot, snapshots the bytes as last sent and forces one send with REP_SEND;
// the memory at data is read and written in place from then on. Null data, a non-positive size or
// no free slot gives false.
bool GAME_OBJECT::replicate_data(void* data, int16_t size, uint32_t var_flags)
{
  if (!data || size <= 0)
    return false;
  for (REPLICATED_VAR*& slot : replicated) {
    if (slot)
      continue;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    slot = new (std::nothrow) REPLICATED_VAR{data, std::vector<uint8_t>(bytes, bytes + size), size, var_flags | REP_SEND};
    if (!slot)
      fatal_error("! ERROR: GAME_OBJECT:: replicate_data(): out of memory");
    return true;
  }
  system_log_level(LOG_LEVEL_ERROR, "GAME_OBJECT:replicate_data(): maximum amount of replicatable variables exceeded");
  return false;
}

uint32_t GAME_OBJECT::get_replication_mask()
{
  uint32_t mask = 0;
  for (int32_t i = 0; i < MAX_REPLICATED_VARS; ++i) {
    REPLICATED_VAR* var = replicated[i];
    if (!var)
      continue;
    // A REP_ONCE variable goes out only until it has been sent; others go out when forced or when
    // their bytes differ from last_sent.
    if ((var->flags & REP_ONCE) && (var->flags & REP_SENT))
      continue;
    if (!(var->flags & REP_SEND) && std::memcmp(var->data, var->last_sent.data(), size_t(var->size)) == 0)
      continue;
    mask |= 1u << i;
    // last_sent is left alone here; only store_replicated refreshes it, so a changed variable
    // keeps qualifying until its mask is stored.
    var->flags = (var->flags | REP_SENT) & ~uint32_t(REP_SEND);
  }
  return mask;
}

bool GAME_OBJECT::write_replicated(uint8_t* buf, uint16_t* len, int16_t max, int16_t player, uint32_t mask)
{
  *len = 0;
  // Owner-only slots go only to the owning player's slot; an object without owner sends them to
  // nobody.
  if (!(owner && owner->slot == player)) {
    for (int32_t i = 0; i < MAX_REPLICATED_VARS; ++i)
      if (replicated[i] && (replicated[i]->flags & REP_OWNER_ONLY))
        mask &= ~(1u << i);
  }
  int32_t limit = max > 0 ? max : 0;
  BYTE_WRITER out(buf, size_t(limit));
  // Placeholder for the mask, patched at offset 0 once it is known what fits; a max below 4 leaves
  // no room for it.
  out.u32(0);
  if (out.overflow())
    return false;
  uint32_t written = 0;
  bool full = false;
  for (int32_t i = 0; i < MAX_REPLICATED_VARS; ++i) {
    REPLICATED_VAR* var = replicated[i];
    if (!var || !(mask & (1u << i)))
      continue;
    // Strictly below the limit: with max 20 and the 4-byte mask written, an 8-byte variable fits
    // (12 < 20) but a second would reach 20 and waits.
    if (!full && int32_t(out.size()) + var->size < limit) {
      out.bytes(var->data, size_t(var->size));
      written |= 1u << i;
      continue;
    }
    // Every later variable waits too, so the order of a block stays the
    // order of the slots; what waits goes out next time.
    full = true;
    // REP_SEND puts it in the next mask even if unchanged, and REP_ONCE loses REP_SENT so it is
    // not skipped as already sent.
    var->flags |= REP_SEND;
    if (var->flags & REP_ONCE)
      var->flags &= ~uint32_t(REP_SENT);
  }
  out.patch_u32(0, written);
  *len = uint16_t(out.size());
  return written != 0;
}

bool GAME_OBJECT::read_replicated(const uint8_t* buf, int32_t len)
{
  static LOG_LIMITER short_limit, slot_limit, long_limit;
  BYTE_READER in(buf, size_t(len > 0 ? len : 0));
  uint32_t mask = in.u32();
  if (in.error()) {
    short_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT[%d]::read_replicated(): block of %d bytes cut short", id, len);
    return false;
  }
  bool ok = true;
  for (int32_t i = 0; i < MAX_REPLICATED_VARS; ++i) {
    if (!(mask & (1u << i)))
      continue;
    REPLICATED_VAR* var = replicated[i];
    // A slot this copy has no variable in: its size is unknown, so nothing
    // is read for it.
    if (!var) {
      slot_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT[%d]::read_replicated(): no variable in slot %d", id, i);
      ok = false;
      continue;
    }
    // Variables read before this point keep their new bytes.
    if (size_t(var->size) > in.remaining()) {
      short_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT[%d]::read_replicated(): block of %d bytes cut short", id, len);
      return false;
    }
    in.bytes(var->data, size_t(var->size));
  }
  if (ok && !in.at_end()) {
    long_limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT[%d]::read_replicated(): %d bytes left over", id,
                   int32_t(in.remaining()));
    return false;
  }
  return ok;
}

void GAME_OBJECT::store_replicated(uint32_t mask)
{
  // Stops once no bits remain, so mask 0b101 ends after slot 2.
  for (int32_t i = 0; mask && i < MAX_REPLICATED_VARS; ++i, mask >>= 1)
    if ((mask & 1) && replicated[i])
      std::memcpy(replicated[i]->last_sent.data(), replicated[i]->data, size_t(replicated[i]->size));
}

void GAME_OBJECT::net_event_send(uint16_t type, const void* data, int16_t len)
{
  // Null data or a non-positive length queues the type alone.
  int32_t n = data && len > 0 ? len : 0;
  PACKET_RECORD* r = new (std::nothrow) PACKET_RECORD;
  if (!r)
    fatal_error("GAME_OBJECT::net_event_send(): error allocating %d bytes", n + 2);
  BYTE_WRITER out(r->data);
  out.u16(type);
  out.bytes(data, size_t(n));
  events.append(r);
}

bool GAME_OBJECT::net_event_makepacket(uint8_t* buf, uint16_t* len, int16_t max)
{
  *len = 0;
  if (!events.first())
    return false;
  // Every taken record is freed whether sent or not.
  PACKET_MERGER merger(&events, max);
  int32_t size = 0;
  const uint8_t* bundle = merger.merge_packets(&size);
  if (size > max) {
    // Only a single event can be this large. Put back, it would stand at the
    // front of the queue for good and hold every later event.
    system_log_level(LOG_LEVEL_WARNING, "GAME_OBJECT::net_event_makepacket(): too many events, not sending");
    merger.free_merged();
    return false;
  }
  std::memcpy(buf, bundle, size_t(size));
  *len = uint16_t(size);
  merger.free_merged();
  return size > 0;
}

namespace {

// The bytes an event of a type must carry after its type; behaviours check
// their own.
int32_t event_data_size(uint16_t type)
{
  switch (type) {
    case NET_EVENT_DAMAGE:
      return 6;
    case NET_EVENT_COLLISION:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

void GAME_OBJECT::net_event_receive(const uint8_t* buf, int32_t len)
{
  static LOG_LIMITER limit;
  LIST<PACKET_RECORD> records;
  PACKET_MERGER splitter(buf, len, &records);
  splitter.unmerge_packets(0, 0);
  for (LIST_NODE<PACKET_RECORD>* n = records.first(); n; n = n->next) {
    const PACKET_RECORD* r = n->get_data();
    BYTE_READER in(r->data.data(), r->data.size());
    uint16_t type = in.u16();
    // A short event is skipped; the rest of the bundle is still delivered.
    if (in.error() || int32_t(in.remaining()) < event_data_size(type)) {
      limit.log(LOG_LEVEL_WARNING, "GAME_OBJECT[%d]::net_event_receive(): event of %d bytes too short", id, r->size());
      continue;
    }
    net_event(int16_t(type), r->data.data() + 2, r->size() - 2);
  }
  // Records are freed after every handler ran, so net_event must keep no pointer into them.
  packet_queue_clear(records);
}
