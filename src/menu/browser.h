#pragma once
#include <cstdint>
#include <functional>

#include "base/list.h"

struct SERVER_ENTRY;

// The server browser's search, apart from the screen: it asks the master
// server for its list, asks the local network, asks every listed server, and
// leaves in the list one row per server that answered.
//
// No peer can keep it going or grow the list without bound: the master phase
// ends BROWSER_MASTER_LIMIT_MS after it began, the list holds at most
// BROWSER_MAX_ROWS rows, and every row is asked at most 1 + BROWSER_SEND_RETRIES
// times. Nothing is ever sent to an address a master entry names as 0.x.x.x,
// broadcast or multicast, nor to a port of 0 or 65535 (whose info port would
// be 65536).

// The fixed port of the local network's info requests: the default game port
// plus one, whatever the servers' own ports are.
constexpr int BROWSER_LAN_PORT = 14201;
constexpr int32_t BROWSER_MAX_ROWS = 1024;
constexpr uint32_t BROWSER_CONNECT_LIMIT_MS = 2000;
// Quiet after the request or the last list part, before the master is given up.
constexpr uint32_t BROWSER_SILENCE_LIMIT_MS = 3001;
constexpr uint32_t BROWSER_MASTER_LIMIT_MS = 10000;
// How long the info phase goes on after the last request it sent.
constexpr uint32_t BROWSER_QUERY_WAIT_MS = 2000;
constexpr int BROWSER_SEND_RETRIES = 3;

// Milliseconds, compared only as differences (they may wrap).
using BROWSER_CLOCK = std::function<uint32_t()>;
// Runs once per pass of every waiting loop: the program sleeps a
// millisecond there, a test serves its peers and moves its clock.
using BROWSER_PUMP = std::function<void()>;

// Frees every row and empties the list.
void browser_clear(LIST<SERVER_ENTRY>& list);

// Empties the list and fills it again, logging each step. With internet set
// the master server at master_address ("host:port") is asked first; with lan
// set a request goes to the broadcast address at lan_port. An empty result
// is one row named "no servers found" with an empty text. False only when
// the master's connection failed outright; the local network is then not
// searched. Without a running link layer nothing is found.
bool browser_search(bool lan, bool internet, const char* master_address, int lan_port, const BROWSER_CLOCK& clock,
                    const BROWSER_PUMP& pump, LIST<SERVER_ENTRY>& list);
