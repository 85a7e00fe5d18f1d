/*
 * Makes a fresh scratch directory and switches into it, then on destruction returns to the old
 * working directory and deletes the tree. It also offers small whole-file read, write and exists
 * helpers for tests that check files. The constructor records the previous directory before its
 * chdir, so the destructor can undo it.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TEMP_DIR::TEMP_DIR()
{
  char cwd[4096];
  // If getcwd fails, previous stays empty and the destructor skips going back.
  if (getcwd(cwd, sizeof cwd))
    previous = cwd;
  std::string pattern = (std::filesystem::temp_directory_path() / "vrn2-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the created path;
  // failure aborts the process.
  if (!mkdtemp(pattern.data()))
    std::abort();
  dir = pattern;
  if (chdir(dir.c_str()) != 0)
    std::abort();
}

TEMP_DIR::~TEMP_DIR()
{
  if (!previous.empty() && chdir(previous.c_str()) != 0) {
    // nothing better to do: the directory is removed all the same
  }
  std::error_code ec;
  // Adding owner rights on the directory first lets remove_all proceed after a test has taken them
  // away; errors land in ec and are ignored.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir, ec);
}

std::string read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that can't be opened gives an empty string.
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> read_lines(const std::string& path)
{
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

void write_file(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }
