/*
 * Builds and receives the replication messages that announce objects to clients. A server walks
 * the list of new objects with first_new_object and next_new_object, passing null to
 * make_replication so that the cursor's object is encoded. The message is a type byte, class ID,
 * creator ID and object ID, followed by the object's spawn record. On the receiving side replicate
 * checks the record, creates a proxy of the class under the sent ID and loads the spawn record
 * into it.
 */
#include <cstring>

#include "base/log_limiter.h"
#include "base/switches.h"
#include "base/system_control.h"
#include "object/class_handler.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/object_class.h"
#include "platform/byte_io.h"

void OBJ_HANDLER::clear_new_objects()
{
  new_objects.clear();
  // The cursor points into the cleared list, so it is reset along with it.
  new_cursor = nullptr;
}

bool OBJ_HANDLER::first_new_object()
{
  new_cursor = new_objects.first();
  return new_cursor != nullptr;
}

bool OBJ_HANDLER::next_new_object()
{
  // At the end of the list the cursor stays null, and later calls keep answering false.
  if (new_cursor)
    new_cursor = new_cursor->next;
  return new_cursor != nullptr;
}

GAME_OBJECT* OBJ_HANDLER::make_replication(uint8_t* buffer, int32_t* length, GAME_OBJECT* object)
{
  *length = 0;
  if (!object)
    object = new_cursor ? new_cursor->get_data() : nullptr;
  if (!object)
    return nullptr;
  // The ID field sits at offset 9, after the type byte, the class ID and the creator ID; the
  // answer stays null with a length of 0.
  if (object->is_removed()) {
    BYTE_WRITER id_field(buffer + 9, 4);
    id_field.i32(-1);
    return nullptr;
  }
  BYTE_WRITER out(buffer, REPLICATION_HEADER_SIZE);
  const GAME_OBJECT* creator = object->get_creator();
  out.u8(MSG_TYPE_REPLICATION);
  out.u32(object->get_class()->get_id());
  out.i32(creator ? creator->get_id() : -1);
  out.i32(object->get_id());
  int16_t spawn = 0;
  object->save_spawn(buffer + REPLICATION_HEADER_SIZE, &spawn, int16_t(REPLICATION_BUFFER_SIZE - REPLICATION_HEADER_SIZE));
  // The reserved four bytes of the spawn record stay behind: the message
  // ends four bytes short of what was written.
  *length = spawn + REPLICATION_HEADER_SIZE - 4;
  return object;
}

bool OBJ_HANDLER::replicate(const uint8_t* record, int32_t len)
{
  static LOG_LIMITER short_limit, range_limit, class_limit, networked_limit;
  BYTE_READER in(record, size_t(len > 0 ? len : 0));
  in.u8();  // the message type
  uint32_t class_id = in.u32();
  int32_t creator_id = in.i32();
  int32_t id = in.i32();
  // Reads ahead in a copy so the header reader stays put: the spawn record's x and y parts take 6
  // bytes, then comes the map byte, then 3 bytes of angle and scale.
  BYTE_READER spawn = in;
  spawn.skip(6);
  int32_t map = spawn.i8();
  spawn.skip(3);
  if (in.error() || spawn.error()) {
    short_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] replicate: record of %d bytes cut short", get_name(), len);
    return false;
  }
  // The map byte is signed, so a stored value above 127 arrives negative and fails here.
  if (id < 0 || id >= TKXID::MAX_IDS || !has_map(map)) {
    range_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] replicate: invalid object %d on map %d", get_name(), id, map);
    return false;
  }
  // An ID already in use is taken as a repeat of an announcement seen before: it is accepted and
  // nothing changes.
  if (get_object_by_id(id))
    return true;
  const OBJECT_CLASS* cls = class_handler ? class_handler->find_class(class_id) : nullptr;
  if (!cls) {
    // Prints the class ID as four characters, most significant byte first, matching four_cc.
    class_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] replicate: can't find object class for %c%c%c%c", get_name(),
              char(class_id >> 24), char(class_id >> 16), char(class_id >> 8), char(class_id));
    return false;
  }
  // Only networked classes are announced; a copy of any other would get a
  // fresh object from every repeat.
  if (!(cls->get_flags() & OBJF_NETWORKED)) {
    networked_limit.log(LOG_LEVEL_WARNING, "OBJ_HANDLER[%s] replicate: class %s is not networked", get_name(),
              cls->get_name().c_str());
    return false;
  }
  GAME_OBJECT* object = create_object(class_id, PROX, -1, -1, -1, id);
  if (!object)
    return false;
  if (!object->load_spawn(record + REPLICATION_HEADER_SIZE, len - REPLICATION_HEADER_SIZE)) {
    delete_object(object);
    return false;
  }
  // A creator not known on this side leaves the creator null.
  object->set_creator(creator_id >= 0 ? get_object_by_id(creator_id) : nullptr);
  if (o_debug)
    system_log("OBJ_HANDLER[%s] replicate: <OBJ[%d] %s>", get_name(), id, object->get_class()->get_name().c_str());
  return true;
}
