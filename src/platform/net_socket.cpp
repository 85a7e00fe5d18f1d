/*
 * Wraps BSD socket calls for IPv4 UDP, converting host-order NET_ADDRESS values to and from
 * sockaddr_in and folding each system call's result into 0, a count or -1. Name lookup goes
 * through a file-static function pointer that net_set_resolver swaps.
 */
#include "platform/net_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {
sockaddr_in to_sockaddr(const NET_ADDRESS& a)
{
  sockaddr_in sa;
  // Zeroing sets sin_zero and any padding, which the field writes below leave unset.
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(a.port);
  // htons and htonl turn host order into network order, so 0x7F000001 goes out as the bytes 7F 00
  // 00 01.
  sa.sin_addr.s_addr = htonl(a.ip);
  return sa;
}

NET_ADDRESS from_sockaddr(const sockaddr_in& sa)
{
  NET_ADDRESS a;
  a.ip = ntohl(sa.sin_addr.s_addr);
  a.port = ntohs(sa.sin_port);
  return a;
}

bool default_resolver(const char* name, uint32_t* ip)
{
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result)
    return false;
  bool found = false;
  for (addrinfo* p = result; p; p = p->ai_next) {
    // The length check keeps memcpy within the entry; the first IPv4 address wins and the rest of
    // the list is skipped.
    if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
      sockaddr_in sa;
      std::memcpy(&sa, p->ai_addr, sizeof sa);
      *ip = ntohl(sa.sin_addr.s_addr);
      found = true;
      break;
    }
  }
  freeaddrinfo(result);
  return found;
}

NET_RESOLVER resolver_hook = default_resolver;
}  // namespace

int net_udp_socket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

int net_set_nonblocking(int fd)
{
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0)
    return -1;
  // The new flag is OR-ed into the current ones so the other status flags survive.
  return fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ? -1 : 0;
}

int net_set_broadcast(int fd)
{
  int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0 ? -1 : 0;
}

int net_bind(int fd, const NET_ADDRESS& address)
{
  sockaddr_in sa = to_sockaddr(address);
  return bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 ? -1 : 0;
}

int net_local_address(int fd, NET_ADDRESS* address)
{
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) < 0 || sa.sin_family != AF_INET)
    return -1;
  *address = from_sockaddr(sa);
  return 0;
}

int net_send_to(int fd, const void* data, int size, const NET_ADDRESS& to)
{
  // A negative size would become a huge size_t, so it is refused before sendto.
  if (size < 0)
    return -1;
  sockaddr_in sa = to_sockaddr(to);
  ssize_t n = sendto(fd, data, size_t(size), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  return n < 0 ? -1 : int(n);
}

int net_receive_from(int fd, void* buffer, int max, NET_ADDRESS* from, bool* would_block)
{
  *would_block = false;
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  socklen_t len = sizeof sa;
  // MSG_TRUNC reports the datagram's real length, so an oversized one can't
  // pass for one that exactly fills the buffer.
  ssize_t n = recvfrom(fd, buffer, max > 0 ? size_t(max) : 0, MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      *would_block = true;
      return 0;
    }
    return -1;
  }
  if (from)
    *from = from_sockaddr(sa);
  // The clamp keeps a length above INT_MAX from turning negative in the int result.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : int(n);
}

int net_readable(int fd)
{
  pollfd p;
  p.fd = fd;
  p.events = POLLIN;
  p.revents = 0;
  // A zero timeout never waits; a poll error counts as nothing waiting.
  if (poll(&p, 1, 0) <= 0)
    return 0;
  return (p.revents & POLLIN) ? 1 : 0;
}

void net_close(int fd)
{
  if (fd >= 0)
    close(fd);
}

// Null restores default_resolver, so resolver_hook is never null.
void net_set_resolver(NET_RESOLVER resolver) { resolver_hook = resolver ? resolver : default_resolver; }

// Null arguments answer false without calling the hook.
bool net_resolve(const char* name, uint32_t* ip) { return name && ip && resolver_hook(name, ip); }
