/*
 * Implements SERVER_HANDSHAKE_TEST. start_server builds a SERVER over the fixture's settings and
 * info, with the single level test.vrm as its resource. tick runs one server tick and lets every
 * peer read. reach_with walks a raw peer through the handshake stage by stage, each step sending
 * one message and waiting for the server's answer or state.
 */
#include "handshake_fixture.h"

#include "game/file_crc.h"

void SERVER_HANDSHAKE_TEST::SetUp()
{
  GAME_NET_TEST::SetUp();
  // Settings start from the global game_settings; naming the level and clearing the password then
  // give every test an open server.
  settings = game_settings;
  set_text(settings.level_file, "test.vrm");
  settings.password[0] = 0;
  info = SERVER_INFO();
  info.max_players = 8;
}

void SERVER_HANDSHAKE_TEST::TearDown()
{
  // The server is destroyed before the peers that connected to it.
  server.reset();
  peer.reset();
  intruder.reset();
  crowd.clear();
  GAME_NET_TEST::TearDown();
}

void SERVER_HANDSHAKE_TEST::start_server(const char* password, uint32_t bits)
{
  set_text(settings.password, password);
  // A password is required exactly when its first character is non-zero.
  info.password_required = password[0] ? 1 : 0;
  server = std::make_unique<SERVER>(bits, nullptr);
  server->set_info(&info, &settings);
  server->build_resource_list("maps", "test.vrm");
  // Exactly one resource must be found: the level written by GAME_NET_TEST.
  ASSERT_EQ(server->get_resources().size(), 1u);
  ASSERT_TRUE(server->start());
}

void SERVER_HANDSHAKE_TEST::tick()
{
  server->tick();
  if (peer)
    peer->pump(true);
  for (auto& member : crowd)
    member->pump(true);
}

bool SERVER_HANDSHAKE_TEST::run(const std::function<bool()>& done, int ticks)
{
  return run_until(done, [&] { tick(); }, ticks);
}

void SERVER_HANDSHAKE_TEST::reach(STAGE stage, const char* password)
{
  peer = std::make_unique<RAW_PEER>();
  ASSERT_TRUE(peer->start_connect(connect_driver, connect_target.c_str()));
  reach_with(*peer, stage, "pilot", password);
}

void SERVER_HANDSHAKE_TEST::reach_with(RAW_PEER& who, STAGE stage, const char* name, const char* password)
{
  auto got = [&](uint8_t type) { return who.received.last(type) != nullptr; };
  ASSERT_TRUE(run([&] { return who.connected() && got(MSG_REGISTRATION_REQUEST) && got(MSG_SERVER_CHANNEL); }));
  const int32_t slot = slot_of(who);
  // State 1 is the accepted slot; later checks wait for states 2, 5 and 6 as the stages advance.
  ASSERT_EQ(state(slot), 1);
  if (stage == ACCEPTED)
    return;
  REGISTRATION_MSG registration = {};
  set_text(registration.name, name);
  set_text(registration.password, password);
  registration.netspeed = 1;
  ASSERT_TRUE(who.send_message(registration));
  ASSERT_TRUE(run([&] { return got(MSG_GRANTED); }));
  if (stage == GRANTED)
    return;
  aim_channel_of(who);
  ASSERT_TRUE(who.send_message(FIRST_CHANNEL_MSG(), false));
  ASSERT_TRUE(run([&] { return state(slot) == 2 && got(MSG_FILECHECK); }));
  if (stage == CHANNELS)
    return;
  // The acknowledgement echoes index 0 together with the level file's own CRC, which is what moves
  // the server on to naming the level.
  FILEACK_MSG ack = {0, file_crc32(dir.file("maps/test.vrm").c_str())};
  ASSERT_TRUE(who.send_message(ack));
  ASSERT_TRUE(run([&] { return got(MSG_LEVEL_NAME); }));
  if (stage == LEVEL_NAMED)
    return;
  ASSERT_TRUE(who.send_message(LEVEL_LOADED_MSG()));
  ASSERT_TRUE(run([&] { return state(slot) == 5 && got(MSG_SYNC); }));
  if (stage == SYNCING)
    return;
  SYNC_MSG sync;
  ASSERT_TRUE(decode(who.received.last(MSG_SYNC)->data(), SYNC_MSG::SIZE, sync));
  // Each echo returns the value the server just sent, read back from its last message of that
  // type.
  ASSERT_TRUE(who.send_message(SYNC_ECHO_MSG{sync.value}));
  ASSERT_TRUE(run([&] { return got(MSG_GAMETIME); }));
  GAMETIME_MSG time;
  ASSERT_TRUE(decode(who.received.last(MSG_GAMETIME)->data(), GAMETIME_MSG::SIZE, time));
  ASSERT_TRUE(who.send_message(GAMETIME_ECHO_MSG{time.server_tick}));
  ASSERT_TRUE(run([&] { return state(slot) == 6 && got(MSG_SYNCED); }));
}

void SERVER_HANDSHAKE_TEST::aim_channel() { aim_channel_of(*peer); }

void SERVER_HANDSHAKE_TEST::aim_channel_of(RAW_PEER& who)
{
  SERVER_CHANNEL_MSG address;
  ASSERT_TRUE(decode(who.received.last(MSG_SERVER_CHANNEL)->data(), SERVER_CHANNEL_MSG::SIZE, address));
  ASSERT_TRUE(who.open_channel());
  ASSERT_TRUE(who.aim_channel(address.text));
  CLIENT_CHANNEL_MSG mine;
  set_text(mine.text, who.channel_address());
  ASSERT_TRUE(who.send_message(mine));
  const std::string line = "server: got channeladress from ID <" + std::to_string(slot_of(who)) + ">";
  ASSERT_TRUE(run([&] { return log.has(line); }));
}

int32_t SERVER_HANDSHAKE_TEST::slot_of(const RAW_PEER& who)
{
  REGISTRATION_REQUEST_MSG request;
  const BYTES* m = who.received.last(MSG_REGISTRATION_REQUEST);
  // Returns -1 when no request has arrived or it doesn't decode.
  return m && decode(m->data(), m->size(), request) ? int32_t(request.slot) : -1;
}

RAW_PEER* SERVER_HANDSHAKE_TEST::newcomer(const char* host)
{
  crowd.push_back(std::make_unique<RAW_PEER>());
  // The new peer stays in crowd even when start_connect fails, so it is still pumped on every
  // tick.
  return crowd.back()->start_connect(connect_driver, connect_target.c_str(), host) ? crowd.back().get() : nullptr;
}
