#include "object_log.h"

#include "support/temp_dir.h"

namespace {
const char* const LOG_FILE = "system.log";
}

void OBJECT_LOG::mark()
{
  marked = read_lines(LOG_FILE).size();
}

std::vector<std::string> OBJECT_LOG::since_mark() const
{
  std::vector<std::string> all = read_lines(LOG_FILE);
  if (marked >= all.size())
    return {};
  return std::vector<std::string>(all.begin() + long(marked), all.end());
}

std::vector<std::string> OBJECT_LOG::matching(const std::string& text) const
{
  std::vector<std::string> out;
  for (const std::string& line : since_mark())
    if (line.find(text) != std::string::npos)
      out.push_back(line);
  return out;
}
