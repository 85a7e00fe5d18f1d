#include "raw_peer.h"

#include <arpa/inet.h>

#include <cstring>

#include "netlink/link.h"
#include "object/packet_merger.h"
#include "platform/net_socket.h"

namespace {
// "host:port" with a port that is free on the host just now; the Internet
// driver reads port 0 as its default port, so the system is asked for one.
// Empty without a host, or when none is found.
std::string free_binding(const std::string& host)
{
  in_addr ip;
  if (host.empty() || inet_pton(AF_INET, host.c_str(), &ip) != 1)
    return "";
  int fd = net_udp_socket();
  NET_ADDRESS a = {ntohl(ip.s_addr), 0};
  const bool bound = fd >= 0 && net_bind(fd, a) == 0 && net_local_address(fd, &a) == 0;
  if (fd >= 0)
    net_close(fd);
  return bound ? host + ":" + std::to_string(a.port) : "";
}

// What open makes of a binding on a port free on the host. A port found free
// can be taken by another program before it is bound again (tests run side
// by side), so a few tries find one that holds. Without a host, once, on any
// port.
template <class OPEN>
auto open_on_free_port(const std::string& host, OPEN open) -> decltype(open(nullptr))
{
  for (int tries = 0; tries < 5; tries++) {
    const std::string binding = free_binding(host);
    if (auto* opened = open(binding.empty() ? nullptr : binding.c_str()))
      return opened;
    if (binding.empty())
      break;
  }
  return nullptr;
}
}  // namespace

BYTES bundle_of(const BYTES& message)
{
  BYTES out;
  BYTE_WRITER w(out);
  w.u8(0xFF);
  w.u16(uint16_t(message.size()));
  w.bytes(message.data(), message.size());
  return out;
}

const BYTES* RECEIVED::last(uint8_t type) const
{
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (!it->empty() && (*it)[0] == type)
      return &*it;
  }
  return nullptr;
}

int RECEIVED::count(uint8_t type) const
{
  int n = 0;
  for (const BYTES& m : messages)
    n += !m.empty() && m[0] == type ? 1 : 0;
  return n;
}

std::string RECEIVED::reason() const
{
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    DISCONNECT_MSG disconnect;
    if (decode(it->data(), it->size(), disconnect))
      return disconnect.text;
    REFUSED_MSG refused;
    if (decode(it->data(), it->size(), refused))
      return refused.text;
  }
  return "";
}

int RECEIVED::count_text(const std::string& start) const
{
  int n = 0;
  for (const BYTES& m : messages) {
    TEXT_SHOW_MSG text;
    n += decode(m.data(), m.size(), text) && std::string(text.text).rfind(start, 0) == 0 ? 1 : 0;
  }
  return n;
}

RAW_PEER::~RAW_PEER()
{
  if (channel)
    link_close_channel(channel);
  if (conn)
    link_close_conn(conn);
  if (listener)
    link_close_conn(listener);
}

bool RAW_PEER::start_connect(int driver, const char* target, const char* from)
{
  const std::string source = from ? from : "";
  const size_t colon = source.find(':');
  host = source.substr(0, colon);
  if (colon == std::string::npos)
    conn = open_on_free_port(host, [&](const char* binding) { return link_open_conn(driver, binding); });
  else
    conn = link_open_conn(driver, source.c_str());
  return conn && link_connect(conn, target) == 0;
}

bool RAW_PEER::connected() { return conn && link_check_connect(conn) > 0; }

bool RAW_PEER::listen(int driver, const char* address)
{
  listener = link_open_conn(driver, address);
  return listener && link_listen(listener) == 0;
}

bool RAW_PEER::accept()
{
  if (conn || !listener)
    return conn != nullptr;
  conn = link_accept(listener);
  return conn != nullptr;
}

bool RAW_PEER::open_channel()
{
  if (conn) {
    const int driver = link_conn_driver_id(conn);
    channel = open_on_free_port(host, [&](const char* binding) { return link_open_channel(driver, binding); });
  }
  return channel != nullptr;
}

bool RAW_PEER::aim_channel(const char* address)
{
  char target[LINK_ADDRESS_SIZE];
  return channel && link_address_from_peer(conn, address, target, sizeof target) == 0 &&
         link_set_target(channel, target) == 0;
}

const char* RAW_PEER::channel_address() const { return channel ? link_get_local_address(channel) : ""; }

bool RAW_PEER::send(const BYTES& bytes, bool reliable)
{
  if (reliable)
    return conn && link_send_reliable(conn, bytes.data(), int(bytes.size())) == 0;
  return channel && link_send(channel, bytes.data(), int(bytes.size())) == 0;
}

void RAW_PEER::pump(bool split)
{
  static uint8_t buffer[65536];
  auto take = [&](const uint8_t* data, int size) {
    if (!split) {
      received.messages.emplace_back(data, data + size);
      return;
    }
    LIST<PACKET_RECORD> records;
    PACKET_MERGER splitter(data, size, &records);
    splitter.unmerge_packets(0, 0);
    for (LIST_NODE<PACKET_RECORD>* n = records.first(); n; n = n->next)
      received.messages.push_back(n->get_data()->data);
    packet_queue_clear(records);
  };
  // A connection still connecting is only asked how it goes: a read would
  // take its handshake.
  const bool up = conn && link_check_connect(conn) > 0;
  for (int i = 0; up && i < 1000 && link_query_reliable(conn) > 0; i++) {
    int n = link_receive_reliable(conn, buffer, int(sizeof buffer));
    if (n <= 0)
      break;
    take(buffer, n);
  }
  for (int i = 0; channel && i < 1000 && link_query(channel) > 0; i++) {
    int n = link_receive(channel, buffer, int(sizeof buffer), nullptr);
    if (n > 0)
      take(buffer, n);
  }
}
