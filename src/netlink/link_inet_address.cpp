/*
 * Parses and prints the Internet driver's address texts as pure functions. link_inet_parse splits
 * the text at its first ':', reads the port, then picks the host form from the host text, and
 * link_inet_format writes the reverse.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "netlink/link_inet.h"
#include "netlink/link_internal.h"

namespace {
// Missing or 0: the default port.
bool parse_port(const char* s, uint16_t default_port, uint16_t* port)
{
  uint16_t value = 0;
  // An empty port text leaves value at 0, so "host" and "host:0" both get default_port.
  if (*s && !link_parse_port(s, &value))
    return false;
  *port = value ? value : default_port;
  return true;
}

// A host of digits and exactly three dots (the caller looked), as an address.
uint32_t parse_quad(const char* host, size_t len)
{
  uint32_t result = 0;
  size_t i = 0;
  for (int part = 0; part < 4; part++) {
    uint64_t value = 0;
    for (; i < len && host[i] != '.'; i++) {
      value = value * 10 + uint64_t(host[i] - '0');
      if (value > 0xFFFFFFFFu)
        value = 0xFFFFFFFFu;
    }
    i++;  // the dot
    result = result << 8 | uint32_t(value % 256);
  }
  return result;
}

bool digits_and_dots(const char* host, size_t len, int* dots)
{
  *dots = 0;
  for (size_t i = 0; i < len; i++) {
    if (host[i] == '.')
      ++*dots;
    else if (host[i] < '0' || host[i] > '9')
      return false;
  }
  return true;
}
}  // namespace

int link_inet_parse(const char* text, uint16_t default_port, bool loopback_only, LINK_INET_RESOLVER resolve,
                    LINK_INET_ADDRESS* out)
{
  if (!text || !out)
    return -1;
  const char* colon = std::strchr(text, ':');
  size_t host_len = colon ? size_t(colon - text) : std::strlen(text);
  LINK_INET_ADDRESS a;
  if (!parse_port(colon ? colon + 1 : "", default_port, &a.port))
    return -1;

  int dots = 0;
  if (host_len == 0) {
    a.ip = 0;
  } else if (host_len == 1 && text[0] == '*') {
    a.ip = loopback_only ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  } else if (digits_and_dots(text, host_len, &dots) && dots <= 3) {
    if (dots < 3)
      return -1;
    a.ip = parse_quad(text, host_len);
  } else {
    char name[256];
    if (host_len >= sizeof name || !resolve)
      return -1;
    std::memcpy(name, text, host_len);
    name[host_len] = 0;
    // The guard is checked before the resolver runs, so with the guard on no other name is ever
    // looked up.
    if (loopback_only && std::strcmp(name, "localhost") != 0)
      return -1;
    if (!resolve(name, &a.ip))
      return -1;
  }
  *out = a;
  return 0;
}

bool link_inet_destination_allowed(uint32_t ip, bool loopback_only)
{
  return !loopback_only || (ip >> 24) == 127;
}

bool link_inet_loopback_only()
{
  const char* v = std::getenv("VRN2_NET_LOOPBACK_ONLY");
  return v && std::strcmp(v, "1") == 0;
}

void link_inet_format(const LINK_INET_ADDRESS& a, char* out, int out_size)
{
  // The any address prints as ":port" with no host, which link_inet_parse reads back as ip 0.
  if (a.ip == 0)
    std::snprintf(out, size_t(out_size), ":%u", unsigned(a.port));
  else
    std::snprintf(out, size_t(out_size), "%u.%u.%u.%u:%u", unsigned(a.ip >> 24), unsigned(a.ip >> 16 & 255),
                  unsigned(a.ip >> 8 & 255), unsigned(a.ip & 255), unsigned(a.port));
}
