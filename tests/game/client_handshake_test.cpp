/*
 * Drives a real CLIENT through its connection handshake against a RAW_PEER server that sends
 * hand-built messages over the Local Host driver. Each tick lets the client either advance its
 * connect steps or handle traffic, and then lets the server accept and read. run repeats ticks on
 * the fake timer until a condition holds. The tests check the registration the client sends and
 * which file-check names it opens. They also check how it ends on refusal, bad slots or silence,
 * and how often it logs a message the server repeats.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/system.h"
#include "game/client.h"
#include "game/file_crc.h"
#include "game_net_fixture.h"
#include "netlink/link.h"
#include "netlink/link_test_tools.h"
#include "raw_peer.h"

// A real client against a server made of raw messages.

namespace {

class ClientHandshake : public GAME_NET_TEST {
 protected:
  void SetUp() override
  {
    GAME_NET_TEST::SetUp();
    // The data directory sits one folder down, so names that climb out of
    // it reach the canary beside it.
    ASSERT_EQ(mkdir(dir.file("data").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("data/maps").c_str(), 0700), 0);
    write_file(dir.file("data/maps/test.vrm"), level_bytes);
    std::snprintf(data_dir, sizeof data_dir, "%s", dir.file("data").c_str());
    // The canary's CRC is kept so the filecheck test can tell whether any acknowledgement was
    // computed from that file.
    write_file(dir.file("x"), "canary");
    canary_crc = file_crc32(dir.file("x").c_str());
    server = std::make_unique<RAW_PEER>();
    ASSERT_TRUE(server->listen(LINK_DRIVER_LOCAL_HOST, ""));
    // The client is built only after the server listens, on the same Local Host driver.
    client = std::make_unique<CLIENT>(LINK_DRIVER_LOCAL_HOST, nullptr);
    client->set_name("pilot");
  }

  void TearDown() override
  {
    client.reset();
    server.reset();
    GAME_NET_TEST::TearDown();
  }

  void tick()
  {
    // Relies on the order of the state enum: every state from CONNECTING through GRANTED is
    // advanced by check_connect, and any other state by handle.
    if (client->get_state() >= CLIENT::CONNECTING && client->get_state() <= CLIENT::GRANTED)
      client->check_connect();
    else
      client->handle();
    // The server accepts and then reads after the client's step, so a message the client just sent
    // is seen within the same tick.
    server->accept();
    server->pump(false);
  }

  bool run(const std::function<bool()>& done, int ticks = 300)
  {
    return run_until(done, [&] { tick(); }, ticks);
  }

  bool got(uint8_t type) const { return server->received.last(type) != nullptr; }

  // Connected, registered in slot 3, channels named, granted.
  void reach_granted()
  {
    ASSERT_TRUE(client->connect("0"));
    ASSERT_TRUE(run([&] { return server->conn && client->get_state() == CLIENT::CONNECTION_UP; }));
    ASSERT_TRUE(server->open_channel());
    // The request offers slot 3 with the current PROTOCOL_VERSION, and the client answers with its
    // registration.
    ASSERT_TRUE(server->send_bundled(REGISTRATION_REQUEST_MSG{3, PROTOCOL_VERSION}));
    ASSERT_TRUE(run([&] { return got(MSG_REGISTRATION); }));
    SERVER_CHANNEL_MSG address;
    set_text(address.text, server->channel_address());
    ASSERT_TRUE(server->send_bundled(address));
    // Waits both for the CHANNELS_SET state and for the client's own channel message to reach the
    // server.
    ASSERT_TRUE(run([&] { return client->get_state() == CLIENT::CHANNELS_SET && got(MSG_CLIENT_CHANNEL); }));
    ASSERT_TRUE(server->send_bundled(GRANTED_MSG()));
    ASSERT_TRUE(run([&] { return client->get_state() == CLIENT::GRANTED; }));
  }

  std::unique_ptr<RAW_PEER> server;
  std::unique_ptr<CLIENT> client;
  uint32_t canary_crc = 0;
};

TEST_F(ClientHandshake, RegistersWithNameAndTheInProcessSpeed)
{
  client->set_netspeed(4);
  client->set_password("pw");
  reach_granted();
  REGISTRATION_MSG registration;
  ASSERT_TRUE(decode(server->received.last(MSG_REGISTRATION)->data(), REGISTRATION_MSG::SIZE, registration));
  EXPECT_STREQ(registration.name, "pilot");
  EXPECT_STREQ(registration.password, "pw");
  // The registration carries 1, not the 4 that was set before connecting.
  EXPECT_EQ(registration.netspeed, 1);
  ASSERT_NE(client->get_local_player(), nullptr);
  EXPECT_EQ(client->get_local_player()->slot, 3);
  EXPECT_TRUE(log.has("client: connection granted"));
}

struct FILECHECK_ROW {
  const char* name;
  std::string file;
  bool refused;  // unopened, as unsafe
};

class ClientFilecheck : public ClientHandshake, public testing::WithParamInterface<FILECHECK_ROW> {};

TEST_P(ClientFilecheck, OnlyBareNamesInTheMapsFolderAreOpened)
{
  reach_granted();
  // Index 7 is the value that every answer below must echo back.
  BYTES check = encoded(FILECHECK_MSG{7, ""});
  // The name is written by hand: a row may fill all 160 bytes, NUL or not.
  const std::string& name = GetParam().file;
  // The bytes go in from offset 3, where the encoded name starts, so a 160-character row leaves no
  // NUL in the field.
  std::copy(name.begin(), name.end(), check.begin() + 3);
  ASSERT_TRUE(server->send(bundle_of(check), true));
  ASSERT_TRUE(run([&] { return got(MSG_FILEACK) || got(MSG_FILEFAIL); }));
  FILEACK_MSG ack;
  const bool acked = server->received.last(MSG_FILEACK) &&
                     decode(server->received.last(MSG_FILEACK)->data(), FILEACK_MSG::SIZE, ack);
  // The refusal log line must appear for exactly the rows marked refused.
  EXPECT_EQ(log.has("client: refused unsafe filecheck"), GetParam().refused);
  if (GetParam().refused) {
    EXPECT_FALSE(acked);
    FILEFAIL_MSG fail;
    // A refused name is answered with FILEFAIL carrying the same index and a CRC of 0, never with
    // an acknowledgement.
    ASSERT_TRUE(decode(server->received.last(MSG_FILEFAIL)->data(), FILEFAIL_MSG::SIZE, fail));
    EXPECT_EQ(fail.index, 7);
    EXPECT_EQ(fail.crc, 0u);
  } else {
    ASSERT_TRUE(acked);
    EXPECT_EQ(ack.index, 7);
    EXPECT_EQ(ack.crc, file_crc32(dir.file("data/maps/test.vrm").c_str()));
    EXPECT_TRUE(log.has("client: got filecheck for <" + dir.file("data/maps/test.vrm") + "> - acked"));
  }
  // No message the server received decodes as an acknowledgement holding the canary's CRC, so no
  // row read the file outside the data directory.
  for (const BYTES& m : server->received.messages) {
    FILEACK_MSG any;
    if (decode(m.data(), m.size(), any)) {
      EXPECT_NE(any.crc, canary_crc);
    }
  }
  // A refused name does not drop the connection: the client stays granted.
  EXPECT_EQ(client->get_state(), CLIENT::GRANTED);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClientFilecheck,
    testing::Values(FILECHECK_ROW{"LevelFile", "maps/test.vrm", false}, FILECHECK_ROW{"Parent", "../x", true},
                    FILECHECK_ROW{"Absolute", "/etc/passwd", true},
                    FILECHECK_ROW{"ClimbingOutOfMaps", "maps/../../x", true},
                    FILECHECK_ROW{"Backslash", "maps/a\\b", true},
                    FILECHECK_ROW{"Device", "maps/../../../../dev/zero", true},
                    FILECHECK_ROW{"NoTerminator", std::string(160, 'x'), true}),
    [](const testing::TestParamInfo<FILECHECK_ROW>& info) { return info.param.name; });

TEST_F(ClientHandshake, MissingLevelFileFails)
{
  reach_granted();
  ASSERT_TRUE(server->send_bundled(FILECHECK_MSG{0, "maps/other.vrm"}));
  // A bare name that doesn't exist is answered with FILEFAIL and logged as failed, with its path
  // resolved under the data directory.
  ASSERT_TRUE(run([&] { return got(MSG_FILEFAIL); }));
  EXPECT_TRUE(log.has("client: got filecheck for <" + dir.file("data/maps/other.vrm") + "> - failed"));
}

TEST_F(ClientHandshake, SlotBeyondTheTableEndsTheHandshake)
{
  ASSERT_TRUE(client->connect("0"));
  ASSERT_TRUE(run([&] { return server->conn && client->get_state() == CLIENT::CONNECTION_UP; }));
  // Slot 16 is refused as beyond the player table. The client goes back to IDLE without
  // registering or making a local player.
  ASSERT_TRUE(server->send_bundled(REGISTRATION_REQUEST_MSG{16, PROTOCOL_VERSION}));
  ASSERT_TRUE(run([&] { return client->get_state() == CLIENT::IDLE; }));
  EXPECT_TRUE(log.has("client: invalid slot 16"));
  EXPECT_FALSE(got(MSG_REGISTRATION));
  EXPECT_EQ(client->get_local_player(), nullptr);
}

TEST_F(ClientHandshake, SyncedBeforeTheLevelIsIgnored)
{
  reach_granted();
  ASSERT_TRUE(server->send_bundled(SYNCED_MSG()));
  // Twenty ticks give the client time to act on SYNCED. It must stay where it was and not count as
  // connected.
  for (int i = 0; i < 20; i++)
    tick();
  EXPECT_EQ(client->get_state(), CLIENT::GRANTED);
  EXPECT_FALSE(client->is_connected());
}

TEST_F(ClientHandshake, SyncedWhileChannelsAreSetIsIgnored)
{
  ASSERT_TRUE(client->connect("0"));
  ASSERT_TRUE(run([&] { return server->conn && client->get_state() == CLIENT::CONNECTION_UP; }));
  ASSERT_TRUE(server->open_channel());
  ASSERT_TRUE(server->send_bundled(REGISTRATION_REQUEST_MSG{0, PROTOCOL_VERSION}));
  SERVER_CHANNEL_MSG address;
  set_text(address.text, server->channel_address());
  ASSERT_TRUE(server->send_bundled(address));
  ASSERT_TRUE(run([&] { return client->get_state() == CLIENT::CHANNELS_SET; }));
  ASSERT_TRUE(server->send_bundled(SYNCED_MSG()));
  for (int i = 0; i < 20; i++)
    tick();
  EXPECT_EQ(client->get_state(), CLIENT::CHANNELS_SET);
  EXPECT_FALSE(client->is_connected());
}

TEST_F(ClientHandshake, RefusalEndsTheHandshakeWithTheReason)
{
  ASSERT_TRUE(client->connect("0"));
  ASSERT_TRUE(run([&] { return server->conn && client->get_state() == CLIENT::CONNECTION_UP; }));
  ASSERT_TRUE(server->send_bundled(REFUSED_MSG{"server full"}));
  ASSERT_TRUE(run([&] { return client->get_state() == CLIENT::IDLE; }));
  // The refusal text appears both in the log and as the disconnect reason.
  EXPECT_TRUE(log.has("client: connection refused ( server full )"));
  EXPECT_STREQ(client->get_disconnect_reason(), "server full");
}

// A server that stops answering, before the connection is up or after, is
// given up 20 s (1000 ticks) after it was last heard; the reason names it.
TEST_F(ClientHandshake, TwentySecondsOfSilenceEndTheHandshakeWithTheReason)
{
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "connection up" : "never accepted");
    // Each round builds a fresh client and listener, so the second case starts from a clean state.
    client = std::make_unique<CLIENT>(LINK_DRIVER_LOCAL_HOST, nullptr);
    server = std::make_unique<RAW_PEER>();
    ASSERT_TRUE(server->listen(LINK_DRIVER_LOCAL_HOST, ""));
    ASSERT_TRUE(client->connect("0"));
    if (accepted) {
      ASSERT_TRUE(run([&] { return server->conn && client->get_state() == CLIENT::CONNECTION_UP; }));
    }
    // Only the client goes on: the listener answers nobody any more.
    int steps = 0;
    // Only check_connect, the fake timer and link_service run, and the server is never pumped. At
    // 20 ms a step, 1000 steps make exactly 20 s, and the 2000 cap stops a client that never gives
    // up.
    while (steps < 2000 && client->check_connect()) {
      fake_timer_advance(20);
      link_service();
      steps++;
    }
    EXPECT_EQ(steps, 1000);
    EXPECT_EQ(client->get_state(), CLIENT::IDLE);
    EXPECT_STREQ(client->get_disconnect_reason(), "connection failed: no answer from 0");
    EXPECT_TRUE(log.has("client: connection failed: no answer from 0"));
  }
}

TEST_F(ClientHandshake, ConnectionThatCantBeOpenedLeavesTheClientIdle)
{
  // Driver number 99 cannot be opened, so connect fails at once and leaves the client with nothing
  // to check.
  CLIENT nowhere(99, nullptr);
  EXPECT_FALSE(nowhere.connect("0"));
  EXPECT_EQ(nowhere.get_state(), CLIENT::IDLE);
  EXPECT_FALSE(nowhere.check_connect());
  EXPECT_TRUE(log.has("client: unable to open connection"));
}

TEST_F(ClientHandshake, OversizedMessagesInABundleAreDroppedAndTheRestIsRead)
{
  reach_granted();
  // A 600-byte message made of MSG_SYNC bytes is followed in the same bundle by a proper SYNC of
  // value 42. Only the proper one is echoed, exactly once, and the big one is logged as dropped.
  BYTES bundle = bundle_of(BYTES(600, MSG_SYNC));
  BYTES sync = bundle_of(encoded(SYNC_MSG{42}));
  bundle.insert(bundle.end(), sync.begin(), sync.end());
  ASSERT_TRUE(server->send(bundle, true));
  ASSERT_TRUE(run([&] { return got(MSG_SYNC_ECHO); }));
  EXPECT_EQ(server->received.count(MSG_SYNC_ECHO), 1);
  EXPECT_TRUE(log.has("client: message of 600 bytes dropped"));
}

struct REPEAT_ROW {
  const char* name;
  BYTES message;     // from the server, bundled, once a tick
  const char* line;  // what the client logs for it
};

class ClientRepeats : public ClientHandshake, public testing::WithParamInterface<REPEAT_ROW> {};

// A server repeating a handshake message every tick gets one log line a
// second out of the client.
TEST_P(ClientRepeats, HandshakeMessageAServerRepeatsIsLoggedOnceASecond)
{
  reach_granted();
  // From here the limiter reads the hand clock, which moves only when advance is called.
  LIMITER_CLOCK clock;
  log.mark();
  const int seconds = 5;
  auto step = [&] {
    server->send(bundle_of(GetParam().message), true);
    clock.advance(20);
    tick();
  };
  // The condition never holds, so all 250 steps run: 20 ms each, or 5 seconds of limiter time with
  // the message arriving every tick.
  run_until([] { return false; }, step, seconds * 50);
  const size_t lines = log.matching(GetParam().line).size();
  EXPECT_GE(lines, 1u);
  // One line at the start plus at most one per second gives the upper bound of 6.
  EXPECT_LE(lines, size_t(seconds + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClientRepeats,
    testing::Values(
        REPEAT_ROW{"ChannelAgain", encoded(CHANNEL_AGAIN_MSG()), "client: sent first channel message again"},
        REPEAT_ROW{"Granted", encoded(GRANTED_MSG()), "client: connection granted"},
        REPEAT_ROW{"RegistrationRequest", encoded(REGISTRATION_REQUEST_MSG{3, PROTOCOL_VERSION}),
                   "client: registering"},
        REPEAT_ROW{"ServerChannel", encoded(SERVER_CHANNEL_MSG{"1"}), "client: received channel adress"},
        REPEAT_ROW{"FileCheck", encoded(FILECHECK_MSG{0, "maps/test.vrm"}), "client: got filecheck for"},
        REPEAT_ROW{"UnsafeFileCheck", encoded(FILECHECK_MSG{0, "../x"}), "client: refused unsafe filecheck"},
        REPEAT_ROW{"Gametime", encoded(GAMETIME_MSG{1, 1}), "client: gametime sync"}),
    [](const testing::TestParamInfo<REPEAT_ROW>& info) { return info.param.name; });

}  // namespace
