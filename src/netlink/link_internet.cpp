/*
 * Implements the Internet driver's channels over UDP. Opening binds a non-blocking socket and
 * records the bound address, set_target parses and checks the target and stores it, and send,
 * receive and query work on that socket. The file-level settings hold the default port and the
 * disable flag: inet_read_config fills them from settings sections, and every parse here uses that
 * port. The loopback guard is read from the environment again at each parse and at each send.
 */
#include <cstdlib>
#include <cstring>

#include "netlink/link_inet.h"
#include "netlink/link_internal.h"
#include "platform/net_socket.h"

// UDP channels, one non-blocking socket each.

namespace {
enum { MAX_DATAGRAM = 16384 };

struct INET_SETTINGS {
  uint16_t port = LINK_INET_DEFAULT_PORT;
  bool disabled = false;
};
INET_SETTINGS settings;

struct INET_CHANNEL {
  int fd;
  LINK_INET_ADDRESS target;
  // has_target stays false until inet_set_target succeeds, and inet_send refuses to send until
  // then.
  bool has_target;
};

INET_CHANNEL* data_of(LINK_CHANNEL* channel) { return static_cast<INET_CHANNEL*>(channel->data); }

int parse(const char* text, LINK_INET_ADDRESS* out)
{
  return link_inet_parse(text, settings.port, link_inet_loopback_only(), net_resolve, out);
}

int inet_detect() { return settings.disabled ? 0 : 2; }
int inet_init() { return 0; }
int inet_exit() { return 0; }

int inet_open_channel(LINK_CHANNEL* channel, const char* binding)
{
  LINK_INET_ADDRESS local = {0, 0};
  if (binding) {
    // "+" and "-" asked for address reuse; it is never turned on, since on
    // Linux it would let another process share the port's traffic.
    if (*binding == '+' || *binding == '-')
      binding++;
    // A bare "+" or "-", or an empty binding, binds the configured port on the any address. A null
    // binding leaves both ip and port at 0.
    if (!*binding)
      local.port = settings.port;
    else if (parse(binding, &local) != 0)
      return 4;
  }
  INET_CHANNEL* d = static_cast<INET_CHANNEL*>(std::calloc(1, sizeof(INET_CHANNEL)));
  if (!d)
    return 1;
  d->fd = net_udp_socket();
  if (d->fd < 0) {
    std::free(d);
    return 2;
  }
  if (net_set_nonblocking(d->fd) != 0) {
    net_close(d->fd);
    std::free(d);
    return 3;
  }
  NET_ADDRESS bound = {local.ip, local.port};
  // The address is read back after binding, so local_address shows what the socket reports and not
  // only what was asked for.
  if (net_bind(d->fd, bound) != 0 || net_local_address(d->fd, &bound) != 0) {
    net_close(d->fd);
    std::free(d);
    return 4;
  }
  LINK_INET_ADDRESS shown = {bound.ip, bound.port};
  link_inet_format(shown, channel->local_address, LINK_ADDRESS_SIZE);
  channel->data = d;
  return 0;
}

int inet_close_channel(LINK_CHANNEL* channel)
{
  INET_CHANNEL* d = data_of(channel);
  if (d) {
    net_close(d->fd);
    std::free(d);
    channel->data = nullptr;
  }
  return 0;
}

int inet_set_target(LINK_CHANNEL* channel)
{
  INET_CHANNEL* d = data_of(channel);
  LINK_INET_ADDRESS a;
  if (parse(channel->target, &a) != 0)
    return 1;
  if (!link_inet_destination_allowed(a.ip, link_inet_loopback_only()))
    return 1;
  bool star = channel->target[0] == '*' && (channel->target[1] == 0 || channel->target[1] == ':');
  if ((star || a.ip == 0xFFFFFFFFu) && net_set_broadcast(d->fd) != 0)
    return 1;
  d->target = a;
  d->has_target = true;
  // Written back resolved, so the name is looked up once per connect and the
  // join with a reply's port keeps this host.
  link_inet_format(a, channel->target, LINK_ADDRESS_SIZE);
  return 0;
}

int inet_send(LINK_CHANNEL* channel, const void* data, int size)
{
  INET_CHANNEL* d = data_of(channel);
  if (!d->has_target || size < 0)
    return 1;
  // The guard is checked again here because it is read from the environment on every call.
  if (!link_inet_destination_allowed(d->target.ip, link_inet_loopback_only()))
    return 1;
  NET_ADDRESS to = {d->target.ip, d->target.port};
  return net_send_to(d->fd, data, size, to) < 0 ? 1 : 0;
}

int inet_receive(LINK_CHANNEL* channel, void* buffer, int max, char* sender)
{
  INET_CHANNEL* d = data_of(channel);
  NET_ADDRESS from = {0, 0};
  bool would_block = false;
  int n = net_receive_from(d->fd, buffer, max, &from, &would_block);
  // With no datagram waiting this returns 0, while a failed or oversized read returns -1.
  if (would_block)
    return 0;
  if (n < 0 || n > max)
    return -1;  // an oversized datagram is gone; the next one reads whole
  if (sender) {
    LINK_INET_ADDRESS a = {from.ip, from.port};
    link_inet_format(a, sender, LINK_ADDRESS_SIZE);
  }
  return n;
}

int inet_query(LINK_CHANNEL* channel) { return net_readable(data_of(channel)->fd); }

int inet_same_address(LINK_CHANNEL* channel, const char* sender)
{
  INET_CHANNEL* d = data_of(channel);
  LINK_INET_ADDRESS a;
  // The sender text is always numeric: nothing is resolved here.
  if (!d || !d->has_target || !sender || link_inet_parse(sender, settings.port, false, nullptr, &a) != 0)
    return 0;
  // This is true only when both ip and port match the stored target, so a datagram from another
  // port on the same host does not count.
  return a.ip == d->target.ip && a.port == d->target.port;
}

void internet_pair(const char* key, const char* value, void*)
{
  if (std::strcmp(key, "port") == 0) {
    long port = std::strtol(value, nullptr, 10);
    // A value outside 1..65535, or text that strtol reads as 0, leaves the port as it was.
    if (port > 0 && port <= 65535)
      settings.port = uint16_t(port);
  } else if (std::strcmp(key, "disable") == 0) {
    settings.disabled = link_config_flag(value);
  }
}

void winsock_pair(const char* key, const char* value, void*)
{
  if (std::strcmp(key, "disable") == 0)
    settings.disabled = link_config_flag(value);
}

int inet_read_config(LINK_DRIVER* driver, FILE* file)
{
  link_config_section(file, "internet", internet_pair, nullptr);
  // This section is read after [internet], so a disable key here overrides one set there.
  link_config_section(file, "winsock_win", winsock_pair, nullptr);
  if (driver->read_conn_settings)
    driver->read_conn_settings(driver, file, "internet");
  return 0;
}
}  // namespace

// Each null slot is an operation this record does not provide. MAX_DATAGRAM and inet_same_address
// fill the record's last fields.
LINK_DRIVER link_internet_driver = {
    "Winsock from Windows", "Internet driver", LINK_CLASS_INTERNET,
    inet_detect, inet_init, inet_exit,
    nullptr, nullptr,
    inet_open_channel, inet_close_channel, inet_set_target, inet_send, inet_receive, inet_query,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    inet_read_config, nullptr,
    nullptr, MAX_DATAGRAM, inet_same_address,
};
