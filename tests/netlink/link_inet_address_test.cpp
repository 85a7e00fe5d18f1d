/*
 * Checks, by tables, three pieces of the Internet link layer: the address parser, the destination
 * guard and the formatter. link_inet_parse takes text, a default port, a guard flag and a resolver
 * callback, and fills in an ip and a port. The rows check what it accepts, what it fills in and
 * how many times it calls the resolver, so a dotted quad never reaches the resolver and a name
 * reaches it once. link_inet_destination_allowed decides from ip and guard alone, and
 * link_inet_format writes an address back as text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netlink/link_inet.h"

namespace {
// Reset before each row, so each row checks that only names reach the resolver.
int resolver_calls = 0;
// Resolver handed to the parser: it knows exactly two names and fails every other, so an unknown
// name shows up as a parse failure.
bool fake_resolver(const char* name, uint32_t* ip)
{
  resolver_calls++;
  if (std::strcmp(name, "localhost") == 0) {
    *ip = 0x7F000001;
    return true;
  }
  if (std::strcmp(name, "game.example") == 0) {
    *ip = 0x0A000005;
    return true;
  }
  return false;
}

// One case: the expected result is 0 when the text is accepted and -1 when refused; ip and port
// are checked only when it is accepted.
struct ROW {
  const char* text;
  bool guard;
  int result;
  uint32_t ip;
  int port;
  int resolves;  // calls of the resolver expected
};

TEST(InetAddress, ParsesAddressTexts)
{
  // A missing port, an empty one and port 0 all take the 24785 passed to the call; "*" gives
  // 0xFFFFFFFF, or 0x7FFFFFFF under the guard.
  const ROW rows[] = {
      {"", false, 0, 0, 24785, 0},
      {":3012", false, 0, 0, 3012, 0},
      {":0", false, 0, 0, 24785, 0},
      {"1.2.3.4", false, 0, 0x01020304, 24785, 0},
      {"1.2.3.4:", false, 0, 0x01020304, 24785, 0},
      {"1.2.3.4:65535", false, 0, 0x01020304, 65535, 0},
      {"1.2.3.4:70000", false, -1, 0, 0, 0},
      {"1.2.3.4:80x", false, -1, 0, 0, 0},
      {"1.2.3.4:-1", false, -1, 0, 0, 0},
      {"1.2.3.4: 80", false, -1, 0, 0, 0},
      {"300.2.3.4:1", false, 0, 0x2C020304, 1, 0},  // 300 counts as 44
      {"99999999999.0.0.1", false, 0, 0xFF000001, 24785, 0},  // saturates first
      {"1.2.3", false, -1, 0, 0, 0},
      {"1..3.4", false, 0, 0x01000304, 24785, 0},
      {"*:9000", false, 0, 0xFFFFFFFF, 9000, 0},
      {"*:9000", true, 0, 0x7FFFFFFF, 9000, 0},
      {"1.2.3.4.5", false, -1, 0, 0, 1},  // a name; this resolver doesn't know it
      {"game.example:7", false, 0, 0x0A000005, 7, 1},
      {"game.example:7", true, -1, 0, 0, 0},  // the guard asks for no name but localhost
      {"localhost:7", true, 0, 0x7F000001, 7, 1},
      {"nowhere", false, -1, 0, 0, 1},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(std::string(r.text) + (r.guard ? " guarded" : ""));
    resolver_calls = 0;
    // Starts from junk values, so a row can't pass just because the parser left the fields
    // untouched.
    LINK_INET_ADDRESS a = {0xDEAD, 1};
    int result = link_inet_parse(r.text, 24785, r.guard, fake_resolver, &a);
    EXPECT_EQ(result, r.result);
    if (r.result == 0) {
      EXPECT_EQ(a.ip, r.ip);
      EXPECT_EQ(a.port, r.port);
    }
    EXPECT_EQ(resolver_calls, r.resolves);
  }
}

TEST(InetAddress, NamesWithoutResolverAreNotAddresses)
{
  LINK_INET_ADDRESS a;
  // With a null resolver a name fails, while a dotted quad still parses.
  EXPECT_EQ(link_inet_parse("localhost:1", 24785, false, nullptr, &a), -1);
  EXPECT_EQ(link_inet_parse("127.0.0.1:1", 24785, false, nullptr, &a), 0);
  // A 300-character name is refused even though a resolver is given.
  std::string long_name(300, 'a');
  EXPECT_EQ(link_inet_parse(long_name.c_str(), 24785, false, fake_resolver, &a), -1);
}

TEST(InetAddress, GuardDecision)
{
  struct GUARD_ROW {
    uint32_t ip;
    bool guard;
    bool allowed;
  };
  // The guarded rows bracket the allowed range: 0x7EFFFFFF and 0x80000000 are refused, 0x7F000001
  // and 0x7FFFFFFF pass, and without the guard every ip tried passes.
  const GUARD_ROW rows[] = {
      {0x7F000001, true, true},  {0x7F000002, true, true},  {0x7FFFFFFF, true, true},
      {0x7EFFFFFF, true, false}, {0x80000000, true, false}, {0xFFFFFFFF, true, false},
      {0x00000000, true, false}, {0x0A000001, true, false}, {0x0A000001, false, true},
      {0xFFFFFFFF, false, true},
  };
  for (const GUARD_ROW& r : rows)
    EXPECT_EQ(link_inet_destination_allowed(r.ip, r.guard), r.allowed) << std::hex << r.ip << " " << r.guard;
}

TEST(InetAddress, FormatsAsTheDriverWritesThem)
{
  char out[32];
  link_inet_format({0x7F000001, 5}, out, sizeof out);
  EXPECT_STREQ(out, "127.0.0.1:5");
  // An ip of 0 is written as the port alone after a colon.
  link_inet_format({0, 24785}, out, sizeof out);
  EXPECT_STREQ(out, ":24785");
}
}  // namespace
