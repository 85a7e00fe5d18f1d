/*
 * Registers do-nothing classes that differ only in ID, group and square size. class_init copies
 * the row chosen by the subclass index into the record, so the rows must stay in
 * GROUP_FAKE_SUBCLASS order.
 */
#include "group_fake.h"

namespace {

struct GROUP_CLASS {
  const char* name;
  uint32_t id;
  uint32_t group;
  int32_t size;
};

const GROUP_CLASS group_classes[GROUP_FAKE_COUNT] = {
    {"GROUP_SHIP", GSHP, four_cc('S', 'H', 'I', 'P'), 32},
    {"GROUP_ITEM", GITM, four_cc('I', 'T', 'E', 'M'), 16},
    {"GROUP_PROJ", GPRJ, four_cc('P', 'R', 'O', 'J'), 8},
    {"GROUP_FX", GEFX, four_cc('F', 'X', ' ', ' '), 16},
};

}  // namespace

GROUP_FAKE::GROUP_FAKE(int32_t sub)
{
  subclass = sub;
  subclass_count = GROUP_FAKE_COUNT;
  name = group_classes[sub].name;
  create_function = create;
}

GO_CLASS* GROUP_FAKE::create(int32_t sub)
{
  // An out-of-range subclass yields nullptr.
  return sub >= 0 && sub < GROUP_FAKE_COUNT ? new GROUP_FAKE(sub) : nullptr;
}

void GROUP_FAKE::class_init(OBJECT_CLASS* record)
{
  const GROUP_CLASS& c = group_classes[subclass];
  record->set_source("group_fake");
  record->set_id(c.id);
  record->set_group(c.group);
  record->set_size(c.size, c.size);
  record->set_culling_radius(c.size);
}
