#include "e2e_support.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace {

std::string env_or(const char* name, const char* fallback)
{
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string quoted(const std::string& s)
{
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

int run_program(const std::vector<std::string>& args, bool headless)
{
  std::string command = "timeout -k 5 50 ";
  if (headless) {
    command += "env -u DISPLAY ";
  } else {
    // The X and GL libraries keep allocations to the end of the process; the
    // leak report of a windowed run lists thousands of their stacks and takes
    // longer than the run. Our own code's leaks show in the headless runs.
    const char* asan = std::getenv("ASAN_OPTIONS");
    command += "env " + quoted(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0") + " ";
  }
  command += quoted(env_or("VRN2_BUILD_DIR", ".") + "/vrn2");
  for (const std::string& a : args)
    command += " " + quoted(a);
  command += " >stdout.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status))
    return -1;
  int code = WEXITSTATUS(status);
  return code == 124 || code == 137 ? -1 : code;
}

std::string golden_config()
{
  return read_file(env_or("VRN2_SOURCE_DIR", ".") + "/tests/e2e/golden/config.cfg");
}

bool in_order(const std::string& text, const std::vector<std::string>& needles, std::string* missing)
{
  size_t at = 0;
  for (const std::string& n : needles) {
    size_t found = text.find(n, at);
    if (found == std::string::npos) {
      if (missing)
        *missing = n;
      return false;
    }
    at = found + n.size();
  }
  return true;
}
