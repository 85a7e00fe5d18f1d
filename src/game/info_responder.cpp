#include "game/info_responder.h"

#include <cstring>

#include "base/system_control.h"
#include "game/protocol.h"
#include "netlink/link.h"
#include "platform/byte_io.h"

namespace {
// What the browser sends is one byte; a longer datagram is still a request,
// as long as it fits.
const int RECEIVE_BUFFER = 512;
}  // namespace

INFO_RESPONDER::INFO_RESPONDER(LINK_CHANNEL* channel, const SERVER_INFO* info) : channel(channel), info(info) {}

void INFO_RESPONDER::forget_before(uint32_t tick)
{
  while (!answered.empty() && tick - answered.front().tick >= uint32_t(ANSWER_INTERVAL)) {
    answered_hosts.erase(answered.front().host);
    answered.pop_front();
  }
}

void INFO_RESPONDER::answer(const char* sender, uint32_t tick)
{
  const char* colon = std::strrchr(sender, ':');
  std::string host(sender, colon ? size_t(colon - sender) : std::strlen(sender));
  if (answered_hosts.count(host) || answered.size() >= size_t(MAX_HOSTS))
    return;
  answered.push_back({host, tick});
  answered_hosts.insert(host);

  request_log.log(LOG_LEVEL_INFO, "server: gameinfo request");
  uint8_t reply[GAMEINFO_MSG::SIZE];
  BYTE_WRITER out(reply, sizeof reply);
  GAMEINFO_MSG m;
  m.info = *info;
  if (!encode(out, m) || link_set_target(channel, sender) != 0)
    return;
  // Results unchecked: an answer that can't be sent is simply not answered.
  for (int i = 0; i < REPLIES_PER_REQUEST; i++)
    link_send(channel, reply, int(out.size()));
}

void INFO_RESPONDER::tick(int32_t server_tick)
{
  if (!channel)
    return;
  uint32_t now = uint32_t(server_tick);
  forget_before(now);
  uint8_t buffer[RECEIVE_BUFFER];
  char sender[LINK_ADDRESS_SIZE];
  for (int i = 0; i < READS_PER_TICK && link_query(channel); i++) {
    sender[0] = 0;
    int n = link_receive(channel, buffer, sizeof buffer, sender);
    sender[LINK_ADDRESS_SIZE - 1] = 0;
    // An empty or failed read leaves the buffer as the last request left it.
    if (n < 1 || buffer[0] != MSG_GAMEINFO_REQUEST || !sender[0] || !info)
      continue;
    answer(sender, now);
  }
}
