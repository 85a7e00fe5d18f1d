/*
 * Tests EVENT_LIST, a queue that stores copies of added events and returns the oldest unhandled
 * one from get_next until remove or clear drops it. It also tests EVENT_CONTROL, which copies each
 * broadcast event into every registered list and deletes the lists still registered when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "base/event.h"

namespace {
EVENT make(int type, int d0 = 0, int d4 = 0)
{
  EVENT e(type);
  e.data[0] = d0;
  e.data[4] = d4;
  e.handled = 1;  // a copy is always queued unhandled
  return e;
}
}  // namespace

TEST(EventList, DrainTakesEventsInOrderAndCopiesThem)
{
  EVENT_LIST list;
  EVENT original = make(SYS_VIDEO_MODE, 800, 5);
  list.add(original);
  list.add(make(SYS_CONSOLE_TOGGLE));
  original.data[0] = 1;  // the queue holds its own copy

  EVENT* e = list.get_next();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, SYS_VIDEO_MODE);
  EXPECT_EQ(e->data[0], 800);
  EXPECT_EQ(e->data[4], 5);
  EXPECT_EQ(e->handled, 0);
  list.remove(e);

  e = list.get_next();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, SYS_CONSOLE_TOGGLE);
  list.remove(e);
  EXPECT_EQ(list.get_next(), nullptr);
}

TEST(EventList, HandledEventsAreSkipped)
{
  EVENT_LIST list;
  list.add(make(1));
  list.add(make(2));
  // get_next does not dequeue, so marking the event handled is what makes the next call move on to
  // the second one.
  list.get_next()->handled = 1;
  EXPECT_EQ(list.get_next()->type, 2);
  list.get_next()->handled = 1;
  EXPECT_EQ(list.get_next(), nullptr);
  // Handled events are skipped but still counted until removed.
  EXPECT_EQ(list.get_count(), 2);
}

TEST(EventList, RemoveIgnoresEventsOfOtherQueues)
{
  EVENT_LIST a, b;
  a.add(make(1));
  b.add(make(2));
  EVENT* from_b = b.get_next();
  a.remove(from_b);  // not a's: must neither free it nor shrink a
  EXPECT_EQ(a.get_count(), 1);
  EXPECT_EQ(b.get_next(), from_b);
  EXPECT_EQ(from_b->type, 2);
}

TEST(EventList, ClearLeavesUsableQueue)
{
  EVENT_LIST list;
  list.add(make(1));
  list.add(make(2));
  list.clear();
  EXPECT_EQ(list.get_next(), nullptr);
  list.add(make(3));
  ASSERT_NE(list.get_next(), nullptr);
  EXPECT_EQ(list.get_next()->type, 3);
}

TEST(EventControl, BroadcastReachesEveryRegistrationInOrder)
{
  EVENT_CONTROL control;
  control.broadcast_type(SYS_CONSOLE_OPEN);  // nobody registered: nothing happens

  EVENT_LIST* a = new EVENT_LIST;
  EVENT_LIST* b = new EVENT_LIST;
  control.register_list(a);
  control.register_list(b);
  // A second registration of the same list gives it a second slot, so one broadcast queues two
  // copies into a.
  control.register_list(a);
  control.broadcast(make(SYS_VIDEO_MODE, 640));
  EXPECT_EQ(a->get_count(), 2);
  EXPECT_EQ(b->get_count(), 1);
  EXPECT_EQ(b->get_next()->data[0], 640);

  // Unregistering drops only one of a's two slots, so a still receives this event and reaches 3.
  control.unregister_list(a);
  control.broadcast_type(SYS_CONSOLE_CLOSE);
  EXPECT_EQ(a->get_count(), 3);
  EXPECT_EQ(b->get_count(), 2);

  control.unregister_list(a);
  control.unregister_list(a);  // absent: nothing
  control.broadcast_type(SYS_CONSOLE_CLOSE);
  EXPECT_EQ(a->get_count(), 3);
  delete a;
  // b is still registered: the control deletes it (the sanitizers see a leak
  // or a double free otherwise)
}

TEST(EventControl, DeletesQueuesRegisteredTwiceOnce)
{
  EVENT_CONTROL* control = new EVENT_CONTROL;
  EVENT_LIST* a = new EVENT_LIST;
  a->add(make(1));
  control->register_list(a);
  control->register_list(new EVENT_LIST);
  control->register_list(a);
  // The control must delete a once although it was registered twice, and delete the unnamed list
  // too.
  delete control;
}
