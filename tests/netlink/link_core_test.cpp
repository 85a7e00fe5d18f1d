/*
 * Tests the link layer through its public calls: driver registry and detection, driver-list bit
 * sets (bit n stands for driver id n), the connection status machine over the Local Host driver,
 * channels, lock and timer hooks, host and port joining, and config reading. Most tests start the
 * layer with link_init inside a temporary directory and end it with link_shutdown. The LinkStatus
 * tests share LINK_FIXTURE. Hooks for locks and the timer are set before or after link_init, and
 * the tests check that shutdown forgets them so the next start uses the built-in ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "link_test_tools.h"
#include "netlink/link_reliable.h"
#include "platform/clock.h"

namespace {
// Builds a driver list holding the given ids; callers release it with link_driver_list_destroy.
LINK_DRIVER_LIST* make_list(std::initializer_list<int> ids)
{
  LINK_DRIVER_LIST* list = link_driver_list_create();
  for (int id : ids)
    link_driver_list_add(list, id);
  return list;
}

TEST(LinkLifecycle, InitAndShutdownAreHarmlessWhenRepeated)
{
  TEMP_DIR temp;
  // Shutting down a layer that was never started reports 1 rather than failing.
  EXPECT_EQ(link_shutdown(), 1);
  ASSERT_EQ(link_init(), 0);
  LINK_DRIVER* local = link_driver_by_id(LINK_DRIVER_LOCAL_HOST);
  // A second init while running returns 0 without registering the drivers again.
  EXPECT_EQ(link_init(), 0);
  // Registering again would put a second entry in front of the first.
  EXPECT_EQ(link_driver_by_id(LINK_DRIVER_LOCAL_HOST), local);
  EXPECT_EQ(link_shutdown(), 0);
  // Only the first shutdown returns 0; after it the registry is empty, so lookups give null.
  EXPECT_EQ(link_shutdown(), 1);
  EXPECT_EQ(link_driver_by_id(LINK_DRIVER_LOCAL_HOST), nullptr);
  // A second life starts from scratch.
  ASSERT_EQ(link_init(), 0);
  // After a restart the same driver object comes back, so a pointer kept across the restart still
  // compares equal.
  EXPECT_EQ(link_driver_by_id(LINK_DRIVER_LOCAL_HOST), local);
  EXPECT_EQ(link_shutdown(), 0);
}

TEST(LinkLifecycle, RegistryHoldsTheElevenDrivers)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  struct ROW {
    int id;
    const char* name;
    const char* description;
    int class_id;
  };
  // Each row gives id, name, description and class; drivers of one family, such as the three IPX
  // drivers, share a class. Id 10 is deliberately absent.
  const ROW rows[] = {
      {1, "No network", "No networking", 0},
      {2, "Local Host", "Local Host driver", 4},
      {3, "Winsock from DOS", "Dummy driver", 1},
      {4, "Winsock from Windows", "Internet driver", 1},
      {5, "Berkeley Sockets", "Internet driver", 1},
      {6, "IPX from DOS", "Dummy driver", 2},
      {7, "IPX in Windows", "IPX driver", 2},
      {8, "IPX in Linux", "IPX driver", 2},
      {9, "Serial ports in DOS", "Dummy driver", 3},
      {11, "Serial ports in Linux", "Dummy driver", 3},
      {12, "Serial ports in BeOS", "Dummy driver", 3},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.id);
    LINK_DRIVER* d = link_driver_by_id(r.id);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, r.name);
    EXPECT_STREQ(d->description, r.description);
    EXPECT_EQ(link_driver_class(r.id), r.class_id);
    EXPECT_EQ(link_driver_id_of(d), r.id);
    // Every driver has connections: its own or the reliable layer's.
    EXPECT_NE(d->open_conn, nullptr);
  }
  // An unregistered id gives a null driver and class -1.
  EXPECT_EQ(link_driver_by_id(10), nullptr);
  EXPECT_EQ(link_driver_class(10), -1);
  // A zeroed driver that was never registered has no id.
  LINK_DRIVER stray = {};
  EXPECT_EQ(link_driver_id_of(&stray), -1);

  // Only Local Host, the Internet driver and "No network" can run here.
  LINK_DRIVER_LIST* all = make_list({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12});
  // Of all eleven, only ids 1, 2 and 4 are detected, so bits are 2 + 4 + 16 = 22.
  LINK_DRIVER_LIST* found = link_detect_drivers(all);
  EXPECT_EQ(found->bits, (1u << 1) | (1u << 2) | (1u << 4));
  link_driver_list_destroy(all);
  link_shutdown();
}

TEST(LinkLifecycle, StartUpSetGivesLocalHostAndInternet)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  // Berkeley Sockets (5) is asked for but not detected here, leaving bits 4 + 16 = 20.
  LINK_DRIVER_LIST* wanted = make_list({4, 5, 2});
  LINK_DRIVER_LIST* detected = link_detect_drivers(wanted);
  EXPECT_EQ(detected->bits, (1u << 2) | (1u << 4));
  // The layer's own set may be passed back in.
  LINK_DRIVER_LIST* started = link_init_drivers(detected);
  EXPECT_EQ(started->bits, (1u << 2) | (1u << 4));
  // Names come in id order and end at an entry with id -1 and a null name; the caller frees the
  // array.
  LINK_DRIVER_NAME* names = link_get_driver_names(started);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names[0].id, 2);
  EXPECT_STREQ(names[0].name, "Local Host");
  EXPECT_EQ(names[1].id, 4);
  EXPECT_STREQ(names[1].name, "Winsock from Windows");
  EXPECT_EQ(names[2].id, -1);
  EXPECT_EQ(names[2].name, nullptr);
  std::free(names);
  // Starting a driver that detection rejected returns 0, while No network detects and starts with
  // 1.
  EXPECT_EQ(link_init_driver(5), 0);
  EXPECT_EQ(link_detect_driver(1), 1);
  EXPECT_EQ(link_init_driver(1), 1);
  link_driver_list_destroy(wanted);
  link_shutdown();
}

TEST(LinkLifecycle, RegisteringWithoutIdTakesEightToFifteen)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  // Static, because the registry keeps pointers to these drivers until shutdown, after the loop's
  // scope.
  static LINK_DRIVER extra[5];
  // 8, 9, 11 and 12 are built-in drivers.
  const int expected[] = {10, 13, 14, 15, 0};
  // Free ids are 10, 13, 14 and 15; the fifth registration finds none left and gets 0.
  for (int i = 0; i < 5; i++) {
    // Reset each entry because registration fills its connection slots and static storage keeps
    // them between runs.
    extra[i] = LINK_DRIVER();
    extra[i].name = "extra";
    EXPECT_EQ(link_register_driver(0, &extra[i]), expected[i]) << i;
  }
  // Registration gave them the reliable layer's connection slots.
  EXPECT_NE(extra[0].send_reliable, nullptr);
  // An explicit id is not tested for use; the newest entry is found first.
  EXPECT_EQ(link_register_driver(2, &extra[4]), 2);
  // The lookup returns the latest entry for id 2, hiding the built-in Local Host driver.
  EXPECT_EQ(link_driver_by_id(2), &extra[4]);
  link_shutdown();
}

// Callback for the list walk: records each id and returns nonzero at 9 to stop the walk there.
int collect(int id, void* context)
{
  std::string* s = static_cast<std::string*>(context);
  *s += std::to_string(id) + ",";
  return id == 9 ? 1 : 0;
}

TEST(LinkLists, SetOperations)
{
  LINK_DRIVER_LIST* a = make_list({2, 4, 9, 12});
  LINK_DRIVER_LIST* b = make_list({4, 5});
  EXPECT_EQ(link_driver_list_count(a), 4);
  EXPECT_EQ(link_driver_list_contains(a, 9), 1);
  EXPECT_EQ(link_driver_list_contains(a, 5), 0);
  std::string seen;
  // The walk stops after 9, so 12 is never seen; a stopped walk returns 0.
  EXPECT_EQ(link_driver_list_for_each(a, collect, &seen), 0);
  EXPECT_EQ(seen, "2,4,9,");
  // add_all takes the union: bits 2, 4, 5, 9 and 12. remove_all then takes away 4 and 5.
  link_driver_list_add_all(a, b);
  EXPECT_EQ(a->bits, (1u << 2) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 12));
  link_driver_list_remove_all(a, b);
  EXPECT_EQ(a->bits, (1u << 2) | (1u << 9) | (1u << 12));
  seen.clear();
  link_driver_list_remove(a, 9);
  // Without 9 the walk runs to the end and returns 1.
  EXPECT_EQ(link_driver_list_for_each(a, collect, &seen), 1);
  EXPECT_EQ(seen, "2,12,");
  EXPECT_EQ(link_driver_list_clear(a), 1);
  EXPECT_EQ(link_driver_list_count(a), 0);
  link_driver_list_destroy(a);
  link_driver_list_destroy(b);
}

class LinkStatus : public LINK_FIXTURE {};

TEST_F(LinkStatus, ChannelsAndConnsNotInTheListsAreRefused)
{
  // An unknown channel closes with 1 but an unknown conn with -1: the two calls use different
  // failure codes.
  LINK_CHANNEL stray_channel = {};
  EXPECT_EQ(link_close_channel(&stray_channel), 1);
  LINK_CONN stray_conn = {};
  EXPECT_EQ(link_close_conn(&stray_conn), -1);
  EXPECT_EQ(link_open_channel(10, nullptr), nullptr);
  EXPECT_EQ(link_open_conn(10, nullptr), nullptr);
  // "abc" is no Local Host port text, so neither a channel nor a conn opens.
  EXPECT_EQ(link_open_channel(LINK_DRIVER_LOCAL_HOST, "abc"), nullptr);
  EXPECT_EQ(link_open_conn(LINK_DRIVER_LOCAL_HOST, "abc"), nullptr);
  EXPECT_EQ(link_get_local_address(nullptr), nullptr);
}

TEST_F(LinkStatus, StatusMachineOverLocalHost)
{
  // The server is opened with an empty address and the client with none; only the server later
  // listens.
  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  LINK_CONN* client = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_TRUE(server && client);
  EXPECT_EQ(server->status, LINK_STATUS_IDLE);
  EXPECT_EQ(link_conn_driver_id(server), LINK_DRIVER_LOCAL_HOST);
  EXPECT_EQ(link_check_connect(client), -1);  // idle
  EXPECT_EQ(link_accept(server), nullptr);    // idle: the driver isn't asked
  EXPECT_EQ(link_get_peer(server), nullptr);

  EXPECT_EQ(link_listen(server), 0);
  EXPECT_EQ(server->status, LINK_STATUS_LISTENING);
  // A listening conn refuses a second listen and a connect, and its status stays LISTENING.
  EXPECT_EQ(link_listen(server), -1);
  EXPECT_EQ(link_connect(server, "0"), -1);
  EXPECT_EQ(server->status, LINK_STATUS_LISTENING);
  EXPECT_EQ(link_check_connect(server), -1);
  EXPECT_EQ(link_get_peer(server), nullptr);

  // The client targets the text "0", which the listening server answers.
  EXPECT_EQ(link_connect(client, "0"), 0);
  EXPECT_EQ(client->status, LINK_STATUS_CONNECTING);
  EXPECT_EQ(link_listen(client), -1);
  EXPECT_EQ(link_get_peer(client), nullptr);

  LINK_CONN* accepted = nullptr;
  // Each step moves the fake clock by 10 ms, up to 50 steps, until the server has accepted and the
  // client reports connected; querying the client's reliable layer lets its handshake progress.
  for (int step = 0; step < 50 && (!accepted || link_check_connect(client) != 1); step++) {
    fake_timer_advance(10);
    if (!accepted)
      accepted = link_accept(server);
    link_check_connect(client);
    link_query_reliable(client);
  }
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->status, LINK_STATUS_CONNECTED);
  EXPECT_EQ(client->status, LINK_STATUS_CONNECTED);
  EXPECT_EQ(link_check_connect(client), 1);
  EXPECT_EQ(link_check_connect(accepted), 1);
  // A connected conn refuses another connect.
  EXPECT_EQ(link_connect(client, "0"), -1);
  // The client's peer is the server's new channel; the accepted conn's peer
  // is the client's channel.
  EXPECT_STREQ(link_get_peer(client), link_get_local_address(link_reliable_channel(accepted)));
  EXPECT_STREQ(link_get_peer(accepted), link_get_local_address(link_reliable_channel(client)));

  char out[LINK_ADDRESS_SIZE];
  // The peer's host joined with port 77; a Local Host peer is a bare port text, so only "77"
  // remains. The server has no peer and gets -1.
  EXPECT_EQ(link_address_from_peer(client, ":77", out, sizeof out), 0);
  EXPECT_STREQ(out, "77");
  EXPECT_EQ(link_address_from_peer(server, ":77", out, sizeof out), -1);

  EXPECT_EQ(link_close_conn(accepted), 0);
  EXPECT_EQ(link_close_conn(client), 0);
  EXPECT_EQ(link_close_conn(server), 0);
  // A conn already closed is no longer in the lists and is refused.
  EXPECT_EQ(link_close_conn(server), -1);
}

TEST_F(LinkStatus, ConnectRefusedByTheDriverLeavesTheConnIdle)
{
  LINK_CONN* c = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(c, nullptr);
  // The driver rejects "abc", so the status does not move to CONNECTING.
  EXPECT_EQ(link_connect(c, "abc"), -1);
  EXPECT_EQ(c->status, LINK_STATUS_IDLE);
  EXPECT_EQ(link_connect_and_wait(c, "xyz", 1), -1);
}

TEST_F(LinkStatus, TargetTooLongKeepsTheOldTarget)
{
  LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(link_set_target(ch, "42"), 0);
  // 128 characters exceed the target field; the call fails and the old "42" stays.
  std::string long_text(128, '7');
  EXPECT_NE(link_set_target(ch, long_text.c_str()), 0);
  EXPECT_STREQ(ch->target, "42");
  // 127 characters still fit.
  EXPECT_EQ(link_set_target(ch, long_text.substr(0, 127).c_str()), 0);
  EXPECT_EQ(std::strlen(ch->target), 127u);
  // A refused text stands in the target all the same.
  EXPECT_EQ(link_set_target(ch, "x1"), -1);
  EXPECT_STREQ(ch->target, "x1");
}

TEST_F(LinkStatus, ShutdownClosesWhatIsStillOpen)
{
  // Left open on purpose; AddressSanitizer's leak check catches what
  // shutdown would forget.
  ASSERT_NE(link_open_channel(LINK_DRIVER_LOCAL_HOST, nullptr), nullptr);
  ASSERT_NE(link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr), nullptr);
  LINK_CONN* c = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(link_listen(c), 0);
  LINK_CONN* d = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  EXPECT_EQ(link_connect(d, "0"), 0);
  // d is left connecting with a reliable message queued, so shutdown has to release pending data
  // too.
  EXPECT_EQ(link_send_reliable(d, "x", 1), 0);
}

TEST_F(LinkStatus, NoNetworkDriverAnswersAsStubs)
{
  // The No network driver accepts any address text and reports its own address as "(n/a)".
  LINK_CHANNEL* ch = link_open_channel(LINK_DRIVER_NONE, "anything");
  ASSERT_NE(ch, nullptr);
  EXPECT_STREQ(link_get_local_address(ch), "(n/a)");
  EXPECT_EQ(link_send(ch, "x", 1), 0);
  EXPECT_EQ(link_query(ch), 0);
  LINK_CONN* c = link_open_conn(LINK_DRIVER_NONE, nullptr);
  ASSERT_NE(c, nullptr);
  // Stub conns refuse listen, connect and sends.
  EXPECT_EQ(link_listen(c), -1);
  EXPECT_EQ(link_connect(c, "x"), -1);
  EXPECT_EQ(link_send_reliable(c, "x", 1), -1);
  // Both counts start at 5 so the test shows the call writes zero into them.
  int in = 5, out = 5;
  EXPECT_EQ(link_conn_counts(c, &in, &out), 0);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
}

TEST_F(LinkStatus, WaitForDataFindsTheChannelThatHoldsADatagram)
{
  LINK_CHANNEL* a = link_open_channel(LINK_DRIVER_LOCAL_HOST, "30");
  LINK_CHANNEL* b = link_open_channel(LINK_DRIVER_LOCAL_HOST, "31");
  ASSERT_TRUE(a && b);
  int is_conn = -1;
  // Nothing has been sent yet, so no channel is returned.
  EXPECT_EQ(link_wait_for_data(0, &is_conn), nullptr);
  EXPECT_EQ(link_set_target(a, "31"), 0);
  EXPECT_EQ(link_send(a, "hi", 2), 0);
  // The datagram a sent to port 31 is found on b, and is_conn 0 marks a channel rather than a
  // conn.
  EXPECT_EQ(link_wait_for_data(0, &is_conn), b);
  EXPECT_EQ(is_conn, 0);
}

TEST_F(LinkStatus, WaitForDataOutlivesALingeringConnThatEndsDuringTheWalk)
{
  // A closed conn whose message no one acknowledges lingers on its channel;
  // once its time is up, the first link call of the walk ends it. The walk
  // must not query that channel afterwards (AddressSanitizer sees it).
  LINK_CONN* c = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(link_connect(c, "0"), 0);
  ASSERT_EQ(link_send_reliable(c, "x", 1), 0);
  // No peer acknowledges "x", so the closed conn lingers, as the count of 1 shows.
  ASSERT_EQ(link_close_conn(c), 0);
  ASSERT_EQ(link_reliable_lingering_count(), 1);
  LINK_CHANNEL* quiet = link_open_channel(LINK_DRIVER_LOCAL_HOST, "33");
  ASSERT_NE(quiet, nullptr);
  // 2001 ms of fake time is enough for the lingering conn to time out during the next walk.
  fake_timer_advance(2001);
  int is_conn = -1;
  EXPECT_EQ(link_wait_for_data(0, &is_conn), nullptr);
  EXPECT_EQ(link_reliable_lingering_count(), 0);
}

TEST_F(LinkStatus, AddressPreparationWithoutHookCopiesTheText)
{
  char out[LINK_ADDRESS_SIZE] = "";
  // The Internet driver prepares the address at once: the text is copied to out and the check
  // reports 1, finished. A null prep gives -1.
  LINK_ADDRESS_PREP* prep = link_start_address(LINK_DRIVER_WINSOCK_WIN, "127.0.0.1:5", out);
  ASSERT_NE(prep, nullptr);
  EXPECT_EQ(link_check_address(prep), 1);
  EXPECT_STREQ(out, "127.0.0.1:5");
  EXPECT_EQ(link_check_address(nullptr), -1);
}

// Lock hooks that count and catch a lock taken twice on one path, which the
// built-in lock would turn into a hang.
struct TEST_LOCK {
  // Nesting depth: above 1 means a second lock on one path, below 0 an unlock without a lock.
  int held;
};
// Process-wide counters, never reset; the exact checks below rely on this test installing the
// hooks only once.
int locks_made = 0, locks_taken = 0, locks_doubled = 0, locks_unbalanced = 0;
void* test_lock_create()
{
  locks_made++;
  return new TEST_LOCK{0};
}
void test_lock_destroy(void* l)
{
  if (static_cast<TEST_LOCK*>(l)->held != 0)
    locks_unbalanced++;
  delete static_cast<TEST_LOCK*>(l);
}
void test_lock(void* l)
{
  locks_taken++;
  // Post-increment: a nonzero old value means the lock was already held.
  if (static_cast<TEST_LOCK*>(l)->held++ != 0)
    locks_doubled++;
}
void test_unlock(void* l)
{
  if (--static_cast<TEST_LOCK*>(l)->held < 0)
    locks_unbalanced++;
}

TEST(LinkLocks, InstalledHooksAreUsedAndNoPathTakesALockTwice)
{
  TEMP_DIR temp;
  // Set before init so the locks init creates go through these hooks.
  link_set_lock_hooks(test_lock_create, test_lock_destroy, test_lock, test_unlock);
  ASSERT_EQ(link_init(), 0);
  fake_timer_install();
  fake_timer_set(100);
  link_init_driver(LINK_DRIVER_LOCAL_HOST);
  EXPECT_EQ(locks_made, 3);  // channels, conns, Local Host ports

  LINK_CONN* server = link_open_conn(LINK_DRIVER_LOCAL_HOST, "");
  LINK_CONN* client = link_open_conn(LINK_DRIVER_LOCAL_HOST, nullptr);
  link_listen(server);
  link_connect(client, "0");
  LINK_CONN* accepted = nullptr;
  // Up to 100 steps of 10 ms until the server accepts.
  for (int step = 0; step < 100 && !accepted; step++) {
    fake_timer_advance(10);
    accepted = link_accept(server);
    if (link_check_connect(client) == 1)
      link_query_reliable(client);
  }
  ASSERT_NE(accepted, nullptr);
  link_send_reliable(client, "last", 4);
  link_close_conn(client);  // lingers: later calls service it
  // 3000 ms lets the lingering client expire; the following wait services it and ends it.
  fake_timer_advance(3000);
  int is_conn = 0;
  link_wait_for_data(0, &is_conn);
  EXPECT_EQ(link_reliable_lingering_count(), 0);
  link_close_conn(accepted);
  EXPECT_GT(locks_taken, 10);
  link_shutdown();
  EXPECT_EQ(locks_doubled, 0);
  EXPECT_EQ(locks_unbalanced, 0);
  // Shutdown forgot the hooks: the next start uses the built-in lock.
  int made = locks_made;
  ASSERT_EQ(link_init(), 0);
  // No lock was made through the hook, so the built-in lock is in use.
  EXPECT_EQ(locks_made, made);
  link_shutdown();
}

TEST(LinkJoin, JoinsHostOfOneTextWithPortOfAnother)
{
  struct ROW {
    const char* a;
    const char* b;
    int result;
    const char* out;
  };
  // The host part is a up to and including its last colon, the port is b after its last colon. A
  // text without a colon contributes no host, so "0" and "7" give "7". Ports must be 1 to 65535,
  // at most five digits, with no sign or letters.
  const ROW rows[] = {
      {"h:24785", ":3012", 0, "h:3012"},
      {"h:24785", "3012", 0, "h:3012"},
      {"0", "7", 0, "7"},
      {"5", "9", 0, "9"},
      {"a:b:c", "x:y:7", 0, "a:b:7"},
      {"", ":65535", 0, "65535"},
      {"h:10", "abc", -1, nullptr},
      {"h:10", ":", -1, nullptr},
      {"h:10", "0", -1, nullptr},
      {"h:10", "65536", -1, nullptr},
      {"h:10", "123456", -1, nullptr},
      {"h:10", "12a", -1, nullptr},
      {"h:10", "-1", -1, nullptr},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " + " + r.b);
    char out[LINK_ADDRESS_SIZE];
    // Filled with '#' so a refused join can be seen to write nothing.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(link_join_host_port(r.a, r.b, out, sizeof out), r.result);
    if (r.out)
      EXPECT_STREQ(out, r.out);
    else
      EXPECT_EQ(out[0], '#');
  }
  char out[8];
  // Null inputs on either side are refused.
  EXPECT_EQ(link_join_host_port(nullptr, "1", out, sizeof out), -1);
  EXPECT_EQ(link_join_host_port("h:1", nullptr, out, sizeof out), -1);
}

TEST(LinkJoin, ResultThatDoesNotFitIsNotWritten)
{
  // Exactly sized heap buffers: AddressSanitizer sees any write past them.
  std::string host(120, 'h');
  host += ":1";
  for (int size : {1, 8, 125, 126}) {
    SCOPED_TRACE(size);
    char* out = static_cast<char*>(std::malloc(size_t(size)));
    std::memset(out, '#', size_t(size));
    // 121 host characters plus 4 port digits plus the terminator need 126 bytes; smaller buffers
    // are refused untouched.
    int expected = size >= 126 ? 0 : -1;  // 121 + "3012" + zero
    EXPECT_EQ(link_join_host_port(host.c_str(), "3012", out, size), expected);
    if (expected == 0)
      EXPECT_EQ(std::string(out), host.substr(0, 121) + "3012");
    else
      EXPECT_EQ(out[0], '#');
    std::free(out);
  }
  // An unterminated port text in the reply is bounded by its caller; a port
  // part of more than five digits is refused before anything is copied.
  std::string long_port(300, '9');
  char out[LINK_ADDRESS_SIZE];
  EXPECT_EQ(link_join_host_port("h:1", long_port.c_str(), out, sizeof out), -1);
  std::string long_host = std::string(300, 'h') + ":1";
  // A 302-character host cannot fit out, so the join is refused.
  EXPECT_EQ(link_join_host_port(long_host.c_str(), "5", out, sizeof out), -1);
}

TEST(LinkSameHost, HostsCompareWithoutTheirPorts)
{
  struct ROW {
    const char* a;
    const char* b;
    bool same;
  };
  const ROW rows[] = {
      {"127.0.0.1:24785", "127.0.0.1:3012", true},
      {"127.0.0.1:24785", "127.0.0.2:24785", false},
      // A host that starts with the other's is another host.
      {"127.0.0.1:1", "127.0.0.10:1", false},
      {"127.0.0.10:1", "127.0.0.1:1", false},
      {"a:b:1", "a:b:2", true},
      // Local Host port texts: each is a host of its own.
      {"5", "5", true},
      {"5", "6", false},
      {nullptr, "h:1", false},
      {"h:1", nullptr, false},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.a ? r.a : "(null)") + " / " + (r.b ? r.b : "(null)"));
    // A null text matches nothing.
    EXPECT_EQ(link_same_host(r.a, r.b), r.same);
  }
}

TEST(LinkTimer, BuiltInTimerAdvancesAcrossASleep)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  // The program's clock around it bounds what it may count, however long a
  // busy machine took over the sleep.
  const uint32_t outer_start = platform_ms();
  uint32_t before = link_time();
  platform_sleep_ms(200);
  uint32_t elapsed = link_time() - before;
  const uint32_t outer = platform_ms() - outer_start;
  // 195 leaves 5 ms slack for timer granularity below the 200 ms slept.
  EXPECT_GE(elapsed, 195u);
  EXPECT_LE(elapsed, outer);
  link_shutdown();
}

TEST(LinkTimer, ShutdownForgetsTheTimerHook)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  fake_timer_install();
  fake_timer_set(7);
  // With the fake hook installed, link_time reads the fake clock.
  EXPECT_EQ(link_time(), 7u);
  link_shutdown();
  ASSERT_EQ(link_init(), 0);
  fake_timer_set(7);
  // After the restart the fake value no longer shows, so the hook was dropped.
  EXPECT_NE(link_time(), 7u);
  link_shutdown();
}

TEST(LinkConfig, ReadsQueueSettingsAndSkipsOverlongLines)
{
  TEMP_DIR temp;
  ASSERT_EQ(link_init(), 0);
  // A missing file returns 1.
  EXPECT_EQ(link_read_config("missing.cfg"), 1);
  std::string text = "# comment\n[conns]\nconn_outqueue_size = 5\n";
  // A line longer than the reader's 1023 characters must not pass as a
  // pair: its tail spells one.
  text += std::string(1100, 'x') + "conn_inqueue_size=2\n";
  // Blanks around keys and values are trimmed. [conns] sets values for all drivers, and
  // [localhost] for Local Host alone.
  text += " conn_resend_rate = 250 \n[localhost]\nconn_inqueue_size=33\n[other]\nconn_outqueue_size=2\n";
  write_file("netlink.cfg", text);
  // Null reads netlink.cfg in the current directory, where it was just written.
  EXPECT_EQ(link_read_config(nullptr), 0);
  LINK_DRIVER* local = link_driver_by_id(LINK_DRIVER_LOCAL_HOST);
  ASSERT_NE(local->settings, nullptr);
  // The 5 and 33 written come back as 8 and 64, so stored queue sizes are not the raw values.
  EXPECT_EQ(local->settings->out_queue_size, 8);
  EXPECT_EQ(local->settings->in_queue_size, 64);
  EXPECT_EQ(local->settings->resend_interval, 250);
  LINK_DRIVER* internet = link_driver_by_id(LINK_DRIVER_WINSOCK_WIN);
  ASSERT_NE(internet->settings, nullptr);
  EXPECT_EQ(internet->settings->in_queue_size, 16);
  // A directory means its netlink.cfg.
  EXPECT_EQ(link_read_config(temp.path().c_str()), 0);
  link_shutdown();
  // The next start has the defaults again.
  ASSERT_EQ(link_init(), 0);
  // Null settings mean the driver uses the defaults.
  EXPECT_EQ(link_driver_by_id(LINK_DRIVER_LOCAL_HOST)->settings, nullptr);
  link_shutdown();
}

TEST(LinkConfig, LineOfExactlyTheLongestLengthIsRead)
{
  TEMP_DIR temp;
  // "conn_resend_rate = 250" padded with blanks (trimmed away) to a length.
  auto line = [](size_t length) {
    std::string l = "conn_resend_rate = 250";
    return l + std::string(length - l.size(), ' ');
  };
  struct ROW {
    size_t length;
    const char* end;
    int32_t rate;  // 500: the line was skipped
  };
  // 1023 characters are read whether or not a newline ends them; 1024 are skipped, leaving the
  // default rate of 500.
  const ROW rows[] = {
      {1023, "\n", 250}, {1023, "", 250}, {1024, "\n", 500}, {1024, "", 500},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::to_string(r.length) + (*r.end ? " with its line end" : " at the end of the file"));
    write_file("netlink.cfg", "[s]\n" + line(r.length) + r.end);
    FILE* f = std::fopen("netlink.cfg", "r");
    ASSERT_NE(f, nullptr);
    LINK_DRIVER d = {};
    // Reads only the pairs under section [s] into d's settings.
    EXPECT_EQ(link_reliable_load_settings(&d, f, "s"), 0);
    std::fclose(f);
    ASSERT_NE(d.settings, nullptr);
    EXPECT_EQ(d.settings->resend_interval, r.rate);
    // The loaded settings are heap memory that the caller frees.
    std::free(d.settings);
  }
}
}  // namespace
