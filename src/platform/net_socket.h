#pragma once
#include <cstdint>

// Non-blocking IPv4 UDP sockets for the network link layer. Addresses and
// ports are in host byte order; the calls answer -1 with errno set on failure.

struct NET_ADDRESS {
  uint32_t ip;  // 127.0.0.1 is 0x7F000001
  uint16_t port;
};

// A UDP socket that is not inherited by child processes; -1 on failure.
int net_udp_socket();
int net_set_nonblocking(int fd);
int net_set_broadcast(int fd);
int net_bind(int fd, const NET_ADDRESS& address);
int net_local_address(int fd, NET_ADDRESS* address);
// Bytes sent or -1.
int net_send_to(int fd, const void* data, int size, const NET_ADDRESS& to);
// The datagram's true length, which may exceed max (the rest is discarded);
// 0 with *would_block set when nothing waits or a signal broke the call;
// -1 on an error.
int net_receive_from(int fd, void* buffer, int max, NET_ADDRESS* from, bool* would_block);
// 1 when a datagram waits, 0 when not or when the socket can't be asked.
int net_readable(int fd);
void net_close(int fd);

// Host names go through a replaceable resolver so tests never need a name
// service. The default asks getaddrinfo for the first IPv4 address.
using NET_RESOLVER = bool (*)(const char* name, uint32_t* ip);
void net_set_resolver(NET_RESOLVER resolver);  // null: the default
bool net_resolve(const char* name, uint32_t* ip);
