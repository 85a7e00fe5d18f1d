#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

#include "base/log_limiter.h"

struct LINK_CHANNEL;
struct SERVER_INFO;

// Answers the server browsers' game-info requests on the server's info
// channel (the game port + 1): a datagram whose first byte is
// MSG_GAMEINFO_REQUEST gets MSG_GAMEINFO four times, so that one lost
// datagram doesn't cost the server its row in a browser.
//
// A request's sender can be forged, and each answer is 77 bytes times four:
// so the channel is no amplifier aimed at a third party, a source host (the
// sender's address without its port) is answered at most once per
// ANSWER_INTERVAL server ticks. A tick reads at most READS_PER_TICK datagrams
// and the rest wait for the next one, so a flood neither stalls the tick nor
// grows the table of answered hosts past its bound. Main thread only.
class INFO_RESPONDER {
 public:
  static constexpr int32_t READS_PER_TICK = 32;
  static constexpr int32_t REPLIES_PER_REQUEST = 4;
  static constexpr int32_t ANSWER_INTERVAL = 50;
  // The read limit brings at most READS_PER_TICK * ANSWER_INTERVAL hosts
  // into the table before its oldest leave.
  static constexpr int32_t MAX_HOSTS = 2048;

  // Neither is owned and both outlive the responder. The description is read
  // at each answer, so a reply carries it as it stands (the player count
  // included); without one nothing is answered.
  INFO_RESPONDER(LINK_CHANNEL* channel, const SERVER_INFO* info);
  INFO_RESPONDER(const INFO_RESPONDER&) = delete;
  INFO_RESPONDER& operator=(const INFO_RESPONDER&) = delete;

  // Reads what waits on the channel, within the bound, and answers.
  void tick(int32_t server_tick);

 private:
  struct ANSWERED {
    std::string host;
    uint32_t tick;
  };
  void forget_before(uint32_t tick);
  void answer(const char* sender, uint32_t tick);

  LINK_CHANNEL* channel;
  const SERVER_INFO* info;
  // Oldest first, and the same hosts for look-up.
  std::deque<ANSWERED> answered;
  std::unordered_set<std::string> answered_hosts;
  LOG_LIMITER request_log;
};
