/*
 * Per-receiver event queues and their registry. An EVENT_LIST keeps heap copies of the events
 * added to it and frees each one on remove or clear. EVENT_CONTROL holds pointers to registered
 * queues, and broadcast adds a copy to each of them. Both allocate their list without throwing,
 * and a null list makes every method a no-op.
 */
#include "base/event.h"

#include <new>

EVENT_LIST::EVENT_LIST() : queue(new (std::nothrow) LIST<EVENT>) {}

EVENT_LIST::~EVENT_LIST()
{
  clear();
  delete queue;
}

void EVENT_LIST::add(const EVENT& e)
{
  if (!queue)
    return;
  EVENT* copy = new (std::nothrow) EVENT(e);
  if (!copy)
    return;
  // The copy starts unhandled, so an event already marked in one queue arrives fresh in the next.
  copy->handled = 0;
  // A failed append would otherwise leave the copy unreachable.
  if (!queue->append(copy))
    delete copy;
}

EVENT* EVENT_LIST::get_next()
{
  if (!queue)
    return nullptr;
  // The event stays owned by the queue: the caller hands it back through remove once it is done.
  for (LIST_NODE<EVENT>* n = queue->first(); n; n = n->next)
    if (!n->get_data()->handled)
      return n->get_data();
  return nullptr;
}

void EVENT_LIST::remove(EVENT* e)
{
  if (!queue)
    return;
  LIST_NODE<EVENT>* node = queue->find(e);
  if (!node)
    return;
  queue->remove(node);
  delete e;
}

void EVENT_LIST::clear()
{
  if (!queue)
    return;
  for (LIST_NODE<EVENT>* n = queue->first(); n; n = n->next)
    delete n->get_data();
  queue->clear();
}

int32_t EVENT_LIST::get_count() const { return queue ? queue->get_count() : 0; }

EVENT_CONTROL::EVENT_CONTROL() : lists(new (std::nothrow) LIST<EVENT_LIST>) {}

EVENT_CONTROL::~EVENT_CONTROL()
{
  if (!lists)
    return;
  // A queue registered twice must be deleted once.
  LIST_NODE<EVENT_LIST>* n = lists->first();
  while (n) {
    EVENT_LIST* list = n->get_data();
    n = lists->remove(n);
    // Example with A, A registered: the first A is removed and n becomes the second node. find
    // returns that node, so n steps past it before the remove, and A is deleted once.
    while (LIST_NODE<EVENT_LIST>* again = lists->find(list)) {
      if (again == n)
        n = n->next;
      lists->remove(again);
    }
    delete list;
  }
  delete lists;
}

void EVENT_CONTROL::register_list(EVENT_LIST* list)
{
  if (lists && list)
    lists->append(list);
}

void EVENT_CONTROL::unregister_list(EVENT_LIST* list)
{
  if (lists)
    lists->remove_data(list);
}

void EVENT_CONTROL::broadcast(const EVENT& e)
{
  if (!lists)
    return;
  for (LIST_NODE<EVENT_LIST>* n = lists->first(); n; n = n->next)
    n->get_data()->add(e);
}

void EVENT_CONTROL::broadcast_type(int32_t type) { broadcast(EVENT(type)); }
