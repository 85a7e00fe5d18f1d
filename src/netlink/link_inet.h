#pragma once
#include <cstdint>

// The Internet driver's address texts and its loopback guard, as pure
// functions so they can be checked without sockets or a name service.

enum { LINK_INET_DEFAULT_PORT = 24785 };

struct LINK_INET_ADDRESS {
  uint32_t ip;  // host byte order
  uint16_t port;
};

using LINK_INET_RESOLVER = bool (*)(const char* name, uint32_t* ip);

// An optional host, then optionally ":" and a decimal port 0..65535 (missing
// or 0 gives default_port). The host is empty (any address), "*" (broadcast;
// 127.255.255.255 with the guard on), a dotted quad of exactly three dots
// (numbers saturate, then count modulo 256) or a name handed to resolve (with
// the guard on only "localhost"). 0, or -1 when the text is not an address.
int link_inet_parse(const char* text, uint16_t default_port, bool loopback_only, LINK_INET_RESOLVER resolve,
                    LINK_INET_ADDRESS* out);

// Whether a datagram may go to ip. With the guard on only 127.0.0.0/8.
bool link_inet_destination_allowed(uint32_t ip, bool loopback_only);

// The guard as the environment sets it: VRN2_NET_LOOPBACK_ONLY=1.
bool link_inet_loopback_only();

// "a.b.c.d:port", or ":port" for the any address; at most 22 characters.
void link_inet_format(const LINK_INET_ADDRESS& address, char* out, int out_size);
