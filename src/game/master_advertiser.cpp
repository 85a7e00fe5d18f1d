/*
 * Advertises a game server to the master server in timed rounds. The constructor resolves the
 * master address once, through a throwaway channel. tick then drives the state from IDLE to
 * CONNECTING to SENT: it opens a conn when a round begins, sends the advertisement once connected,
 * and closes the conn when the advertisement is acknowledged, when something fails, or when the
 * round passes ROUND_LIMIT.
 */
#include "game/master_advertiser.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/system.h"
#include "base/system_control.h"
#include "game/game_settings.h"
#include "game/master_messages.h"

namespace {
// Writes the address back as the Internet driver resolved it ("a.b.c.d:port");
// false when the driver refuses it.
bool resolve(const char* address, char* out)
{
  // The length check keeps the copy into out within LINK_ADDRESS_SIZE bytes.
  if (!address || std::strlen(address) >= LINK_ADDRESS_SIZE)
    return false;
  LINK_CHANNEL* scratch = link_open_channel(LINK_DRIVER_WINSOCK_WIN, nullptr);
  if (!scratch)
    return false;
  bool ok = link_set_target(scratch, address) == 0;
  if (ok)
    std::memcpy(out, scratch->target, LINK_ADDRESS_SIZE);
  link_close_channel(scratch);
  return ok;
}
}  // namespace

MASTER_ADVERTISER::MASTER_ADVERTISER(const char* master_address, const GAME_SETTINGS& settings, bool single_player)
{
  // advertising stays false, so tick does nothing.
  if (!settings.advertise || single_player)
    return;
  if (!resolve(master_address, master)) {
    system_log_level(LOG_LEVEL_ERROR, "SERVER: master server address '%s' refused",
                     master_address ? master_address : "");
    master[0] = 0;
    return;
  }
  game_port = uint16_t(settings.game_port);
  advertising = true;
}

MASTER_ADVERTISER::~MASTER_ADVERTISER() { close_conn(); }

void MASTER_ADVERTISER::stop()
{
  close_conn();
  advertising = false;
}

void MASTER_ADVERTISER::close_conn()
{
  if (conn)
    link_close_conn(conn);
  conn = nullptr;
  state = IDLE;
}

void MASTER_ADVERTISER::begin_round(uint32_t tick)
{
  close_conn();  // a round never outlives ROUND_LIMIT; this only keeps a conn from leaking
  round_begun = true;
  // The round counts from here even when opening or connecting fails, so after a failure the next
  // try waits a full interval.
  round_start = tick;
  conn = link_open_conn(LINK_DRIVER_WINSOCK_WIN, nullptr);
  if (!conn) {
    system_log_level(LOG_LEVEL_ERROR, "SERVER:handle_advertisements(): unable to open connection");
    return;
  }
  if (link_connect(conn, master) != 0) {
    system_log_level(LOG_LEVEL_ERROR, "SERVER:handle_advertisements(): unable to initiate connect");
    close_conn();
    return;
  }
  state = CONNECTING;
}

void MASTER_ADVERTISER::timed_out()
{
  system_log("SERVER: timeout connecting masterserver");
  if (console)
    console->print("server: timeout connecting masterserver");
  close_conn();
}

void MASTER_ADVERTISER::tick(int32_t server_tick)
{
  if (!advertising)
    return;
  uint32_t now = uint32_t(server_tick);
  // Unsigned subtraction still works across wraparound. With round_start 1 the next round begins
  // at tick 15002, where 15001 > 15000.
  if (!round_begun || now - round_start > ROUND_INTERVAL)
    begin_round(now);
  // Worked: a round begun at tick 100 is over from tick 1101.
  bool over = now - round_start >= ROUND_LIMIT;

  if (state == CONNECTING) {
    if (over) {
      timed_out();
      return;
    }
    // A positive result means connected, a negative one failed, and zero means still pending,
    // checked again next tick.
    int r = link_check_connect(conn);
    if (r > 0) {
      uint8_t message[MASTER_ADVERTISEMENT_MSG::SIZE];
      BYTE_WRITER out(message, sizeof message);
      MASTER_ADVERTISEMENT_MSG m = {game_port};
      if (!encode(out, m) || link_send_reliable(conn, message, int(out.size())) != 0) {
        system_log_level(LOG_LEVEL_ERROR, "SERVER:handle_advertisements(): unable to send advertisement");
        close_conn();
        return;
      }
      // Advertised only once the master has it: until then the conn stays,
      // resending.
      state = SENT;
    } else if (r < 0) {
      system_log_level(LOG_LEVEL_ERROR, "SERVER:handle_advertisements(): failed to connect to masterserver");
      if (console)
        console->print("server: failed to contact masterserver");
      close_conn();
    }
    return;
  }

  if (state == SENT) {
    // It starts at 1, so the round ends only when the count reads 0.
    int unacknowledged = 1;
    link_conn_counts(conn, nullptr, &unacknowledged);
    if (unacknowledged == 0) {
      close_conn();
      system_log("SERVER:game advertised to masterserver");
    } else if (over) {
      timed_out();
    }
  }
}

void read_master_address(char* out, size_t size)
{
  // snprintf cuts the value to size - 1 characters; size 0 writes nothing.
  if (size > 0)
    std::snprintf(out, size, "%s", get_config_string("NET", "MASTER", MASTER_ADVERTISER::DEFAULT_MASTER));
}
