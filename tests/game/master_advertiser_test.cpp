/*
 * Drives a MASTER_ADVERTISER one server tick at a time on a fake clock, against either a local
 * MASTER_STUB or a RAW_SOCKET that never answers. The tests check the states it passes through,
 * what the master receives and what gets logged. The run helper records only the ticks where the
 * state changes, along with the stub's advert count and the advertised log lines at that moment,
 * so each test checks the order and timing of changes rather than every tick. A parameterised
 * table covers the settings and addresses under which no connection is opened at all. The stop
 * tests check which connections are closed and which are left to linger.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "discovery_fixture.h"
#include "game/game_settings.h"
#include "game/master_advertiser.h"
#include "master_stub.h"

namespace {
// Fake-clock milliseconds per tick in run; tick gaps turn into time by multiplying by this, as the
// 500 ms check on the lost acknowledgement does.
const uint32_t TICK_MS = 20;
// The log line that proves a finished advertisement; it must not appear while the state is only
// SENT, after a timeout or after stop.
const char* const ADVERTISED = "SERVER:game advertised to masterserver";
using STATE = MASTER_ADVERTISER::STATE;

// Every field is zeroed except the game port and the advertise flag, which the silent table turns
// off to check that nothing is opened.
GAME_SETTINGS advertising_settings(bool advertise = true)
{
  GAME_SETTINGS s = {};
  s.game_port = 48879;  // 0xBEEF
  s.advertise = advertise ? 1 : 0;
  return s;
}

std::string loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

class MasterAdvertiser : public DISCOVERY_TEST {
 protected:
  // A change of the advertiser's state, with what the master and the log
  // held at that tick.
  struct CHANGE {
    int tick;
    STATE from;
    STATE to;
    // Stays 0 when run is given no stub.
    size_t adverts;
    size_t advertised_lines;
  };

  // One server tick at a time, the fake clock 20 ms on per tick, the master
  // polled after each; answers every change of state.
  std::vector<CHANGE> run(MASTER_ADVERTISER& adv, MASTER_STUB* stub, int first, int last)
  {
    std::vector<CHANGE> changes;
    for (int t = first; t <= last; t++) {
      // The state is read before the clock moves and the advertiser ticks, so any change made
      // during this iteration is credited to tick t.
      STATE before = adv.get_state();
      fake_timer_advance(TICK_MS);
      adv.tick(t);
      // The stub is polled after the tick so it reads what was sent this tick, and the advertiser
      // picks up its answer on a later tick; without a stub nothing ever answers.
      if (stub)
        stub->poll();
      if (adv.get_state() != before)
        changes.push_back({t, before, adv.get_state(), stub ? stub->adverts().size() : 0, log_lines(ADVERTISED).size()});
    }
    return changes;
  }
};

TEST_F(MasterAdvertiser, AdvertisesAtTheFirstTickAndAgainAfterFiveMinutes)
{
  MASTER_STUB stub;
  ASSERT_TRUE(stub.ok());
  MASTER_ADVERTISER adv(loopback(stub.port()).c_str(), advertising_settings(), false);
  ASSERT_TRUE(adv.is_advertising());
  EXPECT_STREQ(adv.get_master(), loopback(stub.port()).c_str());

  // Tick 15002 is 15001 ticks after the first round. At TICK_MS each, 15000 ticks are 300000 ms,
  // the five minutes of the name, so the run ends just as the second round starts.
  std::vector<CHANGE> changes = run(adv, &stub, 1, 15002);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].tick, 1);
  EXPECT_EQ(changes[0].to, MASTER_ADVERTISER::CONNECTING);
  EXPECT_EQ(changes[1].to, MASTER_ADVERTISER::SENT);
  EXPECT_EQ(changes[1].advertised_lines, 0u);
  // Advertised once the master has it, and the conn is gone then.
  EXPECT_EQ(changes[2].to, MASTER_ADVERTISER::IDLE);
  EXPECT_EQ(changes[2].adverts, 1u);
  EXPECT_EQ(changes[2].advertised_lines, 1u);
  EXPECT_EQ(link_reliable_lingering_count(), 0);
  // Nothing in between.
  EXPECT_EQ(changes[3].tick, 15002);
  EXPECT_EQ(changes[3].to, MASTER_ADVERTISER::CONNECTING);
  // The second round's connection has not been accepted by the last poll, so only the first round
  // counts.
  EXPECT_EQ(stub.accepted(), 1);

  ASSERT_EQ(stub.adverts().size(), 1u);
  EXPECT_EQ(stub.adverts()[0].host, "127.0.0.1");
  EXPECT_EQ(stub.adverts()[0].port, 48879);
  // The advert is compared byte for byte, so any change to its layout or to the settings it
  // carries fails here.
  EXPECT_EQ(stub.adverts()[0].bytes, (std::vector<uint8_t>{0x00, 0xEF, 0xBE, 0x00, 0x00}));
}

TEST_F(MasterAdvertiser, AMasterThatNeverAnswersTimesOutAt1001Ticks)
{
  RAW_SOCKET silent;  // holds the port, answers nothing
  ASSERT_TRUE(silent.ok);
  MASTER_ADVERTISER adv(loopback(silent.local.port).c_str(), advertising_settings(), false);
  // With nothing answering, CONNECTING ends only by timeout: the round begun at tick 1 gives up at
  // 1002. The next round still starts at 15002, the same tick as after a successful round, so
  // rounds are timed from their start, not from the timeout.
  std::vector<CHANGE> changes = run(adv, nullptr, 1, 15002);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].tick, 1);
  EXPECT_EQ(changes[1].tick, 1002);
  EXPECT_EQ(changes[1].to, MASTER_ADVERTISER::IDLE);
  EXPECT_EQ(changes[2].tick, 15002);
  // The timeout is reported once in the log and once on the console, with different prefixes.
  EXPECT_EQ(log_lines("SERVER: timeout connecting masterserver").size(), 1u);
  EXPECT_EQ(console_lines("server: timeout connecting masterserver").size(), 1u);
  EXPECT_EQ(log_lines(ADVERTISED).size(), 0u);
  EXPECT_FALSE(silent.receive_waiting().empty());  // it was asked
}

// One case in which the advertiser must stay idle; refused marks the rows whose address must be
// logged as refused.
struct SILENT_ROW {
  const char* name;
  const char* address;  // null: the stub's
  bool advertise;
  bool single_player;
  bool refused;
};

class MasterAdvertiserSilent : public MasterAdvertiser, public ::testing::WithParamInterface<SILENT_ROW> {};

TEST_P(MasterAdvertiserSilent, OpensNoConn)
{
  const SILENT_ROW& row = GetParam();
  MASTER_STUB stub;
  ASSERT_TRUE(stub.ok());
  std::string address = row.address ? row.address : loopback(stub.port());
  MASTER_ADVERTISER adv(address.c_str(), advertising_settings(row.advertise), row.single_player);
  EXPECT_FALSE(adv.is_advertising());
  // 1100 ticks run past a round's 1002-tick timeout, so a connection opened and then abandoned
  // would still show up as a change of state.
  EXPECT_TRUE(run(adv, &stub, 1, 1100).empty());
  EXPECT_EQ(stub.accepted(), 0);
  EXPECT_EQ(log_lines("master server address '" + address + "' refused").size(), row.refused ? 1u : 0u);
  EXPECT_EQ(log_lines("handle_advertisements").size(), 0u);
}

// Each instance is named after its row, so a failure reports AdvertisingOff, SinglePlayer and so
// on.
INSTANTIATE_TEST_SUITE_P(
    Table, MasterAdvertiserSilent,
    ::testing::Values(SILENT_ROW{"AdvertisingOff", nullptr, false, false, false},
                      SILENT_ROW{"SinglePlayer", nullptr, true, true, false},
                      SILENT_ROW{"OutsideTheGuard", "10.0.0.1:8888", true, false, true},
                      SILENT_ROW{"UnknownHost", "nohost.invalid", true, false, true}),
    [](const ::testing::TestParamInfo<SILENT_ROW>& info) { return std::string(info.param.name); });

TEST_F(MasterAdvertiser, ALostAcknowledgementIsWaitedFor)
{
  LOSSY_SETTINGS settings;
  settings.inner_id = LINK_DRIVER_WINSOCK_WIN;
  // lossy_install answers 0 on failure; the stub is then built on this driver so its packets pass
  // the drop filter.
  int lossy = lossy_install(settings);
  ASSERT_NE(lossy, 0);
  int acks = 0;
  // Treats an 8-byte packet that opens with four zero bytes as an acknowledgement, counts each one
  // and drops only the first.
  lossy_drop_if([&](const uint8_t* d, int n) {
    bool ack = n == 8 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0;
    return ack && acks++ == 0;
  });
  MASTER_STUB stub(lossy);
  ASSERT_TRUE(stub.ok());
  MASTER_ADVERTISER adv(loopback(stub.port()).c_str(), advertising_settings(), false);
  std::vector<CHANGE> changes = run(adv, &stub, 1, 400);
  ASSERT_EQ(changes.size(), 3u);
  ASSERT_EQ(changes[1].to, MASTER_ADVERTISER::SENT);
  EXPECT_EQ(changes[1].adverts, 1u);  // there, but its ack lost
  EXPECT_EQ(changes[2].advertised_lines, 1u);
  // The gap between SENT and IDLE, in fake milliseconds, exceeds 500, so IDLE waited for a later
  // acknowledgement rather than the dropped one.
  EXPECT_GT((changes[2].tick - changes[1].tick) * int(TICK_MS), 500);
  EXPECT_EQ(acks, 2);
  EXPECT_EQ(stub.adverts().size(), 1u);
  // Clears the filter, whose lambda holds a reference to acks on this stack frame.
  lossy_drop_if(nullptr);
}

TEST_F(MasterAdvertiser, StopClosesTheConnWhileConnecting)
{
  RAW_SOCKET silent;
  ASSERT_TRUE(silent.ok);
  MASTER_ADVERTISER adv(loopback(silent.local.port).c_str(), advertising_settings(), false);
  // The silent socket never answers, so ten ticks leave the advertiser in CONNECTING.
  run(adv, nullptr, 1, 10);
  ASSERT_EQ(adv.get_state(), MASTER_ADVERTISER::CONNECTING);
  adv.stop();
  EXPECT_EQ(adv.get_state(), MASTER_ADVERTISER::IDLE);
  // A connection that was still connecting is dropped outright rather than left lingering.
  EXPECT_EQ(link_reliable_lingering_count(), 0);
  // Running past tick 15002 shows that stop also ends the periodic rounds.
  EXPECT_TRUE(run(adv, nullptr, 11, 15100).empty());  // and no more rounds
}

TEST_F(MasterAdvertiser, StopAfterSendingLeavesTheAdvertisementToLinger)
{
  MASTER_STUB stub;
  ASSERT_TRUE(stub.ok());
  MASTER_ADVERTISER adv(loopback(stub.port()).c_str(), advertising_settings(), false);
  int t = 1;
  // The stub is polled only while the state is not SENT, so the advert that caused SENT is still
  // unread and unacknowledged when stop is called.
  for (; t < 100 && adv.get_state() != MASTER_ADVERTISER::SENT; t++) {
    fake_timer_advance(TICK_MS);
    adv.tick(t);
    if (adv.get_state() != MASTER_ADVERTISER::SENT)
      stub.poll();
  }
  ASSERT_EQ(adv.get_state(), MASTER_ADVERTISER::SENT);
  adv.stop();
  EXPECT_EQ(adv.get_state(), MASTER_ADVERTISER::IDLE);
  EXPECT_EQ(link_reliable_lingering_count(), 1);
  // Polling the stub and servicing the link lets the lingering connection deliver its advert,
  // within at most 200 rounds.
  for (int i = 0; i < 200 && link_reliable_lingering_count() > 0; i++) {
    fake_timer_advance(TICK_MS);
    stub.poll();
    link_service();
  }
  EXPECT_EQ(link_reliable_lingering_count(), 0);
  EXPECT_EQ(stub.adverts().size(), 1u);
  // The advert arrives, but the stopped advertiser never logs it as advertised.
  EXPECT_EQ(log_lines(ADVERTISED).size(), 0u);
}
}  // namespace
