#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netlink/link.h"

// A master server for tests, on the project's own link layer. It listens on
// a reliable conn, accepts whoever connects and records their
// advertisements. The test polls it on its own thread: the layer's built-in
// lock is no guard against a second one.
//
// Subclasses answer more of the master's conversation by overriding
// handle(); the base records type-0 messages and ignores the rest.
class MASTER_STUB {
 public:
  // A conn goes once it has been this long without a message, which leaves
  // it there to acknowledge a resent message whose first ack was lost.
  static const uint32_t QUIET_CLOSE_MS = 5000;
  static const int BUFFER_SIZE = 512;

  struct ADVERT {
    std::string host;  // the conn's peer without its port
    uint16_t port;     // little-endian at bytes 1-2
    std::vector<uint8_t> bytes;  // the whole message
  };

  // Listens on a free port of the driver: the Internet driver, or the lossy
  // driver around it (the id lossy_install answered).
  explicit MASTER_STUB(int driver_id = LINK_DRIVER_WINSOCK_WIN);
  // Closes what is still open; the link layer must still be running.
  virtual ~MASTER_STUB();
  MASTER_STUB(const MASTER_STUB&) = delete;
  MASTER_STUB& operator=(const MASTER_STUB&) = delete;

  bool ok() const { return listener != nullptr; }
  int port() const;
  // Accepts new conns, reads every conn's messages (skipping those larger
  // than BUFFER_SIZE) and closes the quiet ones.
  void poll();
  const std::vector<ADVERT>& adverts() const { return recorded; }
  int open_conns() const { return int(peers.size()); }
  // Conns accepted since the start.
  int accepted() const { return accepted_count; }

 protected:
  struct PEER {
    LINK_CONN* conn;
    uint32_t last_heard;  // link_time()
  };
  virtual void handle(PEER& peer, const uint8_t* data, int size);

 private:
  LINK_CONN* listener = nullptr;
  std::vector<PEER> peers;
  std::vector<ADVERT> recorded;
  int accepted_count = 0;
};
