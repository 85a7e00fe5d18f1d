/*
 * Builds an object class record from a prototype behaviour and offers the accessors that
 * behaviours and the handler read it through. The constructor lets the prototype fill the record
 * in class_init, takes its create function and decides whether the record stays valid. Collision
 * shapes are borrowed arrays; the per-class data block is an owned copy.
 */
#include "object/object_class.h"

#include <cstring>
#include <memory>

#include "base/system_control.h"

OBJECT_CLASS::OBJECT_CLASS(GO_CLASS* prototype)
{
  // The prototype is owned from here and deleted when the constructor returns, whichever way it
  // leaves.
  std::unique_ptr<GO_CLASS> proto(prototype);
  if (proto) {
    name = proto->get_name().substr(0, 80);
    proto->class_init(this);
    create_function = proto->get_create_function();
  }
  // A class offered in the palette needs a picture; every class needs a create function. A
  // behaviour can still clear valid through disable().
  if (create_function && (pic || !(flags & OBJF_PALETTE))) {
    if (valid)
      system_log_level(LOG_LEVEL_INFO, "OBJECT_CLASS: '%s' registered", name.c_str());
    else
      system_log_level(LOG_LEVEL_ERROR, "OBJECT_CLASS: '%s' failed to register properly", name.c_str());
    return;
  }
  // With a picture present, the missing part must be the create function; otherwise the picture is
  // named.
  system_log_level(LOG_LEVEL_ERROR, "OBJECT_CLASS: no %s in '%s'", pic ? "create func" : "pic", name.c_str());
  id = 0xFFFFFFFFu;
  valid = 0;
}

const int32_t* OBJECT_CLASS::get_poly(int32_t* count) const
{
  if (count)
    *count = poly_count;
  return poly;
}

const BRS_CIRCLE* OBJECT_CLASS::get_circles(int32_t* count) const
{
  if (count)
    *count = circle_count;
  return circles;
}

void OBJECT_CLASS::set_poly(const int32_t* points, int32_t count)
{
  // A zero or negative count drops the array, so a caller never sees a pointer paired with a count
  // of 0.
  poly = count > 0 ? points : nullptr;
  poly_count = poly ? count : 0;
}

void OBJECT_CLASS::set_circles(const BRS_CIRCLE* list, int32_t count)
{
  circles = count > 0 ? list : nullptr;
  circle_count = circles ? count : 0;
}

void OBJECT_CLASS::set_data(const void* data, int32_t size)
{
  if (!data || size <= 0) {
    data_block.clear();
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  data_block.assign(bytes, bytes + size);
}

bool OBJECT_CLASS::get_data(void* dest, int32_t size) const
{
  // A size that differs from the stored block's leaves dest untouched.
  if (data_block.empty() || size != int32_t(data_block.size()))
    return false;
  std::memcpy(dest, data_block.data(), data_block.size());
  return true;
}

GO_CLASS* OBJECT_CLASS::create_instance() const
{
  return create_function ? create_function(subclass) : nullptr;
}
