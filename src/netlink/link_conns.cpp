/*
 * Keeps the list of open reliable connections and hands each connection call to that connection's
 * driver. Opening and accepting put a heap connection at the front of a singly linked list behind
 * the dummy conn_head, and closing and stopping call the driver's close_conn, unlink it and free
 * it, all under conn_lock. The status field allows listen or connect only from idle and accept
 * only while listening, and a peer is reported only once connected.
 */
#include <cstdlib>
#include <cstring>

#include "netlink/link.h"
#include "netlink/link_core.h"
#include "netlink/link_internal.h"
#include "platform/clock.h"

namespace {
struct CONN_NODE {
  CONN_NODE* next;
  LINK_CONN* conn;
};

// The dummy head's own conn stays null and its next is the first node, so removal can treat the
// first node like any other.
CONN_NODE conn_head = {nullptr, nullptr};
void* conn_lock = nullptr;
}  // namespace

void link_conns_start()
{
  conn_head.next = nullptr;
  conn_lock = link_lock_create();
}

void link_conns_stop()
{
  link_lock(conn_lock);
  while (conn_head.next) {
    CONN_NODE* node = conn_head.next;
    conn_head.next = node->next;
    if (node->conn->driver && node->conn->driver->close_conn)
      node->conn->driver->close_conn(node->conn);
    std::free(node->conn);
    std::free(node);
  }
  link_unlock(conn_lock);
  link_reliable_drop_lingering();
  link_lock_destroy(conn_lock);
  conn_lock = nullptr;
}

// The copy is taken under the lock, so a caller may close connections while walking it.
std::vector<LINK_CONN*> link_open_conns()
{
  std::vector<LINK_CONN*> conns;
  link_lock(conn_lock);
  for (CONN_NODE* n = conn_head.next; n; n = n->next)
    conns.push_back(n->conn);
  link_unlock(conn_lock);
  return conns;
}

LINK_CONN* link_open_conn(int driver_id, const char* binding)
{
  LINK_CALL_SCOPE scope;
  // Returns null when the layer is not started, when the id names no driver, or when the driver
  // cannot open connections.
  LINK_DRIVER* d = link_started() ? link_driver_by_id(driver_id) : nullptr;
  if (!d || !d->open_conn)
    return nullptr;
  link_lock(conn_lock);
  CONN_NODE* node = static_cast<CONN_NODE*>(std::malloc(sizeof(CONN_NODE)));
  LINK_CONN* conn = static_cast<LINK_CONN*>(std::calloc(1, sizeof(LINK_CONN)));
  if (!node || !conn) {
    std::free(node);
    std::free(conn);
    link_unlock(conn_lock);
    return nullptr;
  }
  conn->status = LINK_STATUS_IDLE;
  conn->driver_id = driver_id;
  conn->driver = d;
  node->conn = conn;
  // The node is linked before the driver's open_conn runs. The lock is still held, so on failure
  // the node is still first and is unlinked by resetting the head.
  node->next = conn_head.next;
  conn_head.next = node;
  if (d->open_conn(conn, binding) != 0) {
    conn_head.next = node->next;
    std::free(node);
    std::free(conn);
    conn = nullptr;
  }
  link_unlock(conn_lock);
  return conn;
}

int link_close_conn(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  if (!conn || !link_started())
    return -1;
  link_lock(conn_lock);
  // Starting at the dummy head leaves prev just before the matching node. A connection not on the
  // list, including one already closed, gives -1 and is not touched.
  CONN_NODE* prev = &conn_head;
  while (prev->next && prev->next->conn != conn)
    prev = prev->next;
  CONN_NODE* node = prev->next;
  if (!node) {
    link_unlock(conn_lock);
    return -1;
  }
  if (conn->driver && conn->driver->close_conn)
    conn->driver->close_conn(conn);
  prev->next = node->next;
  std::free(node);
  std::free(conn);
  link_unlock(conn_lock);
  return 0;
}

int link_listen(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_IDLE || conn->driver->listen(conn) != 0)
    return -1;
  conn->status = LINK_STATUS_LISTENING;
  return 0;
}

