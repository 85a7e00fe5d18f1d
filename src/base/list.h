#pragma once
#include <cstdint>
#include <new>

// The program's one container: a doubly linked list of element pointers. The
// list owns its nodes, never its elements; owners free elements themselves,
// usually by walking the list before clearing it. Callers walk from first()
// along each node's next pointer and read the element with get_data().

// How an element is held. Lists of int keep the value itself in the pointer's
// place and never dereference it.
template <class T>
struct LIST_SLOT {
  using value = T*;
  using storage = T*;
  static storage store(value v) { return v; }
  static value load(storage s) { return s; }
};

template <>
struct LIST_SLOT<int> {
  using value = int;
  using storage = intptr_t;
  static storage store(value v) { return storage(v); }
  static value load(storage s) { return int(s); }
};

template <class T>
class LIST_NODE {
 public:
  using value = typename LIST_SLOT<T>::value;

  LIST_NODE* next = nullptr;
  LIST_NODE* prev = nullptr;

  value get_data() const { return LIST_SLOT<T>::load(data); }
  void set_data(value e) { data = LIST_SLOT<T>::store(e); }

 private:
  typename LIST_SLOT<T>::storage data{};
};

template <class T>
class LIST {
 public:
  using NODE = LIST_NODE<T>;
  using value = typename LIST_SLOT<T>::value;

  LIST() = default;
  ~LIST() { clear(); }
  // Nodes belong to exactly one list: a copy would free them twice.
  LIST(const LIST&) = delete;
  LIST& operator=(const LIST&) = delete;

  NODE* append(value e)
  {
    NODE* node = new (std::nothrow) NODE;
    if (!node)
      return nullptr;
    node->set_data(e);
    ++count;
    if (tail) {
      tail->next = node;
      node->prev = tail;
      tail = node;
    } else {
      head = tail = cursor = node;
    }
    return node;
  }

  NODE* prepend(value e)
  {
    NODE* node = new (std::nothrow) NODE;
    if (!node)
      return nullptr;
    node->set_data(e);
    ++count;
    if (tail) {
      node->next = head;
      head->prev = node;
      head = node;
    } else {
      head = tail = cursor = node;
    }
    return node;
  }

  // Unlinks and frees n (not its element); returns the node that followed it,
  // so a walk can remove as it goes. n must belong to this list.
  NODE* remove(NODE* n)
  {
    if (!n)
      return nullptr;
    --count;
    NODE* following = n->next;
    if (!n->prev && !n->next) {
      head = tail = cursor = nullptr;
    } else if (n->prev && n->next) {
      n->next->prev = n->prev;
      n->prev->next = n->next;
    } else if (n->prev) {
      n->prev->next = nullptr;
      tail = n->prev;
    } else {
      n->next->prev = nullptr;
      head = n->next;
    }
    if (cursor == n)
      cursor = nullptr;
    delete n;
    return following;
  }

  NODE* remove_data(value e) { return remove(find(e)); }

  NODE* find(value e) const
  {
    for (NODE* n = head; n; n = n->next)
      if (n->get_data() == e)
        return n;
    return nullptr;
  }

  NODE* first() { return cursor = head; }
  NODE* last() { return cursor = tail; }

  NODE* get_nth(int32_t n) const
  {
    if (n < 0 || n >= count)
      return nullptr;
    NODE* node = head;
    while (n-- > 0)
      node = node->next;
    return node;
  }

  int32_t get_count() const { return count; }

  void clear()
  {
    NODE* n = head;
    while (n) {
      NODE* next = n->next;
      delete n;
      n = next;
    }
    head = tail = cursor = nullptr;
    count = 0;
  }

 private:
  NODE* head = nullptr;
  NODE* tail = nullptr;
  NODE* cursor = nullptr;
  int32_t count = 0;
};
