#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/protocol.h"
#include "platform/byte_io.h"

struct LINK_CHANNEL;
struct LINK_CONN;

using BYTES = std::vector<uint8_t>;

// A message of the protocol as bytes.
template <class MSG>
BYTES encoded(const MSG& m)
{
  BYTES out;
  BYTE_WRITER w(out);
  encode(w, m);
  return out;
}
// One message in a bundle of its own, as the server sends it.
BYTES bundle_of(const BYTES& message);

// The messages a peer received, oldest first, with a few questions to ask
// of them.
struct RECEIVED {
  std::vector<BYTES> messages;

  // The last one of the type; null when none came.
  const BYTES* last(uint8_t type) const;
  int count(uint8_t type) const;
  // The text of the last MSG_DISCONNECT or MSG_REFUSED; empty when none.
  std::string reason() const;
  // The MSG_TEXT lines that begin with start.
  int count_text(const std::string& start) const;
};

// A peer driven by hand, speaking the protocol from raw bytes: the hostile
// client of the server's tests and the hostile server of the client's.
// Reliable messages go on its connection, datagrams on its channel; what
// arrives is split from bundles (the server's side) or taken whole.
class RAW_PEER {
 public:
  RAW_PEER() = default;
  ~RAW_PEER();
  RAW_PEER(const RAW_PEER&) = delete;
  RAW_PEER& operator=(const RAW_PEER&) = delete;

  // Client side: a connection on the driver, connecting to target; with a
  // host (a dotted quad of the Internet driver, "127.0.0.2"), it and the
  // peer's channel speak from there, and with a port too ("127.0.0.1:5000")
  // the connection takes that port.
  bool start_connect(int driver, const char* target, const char* host = nullptr);
  // True once the connection is up.
  bool connected();
  // Server side: listens on the driver at the address.
  bool listen(int driver, const char* address);
  // Takes a newly accepted connection; false when none waits.
  bool accept();

  // A channel on the connection's driver (any binding).
  bool open_channel();
  // Aims the channel at the port of address, on the connection's peer host.
  bool aim_channel(const char* address);
  const char* channel_address() const;

  bool send(const BYTES& bytes, bool reliable);
  template <class MSG>
  bool send_message(const MSG& m, bool reliable = true)
  {
    return send(encoded(m), reliable);
  }
  // A server's message, bundled alone.
  template <class MSG>
  bool send_bundled(const MSG& m, bool reliable = true)
  {
    return send(bundle_of(encoded(m)), reliable);
  }

  // Moves a connection on that is still connecting, then reads what waits;
  // bundles are split when split is set.
  void pump(bool split);
  RECEIVED received;

  LINK_CONN* conn = nullptr;
  LINK_CONN* listener = nullptr;
  LINK_CHANNEL* channel = nullptr;
  std::string host;
};
