#include "netlink/link_host_counts.h"

#include <cstdlib>

#include "netlink/link_internal.h"

namespace reliable {
namespace {
// Entries that gave way and still count: four for each of 1,024 hosts at
// their limit. A flood from more hosts fills it; waiting entries then keep
// their places until their lifetime ends, and no host is forgotten early.
const uint32_t MAX_KEPT = 4096;
// Twice the hosts that can be counted at once (the kept entries' and the
// few waiting ones'), so that a probe soon finds a free slot.
const uint32_t SLOTS = 2 * MAX_KEPT;
const uint32_t MAX_HOSTS = MAX_KEPT + 64;

struct SLOT {
  uint64_t key;  // 0: free
  uint32_t count;
};

struct KEPT {
  uint64_t key;
  uint32_t created;
};

// A host stands for itself by a 64-bit hash of its text; two hosts that
// shared one would only be counted together, never less.
uint64_t key_of(const char* address)
{
  const size_t n = link_host_length(address);
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; i++) {
    h ^= uint8_t(address[i]);
    h *= 1099511628211ull;
  }
  return h ? h : 1;
}
}  // namespace

struct HOST_COUNTS {
  SLOT slots[SLOTS];
  uint32_t hosts;
  KEPT kept[MAX_KEPT];  // a ring, oldest first
  uint32_t first;
  uint32_t kept_count;
};

namespace {
uint32_t home_of(uint64_t key) { return uint32_t(key) & (SLOTS - 1); }

// The slot that holds the key, or the free slot where it would go.
uint32_t find(const HOST_COUNTS* c, uint64_t key)
{
  uint32_t i = home_of(key);
  while (c->slots[i].key != 0 && c->slots[i].key != key)
    i = (i + 1) & (SLOTS - 1);
  return i;
}

// Frees a slot and moves later slots of its probe run back, so that no
// lookup stops short at the gap.
void erase(HOST_COUNTS* c, uint32_t i)
{
  uint32_t j = i;
  for (;;) {
    c->slots[i] = SLOT();
    for (;;) {
      j = (j + 1) & (SLOTS - 1);
      if (c->slots[j].key == 0)
        return;
      // The entry at j may fill the gap at i unless its home lies after i,
      // up to j, going round.
      const uint32_t home = home_of(c->slots[j].key);
      if (((j - home) & (SLOTS - 1)) >= ((j - i) & (SLOTS - 1)))
        break;
    }
    c->slots[i] = c->slots[j];
    i = j;
  }
}

void remove_key(HOST_COUNTS* c, uint64_t key)
{
  const uint32_t i = find(c, key);
  if (c->slots[i].key == 0)
    return;
  if (--c->slots[i].count == 0) {
    erase(c, i);
    c->hosts--;
  }
}
}  // namespace

HOST_COUNTS* host_counts_create() { return static_cast<HOST_COUNTS*>(std::calloc(1, sizeof(HOST_COUNTS))); }

void host_counts_destroy(HOST_COUNTS* counts) { std::free(counts); }

int host_count(const HOST_COUNTS* counts, const char* address)
{
  return int(counts->slots[find(counts, key_of(address))].count);
}

bool host_count_add(HOST_COUNTS* counts, const char* address)
{
  const uint64_t key = key_of(address);
  const uint32_t i = find(counts, key);
  if (counts->slots[i].key == 0) {
    if (counts->hosts >= MAX_HOSTS)
      return false;
    counts->slots[i].key = key;
    counts->hosts++;
  }
  counts->slots[i].count++;
  return true;
}

void host_count_remove(HOST_COUNTS* counts, const char* address) { remove_key(counts, key_of(address)); }

bool host_count_keep(HOST_COUNTS* counts, const char* address, uint32_t created)
{
  if (counts->kept_count >= MAX_KEPT)
    return false;
  KEPT& k = counts->kept[(counts->first + counts->kept_count) % MAX_KEPT];
  k.key = key_of(address);
  k.created = created;
  counts->kept_count++;
  return true;
}

void host_counts_expire(HOST_COUNTS* counts, uint32_t now, uint32_t lifetime)
{
  // Entries give way oldest first, so the ring is in order of creation.
  while (counts->kept_count > 0) {
    const KEPT& k = counts->kept[counts->first];
    if (uint32_t(now - k.created) <= lifetime)
      break;
    remove_key(counts, k.key);
    counts->first = (counts->first + 1) % MAX_KEPT;
    counts->kept_count--;
  }
}

}  // namespace reliable
