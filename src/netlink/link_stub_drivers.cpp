/*
 * Supplies driver records that never touch a socket. The no-network record fills its slots with
 * functions that report nothing and fail connecting, while name_only builds the rest with only
 * their text, class, detect and config reading set.
 */
#include "netlink/link_internal.h"

// The drivers that are only names here, "No network", and IPX, which keeps
// its record so lists of drivers stay whole but never runs: nothing here
// opens a socket.

namespace {
int answer_zero() { return 0; }
int answer_two() { return 2; }
int read_nothing(LINK_DRIVER*, FILE*) { return 0; }

int none_open_channel(LINK_CHANNEL* channel, const char*)
{
  // sizeof counts the terminating zero, so the loop copies six bytes and ends the text in
  // local_address.
  const char text[] = "(n/a)";
  for (unsigned i = 0; i < sizeof text; i++)
    channel->local_address[i] = text[i];
  return 0;
}
int none_channel(LINK_CHANNEL*) { return 0; }
int none_send(LINK_CHANNEL*, const void*, int) { return 0; }
int none_receive(LINK_CHANNEL*, void*, int, char*) { return 0; }
int none_open_conn(LINK_CONN*, const char*) { return 0; }
int none_conn_zero(LINK_CONN*) { return 0; }
// Fills both the listen and the connect-check slots below, so neither one ever succeeds.
int none_conn_fail(LINK_CONN*) { return -1; }
int none_accept(LINK_CONN*, LINK_CONN*) { return 0; }
int none_connect(LINK_CONN*, const char*) { return -1; }
int none_send_reliable(LINK_CONN*, const void*, int) { return -1; }
int none_receive_reliable(LINK_CONN*, void*, int) { return -1; }
// Either output may be null and is then skipped; a caller that passes both gets zeros.
int none_counts(LINK_CONN*, int* in_count, int* out_count)
{
  if (in_count)
    *in_count = 0;
  if (out_count)
    *out_count = 0;
  return 0;
}
int none_conn_settings(LINK_DRIVER*, FILE*, const char*) { return 0; }
// Answers no for every sender, so no datagram is ever matched to a channel's peer.
int none_same_address(LINK_CHANNEL*, const char*) { return 0; }

LINK_DRIVER name_only(const char* name, const char* description, int class_id)
{
  // Value-initialised: every slot not set below stays null or zero.
  LINK_DRIVER d = {};
  d.name = name;
  d.description = description;
  d.class_id = class_id;
  d.detect = answer_zero;
  d.read_config = read_nothing;
  return d;
}
}  // namespace

// The slots follow the same order as the reliable driver's record, where listen and connect-check
// each take none_conn_fail.
LINK_DRIVER link_no_network_driver = {
    "No network", "No networking", LINK_CLASS_NONE,
    answer_two, answer_zero, answer_zero,
    nullptr, nullptr,
    none_open_channel, none_channel, none_channel, none_send, none_receive, none_channel,
    none_open_conn, none_conn_zero, none_conn_fail, none_accept, none_connect, none_conn_fail,
    none_send_reliable, none_receive_reliable, none_conn_zero, none_conn_zero, none_counts,
    read_nothing, none_conn_settings,
    nullptr, 0, none_same_address,
};

LINK_DRIVER link_winsock_dos_driver = name_only("Winsock from DOS", "Dummy driver", LINK_CLASS_INTERNET);
LINK_DRIVER link_bsd_sockets_driver = name_only("Berkeley Sockets", "Internet driver", LINK_CLASS_INTERNET);
LINK_DRIVER link_ipx_dos_driver = name_only("IPX from DOS", "Dummy driver", LINK_CLASS_IPX);
LINK_DRIVER link_ipx_driver = name_only("IPX in Windows", "IPX driver", LINK_CLASS_IPX);
LINK_DRIVER link_ipx_linux_driver = name_only("IPX in Linux", "IPX driver", LINK_CLASS_IPX);
LINK_DRIVER link_serial_dos_driver = name_only("Serial ports in DOS", "Dummy driver", LINK_CLASS_SERIAL);
LINK_DRIVER link_serial_linux_driver = name_only("Serial ports in Linux", "Dummy driver", LINK_CLASS_SERIAL);
LINK_DRIVER link_serial_beos_driver = name_only("Serial ports in BeOS", "Dummy driver", LINK_CLASS_SERIAL);
