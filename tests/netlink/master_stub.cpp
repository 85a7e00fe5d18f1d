/*
 * Stands in for a master server over reliable link connections: it accepts peers, records adverts
 * and list requests, answers requests with the list split into parts or with a scripted sequence,
 * and closes peers quiet for too long. poll must be called again and again; each call accepts,
 * reads, answers and expires peers in turn.
 */
#include "master_stub.h"

#include <cstdlib>
#include <cstring>

#include "netlink/link_reliable.h"
#include "platform/byte_io.h"

namespace {
// Bounds one poll, so a test that floods the stub still ends its loop.
const int MESSAGES_PER_POLL = 32;
const int ACCEPTS_PER_POLL = 8;
}  // namespace

MASTER_STUB::MASTER_STUB(int driver_id)
{
  // On an open or listen failure listener stays null, poll does nothing and port returns -1.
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
  // A request restarts the answer from its first message, with delays counted from now.
  if (size >= 1 && data[0] == 1) {
    requests.push_back({std::vector<uint8_t>(data, data + size), link_time()});
    peer.answering = true;
    peer.asked = link_time();
    peer.sent = 0;
    return;
  }
  // Otherwise only a type-0 message of at least 5 bytes is an advert: the port is the two bytes
  // after the type, and the host is the peer's address up to its last colon.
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
    answer(p);
    // last_heard moves on both receives and answers, so a peer being answered isn't closed in the
    // middle.
    if (link_time() - p.last_heard > QUIET_CLOSE_MS) {
      link_close_conn(p.conn);
      // i is not advanced, because erasing moves the next peer to index i.
      peers.erase(peers.begin() + long(i));
    } else {
      i++;
    }
  }
}

std::vector<uint8_t> MASTER_STUB::list_message(uint8_t type, uint8_t count, const std::vector<LISTED>& entries)
{
  std::vector<uint8_t> out;
  BYTE_WRITER w(out);
  w.u8(type);
  w.u8(count);
  for (const LISTED& e : entries) {
    w.bytes(e.address, 4);
    w.u16(e.port);
  }
  return out;
}

void MASTER_STUB::set_list(const std::vector<LISTED>& entries)
{
  list = entries;
  scripted = false;
}

void MASTER_STUB::set_script(const std::vector<SCRIPTED>& messages)
{
  script = messages;
  scripted = true;
}

std::vector<MASTER_STUB::SCRIPTED> MASTER_STUB::answer_messages() const
{
  if (scripted)
    return script;
  std::vector<SCRIPTED> parts;
  size_t at = 0;
  // Parts of PART_ENTRIES entries, of type 2 with type 3 for the last; do-while gives an empty
  // list a single type-3 message with count 0. With 25 entries and parts of 10 that is 10, 10 and
  // 5.
  do {
    const size_t n = list.size() - at < size_t(PART_ENTRIES) ? list.size() - at : size_t(PART_ENTRIES);
    const bool last = at + n == list.size();
    std::vector<LISTED> part(list.begin() + long(at), list.begin() + long(at + n));
    parts.push_back({0, list_message(last ? 3 : 2, uint8_t(n), part)});
    at += n;
  } while (at < list.size());
  return parts;
}

void MASTER_STUB::answer(PEER& p)
{
  if (!p.answering)
    return;
  const std::vector<SCRIPTED> messages = answer_messages();
  // A message the conn's window can't take yet goes at a later poll.
  while (p.sent < messages.size() && link_time() - p.asked >= messages[p.sent].delay) {
    const std::vector<uint8_t>& m = messages[p.sent].bytes;
    // p.sent stays, so the same message is tried again at the next poll.
    if (link_send_reliable(p.conn, m.data(), int(m.size())) != 0)
      return;
    p.sent++;
    p.last_heard = link_time();
  }
  // In endless mode, once all messages are out, each poll sends one more type-2 part. The serial
  // is shared by all peers, so their generated addresses differ, and a send that fails still uses
  // up serials.
  if (p.sent < messages.size() || !endless)
    return;
  std::vector<LISTED> part(PART_ENTRIES);
  for (LISTED& e : part) {
    endless_serial++;
    e = {{10, uint8_t(endless_serial >> 16), uint8_t(endless_serial >> 8), uint8_t(endless_serial)}, 14200};
  }
  const std::vector<uint8_t> m = list_message(2, PART_ENTRIES, part);
  if (link_send_reliable(p.conn, m.data(), int(m.size())) == 0)
    p.last_heard = link_time();
}
