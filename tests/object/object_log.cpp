#include "object_log.h"

#include <fstream>

namespace {
const char* const LOG_FILE = "system.log";
}

// The mark is a byte offset, so a test that marks and looks once per step
// reads only what the step logged, not the whole log again each time.
void OBJECT_LOG::mark()
{
  std::ifstream in(LOG_FILE, std::ios::binary | std::ios::ate);
  marked = in ? size_t(in.tellg()) : 0;
}

std::vector<std::string> OBJECT_LOG::since_mark() const
{
  std::vector<std::string> lines;
  std::ifstream in(LOG_FILE, std::ios::binary);
  if (!in.seekg(std::streamoff(marked)))
    return lines;
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

std::vector<std::string> OBJECT_LOG::matching(const std::string& text) const
{
  std::vector<std::string> out;
  for (const std::string& line : since_mark())
    if (line.find(text) != std::string::npos)
      out.push_back(line);
  return out;
}
