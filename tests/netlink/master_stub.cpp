#include "master_stub.h"

#include <cstdlib>
#include <cstring>

#include "base/byte_io.h"
#include "netlink/link_reliable.h"

namespace {
// Bounds one poll, so a test that floods the stub still ends its loop.
const int MESSAGES_PER_POLL = 32;
const int ACCEPTS_PER_POLL = 8;
}  // namespace

MASTER_STUB::MASTER_STUB(int driver_id)
{
  listener = link_open_conn(driver_id, nullptr);
  if (listener && link_listen(listener) != 0) {
    link_close_conn(listener);
    listener = nullptr;
  }
}

MASTER_STUB::~MASTER_STUB()
{
  for (PEER& p : peers)
    link_close_conn(p.conn);
  if (listener)
    link_close_conn(listener);
}

int MASTER_STUB::port() const
{
  const char* local = listener ? link_get_local_address(link_reliable_channel(listener)) : nullptr;
  const char* colon = local ? std::strrchr(local, ':') : nullptr;
  return colon ? std::atoi(colon + 1) : -1;
}

void MASTER_STUB::handle(PEER& peer, const uint8_t* data, int size)
{
  BYTE_READER r(data, size_t(size));
  if (size < 5 || r.u8() != 0)
    return;
  ADVERT a;
  const char* address = link_get_peer(peer.conn);
  const char* colon = address ? std::strrchr(address, ':') : nullptr;
  a.host = colon ? std::string(address, size_t(colon - address)) : std::string(address ? address : "");
  a.port = r.u16();
  a.bytes.assign(data, data + size);
  recorded.push_back(a);
}

void MASTER_STUB::poll()
{
  if (!listener)
    return;
  for (int i = 0; i < ACCEPTS_PER_POLL; i++) {
    LINK_CONN* c = link_accept(listener);
    if (!c)
      break;
    peers.push_back({c, link_time()});
    accepted_count++;
  }
  uint8_t buffer[BUFFER_SIZE];
  for (size_t i = 0; i < peers.size();) {
    PEER& p = peers[i];
    for (int k = 0; k < MESSAGES_PER_POLL && link_query_reliable(p.conn) != 0; k++) {
      p.last_heard = link_time();
      int n = link_receive_reliable(p.conn, buffer, sizeof buffer);
      if (n < 0)
        link_skip_reliable(p.conn);
      else if (n > 0)
        handle(p, buffer, n);
    }
    if (link_time() - p.last_heard > QUIET_CLOSE_MS) {
      link_close_conn(p.conn);
      peers.erase(peers.begin() + long(i));
    } else {
      i++;
    }
  }
}
