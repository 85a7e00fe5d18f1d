#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netlink/link.h"

// A master server for tests, on the project's own link layer. It listens on
// a reliable conn, accepts whoever connects, records their advertisements
// and answers list requests. The test polls it on its own thread: the
// layer's built-in lock is no guard against a second one.
//
// Subclasses answer more of the master's conversation by overriding
// handle(); the base records type-0 messages, answers type 1 and ignores
// the rest.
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

  // The entries of a list part: a server's address in dotted order and its
  // game port.
  struct LISTED {
    uint8_t address[4];
    uint16_t port;
  };
  static const int PART_ENTRIES = 166;
  // A message sent once its delay (ms after the list request) has passed.
  struct SCRIPTED {
    uint32_t delay;
    std::vector<uint8_t> bytes;
  };
  // The bytes of a list message: type, count byte, then the entries given
  // (whatever the count byte says).
  static std::vector<uint8_t> list_message(uint8_t type, uint8_t count, const std::vector<LISTED>& entries);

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

  // A list request (type 1) is answered with this list, in parts of at most
  // PART_ENTRIES entries: type 2 while more follows, type 3 last; an empty
  // list is "03 00". That is the answer until a script is set.
  void set_list(const std::vector<LISTED>& entries);
  // Answers instead with these messages, in order, each once its delay has
  // passed; an empty script is silence after the connect.
  void set_script(const std::vector<SCRIPTED>& messages);
  // After its answer, a conn gets another type-2 part of fresh entries at
  // every poll, for as long as it stays open.
  void set_endless(bool on) { endless = on; }
  // Every list request's bytes, in order of arrival, and when it came.
  struct REQUEST {
    std::vector<uint8_t> bytes;
    uint32_t time;  // link_time()
  };
  const std::vector<REQUEST>& list_requests() const { return requests; }

 protected:
  struct PEER {
    LINK_CONN* conn;
    uint32_t last_heard;  // link_time() of the last message either way
    // The answer under way: set once a list request came.
    bool answering = false;
    uint32_t asked = 0;  // link_time() of the request
    size_t sent = 0;     // messages of the answer sent
  };
  virtual void handle(PEER& peer, const uint8_t* data, int size);

 private:
  void answer(PEER& peer);
  // The answer as messages: the script, or the list cut into parts.
  std::vector<SCRIPTED> answer_messages() const;

  std::vector<LISTED> list;
  std::vector<SCRIPTED> script;
  bool scripted = false;
  bool endless = false;
  uint32_t endless_serial = 0;
  std::vector<REQUEST> requests;

  LINK_CONN* listener = nullptr;
  std::vector<PEER> peers;
  std::vector<ADVERT> recorded;
  int accepted_count = 0;
};
