/*
 * Spends the server-wide log credits and, once a second, turns what they refused into one summary
 * line. Each credit method wraps CREDIT::spend and adds every refusal to its own tally; report
 * prints all nonzero tallies together and resets them.
 */
#include "game/server_log_budget.h"

#include <string>

#include "base/system_control.h"

namespace {
// A unit of the credit, or false with what it would have paid for counted.
bool spend(CREDIT& credit, int32_t now, int32_t interval, int32_t burst, int64_t& unlogged)
{
  if (credit.spend(now, interval, burst))
    return true;
  // Counted into the tally that report prints.
  unlogged++;
  return false;
}
}  // namespace

bool SERVER_LOG_BUDGET::connection(int32_t now)
{
  return spend(connections, now, CONNECTION_INTERVAL, CONNECTION_BURST, unlogged_connections);
}

bool SERVER_LOG_BUDGET::refusal(int32_t now)
{
  return spend(refusals, now, REFUSAL_INTERVAL, REFUSAL_BURST, unlogged_refusals);
}

bool SERVER_LOG_BUDGET::repeated_line(int32_t now)
{
  return spend(lines, now, REPEATED_INTERVAL, REPEATED_BURST, unlogged_lines);
}

void SERVER_LOG_BUDGET::add_unlogged_connections(int32_t count)
{
  // Zero or negative counts are ignored.
  if (count > 0)
    unlogged_connections += count;
}

void SERVER_LOG_BUDGET::report()
{
  const struct {
    int64_t count;
    const char* noun;
  } counts[] = {{unlogged_connections, "connection"},
                {unlogged_refusals, "refused connection"},
                {unlogged_lines, "repeated line"}};
  // left is the number of tallies still to print, and it picks the separator. With all three
  // nonzero, the second is preceded by a comma and the last by "and".
  int left = 0;
  for (const auto& c : counts)
    left += c.count > 0 ? 1 : 0;
  if (left == 0)
    return;
  // "3 connections, 1 refused connection and 40 repeated lines"
  std::string text;
  for (const auto& c : counts) {
    if (c.count <= 0)
      continue;
    if (!text.empty())
      text += left == 1 ? " and " : ", ";
    text += std::to_string(c.count) + " " + c.noun + (c.count == 1 ? "" : "s");
    left--;
  }
  system_log_level(LOG_LEVEL_INFO, "server: %s not logged", text.c_str());
  // Reset only after a line was printed; with nothing counted, report has already returned.
  unlogged_connections = 0;
  unlogged_refusals = 0;
  unlogged_lines = 0;
}

void SERVER_LOG_BUDGET::clear() { *this = SERVER_LOG_BUDGET(); }
