/*
 * Exercises the LIST container through its public calls: append, prepend, remove, remove_data,
 * get_nth, find, clear and the node links. The walk helpers read the list forwards from first()
 * through next and backwards from last() through prev, so each ordering check also shows that both
 * link chains agree. For a struct element type the list's value is a pointer to the caller's
 * object, which clear and destruction leave alive. For int the list holds the values themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/list.h"

namespace {

// Element whose destructor sets *freed, so a test can see whether the list deleted it; a null
// freed turns the signal off.
struct ITEM {
  int id;
  bool* freed;
  ~ITEM()
  {
    if (freed)
      *freed = true;
  }
};

template <class T>
std::vector<typename LIST<T>::value> walk(LIST<T>& list)
{
  std::vector<typename LIST<T>::value> out;
  for (auto* n = list.first(); n; n = n->next)
    out.push_back(n->get_data());
  return out;
}

template <class T>
std::vector<typename LIST<T>::value> walk_back(LIST<T>& list)
{
  std::vector<typename LIST<T>::value> out;
  for (auto* n = list.last(); n; n = n->prev)
    out.push_back(n->get_data());
  return out;
}

}  // namespace

TEST(List, AppendAndPrependKeepOrderBothWays)
{
  ITEM a{1, nullptr}, b{2, nullptr}, c{3, nullptr};
  LIST<ITEM> list;
  list.append(&b);
  list.append(&c);
  list.prepend(&a);
  // Prepending after two appends puts a at the head, and the backward walk shows the prev links
  // were updated too.
  EXPECT_EQ(walk(list), (std::vector<ITEM*>{&a, &b, &c}));
  EXPECT_EQ(walk_back(list), (std::vector<ITEM*>{&c, &b, &a}));
  EXPECT_EQ(list.get_count(), 3);
}

TEST(List, PrependIntoEmptyListIsHeadAndTail)
{
  ITEM a{1, nullptr};
  LIST<ITEM> list;
  auto* node = list.prepend(&a);
  EXPECT_EQ(list.first(), node);
  EXPECT_EQ(list.last(), node);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->prev, nullptr);
}

TEST(List, RemoveReturnsTheFollowingNode)
{
  ITEM a{1, nullptr}, b{2, nullptr}, c{3, nullptr};
  LIST<ITEM> list;
  list.append(&a);
  auto* nb = list.append(&b);
  auto* nc = list.append(&c);

  EXPECT_EQ(list.remove(nb), nc);  // middle
  EXPECT_EQ(walk(list), (std::vector<ITEM*>{&a, &c}));
  EXPECT_EQ(walk_back(list), (std::vector<ITEM*>{&c, &a}));

  EXPECT_EQ(list.remove(nc), nullptr);  // tail, though a node remains
  EXPECT_EQ(list.get_count(), 1);

  auto* na2 = list.first();
  EXPECT_EQ(list.remove(na2), nullptr);  // only node
  EXPECT_EQ(list.get_count(), 0);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  // Removing null is accepted and returns null.
  EXPECT_EQ(list.remove(nullptr), nullptr);
}

TEST(List, RemovingHeadOfTwoLeavesOneClean)
{
  ITEM a{1, nullptr}, b{2, nullptr};
  LIST<ITEM> list;
  auto* na = list.append(&a);
  auto* nb = list.append(&b);
  EXPECT_EQ(list.remove(na), nb);
  EXPECT_EQ(list.first(), nb);
  EXPECT_EQ(list.last(), nb);
  EXPECT_EQ(nb->prev, nullptr);
}

TEST(List, RemoveWhileWalking)
{
  LIST<int> list;
  for (int i = 0; i < 10; ++i)
    list.append(i);
  // remove hands back the next node, so the loop resumes there without touching the removed one,
  // while kept nodes advance through next. The odd values 1, 3, 5, 7 and 9 go, which leaves five.
  for (auto* n = list.first(); n;)
    n = (n->get_data() % 2) ? list.remove(n) : n->next;
  EXPECT_EQ(walk(list), (std::vector<int>{0, 2, 4, 6, 8}));
  EXPECT_EQ(list.get_count(), 5);
}

TEST(List, RemoveDataTakesTheNodeNearerTheHead)
{
  ITEM a{1, nullptr}, b{2, nullptr};
  LIST<ITEM> list;
  list.append(&a);
  list.append(&b);
  // The same pointer is stored twice; remove_data takes only the match nearest the head, so the
  // later copy stays after b.
  list.append(&a);
  list.remove_data(&a);
  EXPECT_EQ(walk(list), (std::vector<ITEM*>{&b, &a}));
  EXPECT_EQ(list.remove_data(nullptr), nullptr);
  EXPECT_EQ(list.get_count(), 2);
}

TEST(List, GetNthBounds)
{
  LIST<int> list;
  EXPECT_EQ(list.get_nth(0), nullptr);
  for (int i = 10; i < 13; ++i)
    list.append(i);
  struct CASE {
    int n;
    bool found;
    int value;
  } cases[] = {{-1, false, 0}, {0, true, 10}, {2, true, 12}, {3, false, 0}, {1000, false, 0}};
  for (const CASE& c : cases) {
    auto* node = list.get_nth(c.n);
    EXPECT_EQ(node != nullptr, c.found) << c.n;
    if (node) {
      EXPECT_EQ(node->get_data(), c.value) << c.n;
    }
  }
}

TEST(List, ClearAndDestructorLeaveElementsAlive)
{
  bool freed_a = false, freed_b = false;
  ITEM* a = new ITEM{1, &freed_a};
  ITEM* b = new ITEM{2, &freed_b};
  {
    LIST<ITEM> list;
    list.append(a);
    list.clear();
    EXPECT_EQ(list.get_count(), 0);
    EXPECT_EQ(list.first(), nullptr);
    list.append(b);  // usable after clear
    EXPECT_EQ(list.get_count(), 1);
  }
  // Neither clear nor the list's destruction at the end of the block deleted the elements, so the
  // test frees them itself.
  EXPECT_FALSE(freed_a);
  EXPECT_FALSE(freed_b);
  delete a;
  delete b;
}

TEST(List, IntListHoldsValuesNotPointers)
{
  LIST<int> list;
  list.append(0);
  list.append(-7);
  // INT_MAX checks that large values come back intact.
  list.append(0x7fffffff);
  EXPECT_EQ(walk(list), (std::vector<int>{0, -7, 0x7fffffff}));
  EXPECT_NE(list.find(-7), nullptr);
  EXPECT_EQ(list.find(5), nullptr);
  // set_data writes through the node, so get_nth sees the new value.
  list.first()->set_data(42);
  EXPECT_EQ(list.get_nth(0)->get_data(), 42);
}

TEST(List, CannotBeCopied)
{
  EXPECT_FALSE(std::is_copy_constructible<LIST<int>>::value);
  EXPECT_FALSE(std::is_copy_assignable<LIST<int>>::value);
}
