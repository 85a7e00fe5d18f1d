#pragma once
#include <cstddef>
#include <cstdio>

#include "netlink/link.h"

// What the core, the reliable layer and the drivers share inside the layer.

// Locks made through the installed hooks.
void* link_lock_create();
void link_lock_destroy(void* lock);
void link_lock(void* lock);
void link_unlock(void* lock);

// Settings files: a section starts at a line that is exactly "[name]" and
// ends at the next line that begins with "["; lines longer than the reader's
// buffer are skipped whole. The callback gets each trimmed key and value.
bool link_config_section(FILE* file, const char* section,
                         void (*pair)(const char* key, const char* value, void* context), void* context);
// A nonzero number or a value beginning with "y".
bool link_config_flag(const char* value);

// A decimal port number, 0 to 65535: digits only, at least one. What 0
// means is the caller's to say.
bool link_parse_port(const char* text, uint16_t* port);
// The length of an address text's host: what comes before its last ':', or
// the whole text (a Local Host port).
size_t link_host_length(const char* address);

// The reliable layer's record, whose connection slots registration copies
// into drivers without their own, and its upkeep of closed connections.
extern LINK_DRIVER link_reliable_driver;
void link_reliable_service_lingering();
void link_reliable_drop_lingering();

// The built-in driver records.
extern LINK_DRIVER link_no_network_driver;
extern LINK_DRIVER link_local_host_driver;
extern LINK_DRIVER link_internet_driver;
extern LINK_DRIVER link_ipx_driver;
extern LINK_DRIVER link_winsock_dos_driver;
extern LINK_DRIVER link_bsd_sockets_driver;
extern LINK_DRIVER link_ipx_dos_driver;
extern LINK_DRIVER link_ipx_linux_driver;
extern LINK_DRIVER link_serial_dos_driver;
extern LINK_DRIVER link_serial_linux_driver;
extern LINK_DRIVER link_serial_beos_driver;

// Settings copies the configuration reader gave drivers are dropped at
// shutdown so that every start begins from the defaults.
void link_forget_driver_settings(LINK_DRIVER* driver);
