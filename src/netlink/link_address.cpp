/*
 * Parses and joins host:port texts, compares hosts, and wraps a driver's two-step address
 * preparation: link_start_address hands the source to the driver, and link_check_address polls
 * until done, then copies the text out and frees the record.
 */
#include <cstdlib>
#include <cstring>

#include "netlink/link.h"
#include "netlink/link_internal.h"

bool link_parse_port(const char* text, uint16_t* port)
{
  if (!text || !*text)
    return false;
  uint32_t value = 0;
  for (const char* s = text; *s; s++) {
    if (*s < '0' || *s > '9')
      return false;
    value = value * 10 + uint32_t(*s - '0');
    // Checking after each digit stops the value before it can overflow: "70000" fails on its fifth
    // digit.
    if (value > 65535)
      return false;
  }
  *port = uint16_t(value);
  return true;
}

int link_join_host_port(const char* a, const char* b, char* out, int out_size)
{
  if (!a || !b || !out || out_size <= 0)
    return -1;
  const char* a_colon = std::strrchr(a, ':');
  size_t host_len = a_colon ? size_t(a_colon - a) + 1 : 0;
  const char* b_colon = std::strrchr(b, ':');
  const char* port = b_colon ? b_colon + 1 : b;
  // A joined address names the peer's real port: 0, which a typed address
  // may use for the default, is no port here.
  uint16_t number = 0;
  if (!link_parse_port(port, &number) || number == 0)
    return -1;
  size_t port_len = std::strlen(port);
  if (host_len + port_len + 1 > size_t(out_size))
    return -1;
  std::memmove(out, a, host_len);  // out may be a itself
  std::memcpy(out + host_len, port, port_len + 1);
  return 0;
}

size_t link_host_length(const char* address)
{
  const char* colon = std::strrchr(address, ':');
  // A text without a colon is all host, so "pipe" and "pipe:7" compare as the same host.
  return colon ? size_t(colon - address) : std::strlen(address);
}

bool link_same_host(const char* a, const char* b)
{
  if (!a || !b)
    return false;
  const size_t n = link_host_length(a);
  return n == link_host_length(b) && std::strncmp(a, b, n) == 0;
}

int link_address_from_target(LINK_CHANNEL* channel, const char* b, char* out, int out_size)
{
  if (!channel)
    return -1;
  return link_join_host_port(channel->target, b, out, out_size);
}

int link_address_from_peer(LINK_CONN* conn, const char* b, char* out, int out_size)
{
  if (!conn || !b || !out || conn->status != LINK_STATUS_CONNECTED)
    return -1;
  return link_join_host_port(conn->peer, b, out, out_size);
}

LINK_ADDRESS_PREP* link_start_address(int driver_id, const char* source, char* destination)
{
  LINK_DRIVER* d = link_driver_by_id(driver_id);
  if (!d || !source || !destination)
    return nullptr;
  LINK_ADDRESS_PREP* prep = static_cast<LINK_ADDRESS_PREP*>(std::calloc(1, sizeof(LINK_ADDRESS_PREP)));
  if (!prep)
    return nullptr;
  prep->driver = d;
  // At most 127 characters are copied and calloc zeroed the record, so the last byte stays a
  // terminator even for a longer source.
  std::strncpy(prep->source, source, LINK_ADDRESS_SIZE - 1);
  prep->destination = destination;
  if (d->start_address && d->start_address(prep) != 0) {
    std::free(prep);
    return nullptr;
  }
  return prep;
}

int link_check_address(LINK_ADDRESS_PREP* prep)
{
  if (!prep)
    return -1;
  // Zero from the driver means still pending and keeps the record for the next call; a driver
  // without the hook, or a nonzero answer, finishes at once, after which the freed record must not
  // be passed again.
  if (prep->driver->check_address && prep->driver->check_address(prep) == 0)
    return 0;
  std::memcpy(prep->destination, prep->source, LINK_ADDRESS_SIZE);
  std::free(prep);
  return 1;
}
