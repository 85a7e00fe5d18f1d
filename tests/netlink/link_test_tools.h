#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "netlink/link.h"
#include "netlink/link_reliable.h"
#include "platform/net_socket.h"
#include "support/temp_dir.h"

// Tools for tests of the link layer and of what runs over it: a fake
// millisecond timer, a lossy driver wrapped around a real driver's channels,
// a fixture that starts the layer with both, and sockets that put exact or
// forged datagrams on the wire.

// The fake timer: time moves only when a test says so.
void fake_timer_install();  // again after every link_init: shutdown forgets it
void fake_timer_set(uint32_t ms);
void fake_timer_advance(uint32_t ms);
uint32_t fake_timer_now();

struct LOSSY_SETTINGS {
  int inner_id = LINK_DRIVER_LOCAL_HOST;
  double loss = 0;       // share of datagrams dropped
  double duplicate = 0;  // share sent twice
  double reorder = 0;    // share held back behind the next few
  uint32_t seed = 1;
  bool on_receive = false;  // also disturb what is received
  // With on_receive: what comes in can be received only this long (link
  // timer ms) after a query or receive first found it, as from a peer
  // farther away.
  uint32_t receive_delay = 0;
  bool keep_log = true;     // write down every datagram (lossy_log); long runs don't
};

struct LOSSY_RECORD {
  uint32_t time;
  int size;
  std::vector<uint8_t> head;  // the first bytes, at most 16
  bool dropped;
};

struct LOSSY_STATS {
  int sent = 0;      // datagrams handed to the lossy driver
  int dropped = 0;
  int data = 0;      // data datagrams that went out (copies included)
  int acks = 0;      // acknowledgements that went out
  int receives = 0;  // calls to receive: one for each poll that finds nothing
};

// Registers the lossy driver under the first free id from 8 and answers it.
// Its channel slots forward to the inner driver's, disturbed by a seeded
// generator; everything else (connections included) behaves as over any
// driver. One lossy driver exists at a time; a new install replaces the
// settings and scripts.
int lossy_install(const LOSSY_SETTINGS& settings);
void lossy_set(const LOSSY_SETTINGS& settings);
// Drops the n-th datagram handed to send (from 1), or every one the test
// picks; the test sees the bytes and their size.
void lossy_drop_nth(int n);
void lossy_drop_if(std::function<bool(const uint8_t* data, int size)> test);
const LOSSY_STATS& lossy_stats();
void lossy_reset_stats();
// Every datagram handed to send, with the time it was handed over.
const std::vector<LOSSY_RECORD>& lossy_log();

// Starts the layer with the Local Host and Internet drivers on the fake timer
// at 1000 ms; link_shutdown ends it.
void link_test_start();

// The layer started by link_test_start, in a temporary directory.
class LINK_FIXTURE : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TEMP_DIR temp;
};

// A plain UDP socket on a loopback address, for putting exact bytes on the
// wire and reading what the layer sends.
class RAW_SOCKET {
 public:
  static const uint32_t LOOPBACK = 0x7F000001;
  explicit RAW_SOCKET(uint32_t ip = LOOPBACK);
  ~RAW_SOCKET();
  RAW_SOCKET(const RAW_SOCKET&) = delete;
  RAW_SOCKET& operator=(const RAW_SOCKET&) = delete;
  // To a port on 127.0.0.1.
  void send(int port, const std::vector<uint8_t>& d);
  // Waits a bounded while (limit_ms, at least) for one datagram; empty when
  // none came.
  std::vector<uint8_t> receive(NET_ADDRESS* from = nullptr, int limit_ms = 2000);
  // Every datagram already waiting, without waiting for more. Loopback
  // delivers within the send call, so what a poll sent is there.
  std::vector<std::vector<uint8_t>> receive_waiting();
  int fd;
  bool ok;
  NET_ADDRESS local = {0, 0};
};

// A UDP socket on any address that sends from whichever loopback address it
// names (Linux loopback takes any 127/8 source a socket asks for), as a
// forger does, and tells of each datagram that comes back which of those
// addresses it was sent to.
class FORGED_SOCKET {
 public:
  FORGED_SOCKET();
  ~FORGED_SOCKET();
  FORGED_SOCKET(const FORGED_SOCKET&) = delete;
  FORGED_SOCKET& operator=(const FORGED_SOCKET&) = delete;
  // To a port on 127.0.0.1, from the address from_ip; true when sent.
  bool send(uint32_t from_ip, int port, const std::vector<uint8_t>& d);
  struct RECEIVED {
    uint32_t to_ip;
    std::vector<uint8_t> data;
  };
  // At most limit datagrams already waiting, without waiting for more.
  std::vector<RECEIVED> receive_waiting(int limit = 10000);
  int fd = -1;
  bool ok = false;
};

// A connect request with its stamp, as the reliable layer's wire has it.
std::vector<uint8_t> connect_request(uint32_t stamp);

// Connect requests at a steady rate on the real clock from addresses the
// sending socket doesn't own: each names one of `hosts` loopback addresses
// from 127.0.0.2 on as its source, in turn, and carries a stamp of its own,
// so each asks for a new entry. The replies that come back are read and
// dropped. It runs on a thread of its own until it goes out of scope, and
// stops after five minutes whatever happens.
class REQUEST_FLOOD {
 public:
  REQUEST_FLOOD(int port, int per_second, int hosts);
  ~REQUEST_FLOOD();
  REQUEST_FLOOD(const REQUEST_FLOOD&) = delete;
  REQUEST_FLOOD& operator=(const REQUEST_FLOOD&) = delete;
  bool ok() const { return socket.ok; }
  int sent() const { return sent_count; }

 private:
  void run();
  int port, per_second, hosts;
  FORGED_SOCKET socket;
  std::atomic<int> sent_count{0};
  std::atomic<bool> stop{false};
  std::thread worker;
};

// Payload of message index of a stream: sizes 1..max_size, bytes from both.
std::vector<uint8_t> test_message(int stream, int index, int max_size);