LINK_CONN* link_accept(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_LISTENING)
    return nullptr;
  // The driver fills a zeroed stack connection, which is copied to the heap only after accept
  // succeeds; a nonzero result means a connection was taken.
  LINK_CONN scratch;
  std::memset(&scratch, 0, sizeof scratch);
  scratch.driver_id = conn->driver_id;
  scratch.driver = conn->driver;
  scratch.status = LINK_STATUS_IDLE;
  if (conn->driver->accept(conn, &scratch) == 0)
    return nullptr;
  scratch.status = LINK_STATUS_CONNECTED;
  link_lock(conn_lock);
  CONN_NODE* node = static_cast<CONN_NODE*>(std::malloc(sizeof(CONN_NODE)));
  LINK_CONN* made = static_cast<LINK_CONN*>(std::malloc(sizeof(LINK_CONN)));
  if (!node || !made) {
    std::free(node);
    std::free(made);
    link_unlock(conn_lock);
    // When memory fails, the accepted connection is still closed through its driver, so it is not
    // left open with nothing owning it.
    scratch.driver->close_conn(&scratch);
    return nullptr;
  }
  *made = scratch;
  node->conn = made;
  node->next = conn_head.next;
  conn_head.next = node;
  link_unlock(conn_lock);
  return made;
}

int link_connect(LINK_CONN* conn, const char* target)
{
  LINK_CALL_SCOPE scope;
  if (!conn || conn->status != LINK_STATUS_IDLE || conn->driver->connect(conn, target) != 0)
    return -1;
  conn->status = LINK_STATUS_CONNECTING;
  return 0;
}

int link_check_connect(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  if (!conn)
    return -1;
  if (conn->status == LINK_STATUS_CONNECTED)
    return 1;
  if (conn->status != LINK_STATUS_CONNECTING)
    return -1;
  int r = conn->driver->check_connect(conn);
  if (r > 0) {
    conn->status = LINK_STATUS_CONNECTED;
    return 1;
  }
  if (r < 0) {
    // A failed attempt puts the connection back to idle, so link_connect may be tried again.
    conn->status = LINK_STATUS_IDLE;
    return -1;
  }
  return 0;
}

// Returns 0 once connected and -1 when connect or a check fails. Returns 1 when the callback
// returns nonzero or the time runs out, and negative seconds means no limit.
int link_connect_until_or_timeout(LINK_CONN* conn, const char* target, int (*callback)(), int seconds)
{
  if (link_connect(conn, target) != 0)
    return -1;
  uint32_t start = link_time();
  for (;;) {
    int r = link_check_connect(conn);
    if (r > 0)
      return 0;
    if (r < 0)
      return -1;
    if (callback && callback() != 0)
      return 1;
    // With seconds = 5 it stops once 5000 ms have passed since connect. The unsigned difference of
    // link_time values stays right across a wrap.
    if (seconds >= 0 && link_time() - start >= uint32_t(seconds) * 1000u)
      return 1;
    uint32_t wait_start = link_time();
    while (link_time() - wait_start < 1000u)
      platform_sleep_ms(1);
  }
}

int link_connect_and_wait(LINK_CONN* conn, const char* target, int seconds)
{
  // A negative time becomes 0, so this checks once and returns 1 unless that check found the
  // connection connected or failed.
  return link_connect_until_or_timeout(conn, target, nullptr, seconds < 0 ? 0 : seconds);
}

int link_connect_until(LINK_CONN* conn, const char* target, int (*callback)())
{
  return link_connect_until_or_timeout(conn, target, callback, -1);
}

int link_send_reliable(LINK_CONN* conn, const void* data, int size)
{
  LINK_CALL_SCOPE scope;
  return conn->driver->send_reliable(conn, data, size);
}

int link_receive_reliable(LINK_CONN* conn, void* buffer, int max)
{
  LINK_CALL_SCOPE scope;
  return conn->driver->receive_reliable(conn, buffer, max);
}

int link_query_reliable(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  return conn->driver->query_reliable(conn);
}

int link_skip_reliable(LINK_CONN* conn)
{
  LINK_CALL_SCOPE scope;
  return conn->driver->skip_reliable(conn);
}

int link_conn_counts(LINK_CONN* conn, int* in_count, int* out_count)
{
  LINK_CALL_SCOPE scope;
  return conn->driver->conn_counts(conn, in_count, out_count);
}

const char* link_get_peer(LINK_CONN* conn)
{
  return conn && conn->status == LINK_STATUS_CONNECTED ? conn->peer : nullptr;
}

int link_conn_driver_id(LINK_CONN* conn) { return conn ? link_driver_id_of(conn->driver) : -1; }
