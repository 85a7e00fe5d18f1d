#pragma once
#include <cstddef>
#include <cstdint>

#include "netlink/link.h"

struct GAME_SETTINGS;

// Announces a server that listens on the network to the master server, from
// which browsers fetch their lists. A round connects on the Internet driver,
// sends the advertisement and waits for its acknowledgement; the first round
// begins at the first tick, the next once more than ROUND_INTERVAL ticks
// have passed since the last began, whatever its outcome. A round that
// hasn't ended ROUND_LIMIT ticks after it began times out.
//
// Nothing here blocks: the master's host is resolved once, when the
// advertiser is built, and every round uses the numeric address. Main
// thread only; the link layer must outlive the advertiser.
// The master server's address ("host:port") as vrn2.cfg names it in
// [NET] MASTER, MASTER_ADVERTISER::DEFAULT_MASTER when it names none, cut to
// fit out. Servers advertise there and browsers ask it; Allegro's
// configuration must be loaded.
void read_master_address(char* out, size_t size);

class MASTER_ADVERTISER {
 public:
  enum STATE { IDLE, CONNECTING, SENT };
  static constexpr uint32_t ROUND_INTERVAL = 15000;  // five minutes of ticks
  static constexpr uint32_t ROUND_LIMIT = 1001;
  // The master's address ("host:port") when the configuration names none.
  static constexpr const char* DEFAULT_MASTER = "127.0.0.1:8888";

  // Advertises the settings' game port when the settings ask for it and the
  // session is not single player. An address the Internet driver refuses is
  // logged once, and then nothing is advertised.
  MASTER_ADVERTISER(const char* master_address, const GAME_SETTINGS& settings, bool single_player);
  // Closes the master conn when one is open.
  ~MASTER_ADVERTISER();
  MASTER_ADVERTISER(const MASTER_ADVERTISER&) = delete;
  MASTER_ADVERTISER& operator=(const MASTER_ADVERTISER&) = delete;

  // One server tick (counted from 1).
  void tick(int32_t server_tick);
  // Closes the master conn when one is open and advertises no more; an
  // advertisement already sent may still go out while the closed conn
  // lingers.
  void stop();

  bool is_advertising() const { return advertising; }
  STATE get_state() const { return state; }
  // The master's numeric address; empty when not advertising.
  const char* get_master() const { return master; }

 private:
  void begin_round(uint32_t tick);
  void close_conn();
  void timed_out();

  bool advertising = false;
  uint16_t game_port = 0;
  char master[LINK_ADDRESS_SIZE] = {};
  STATE state = IDLE;
  LINK_CONN* conn = nullptr;
  bool round_begun = false;
  uint32_t round_start = 0;
};
