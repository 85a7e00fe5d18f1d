#pragma once
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder that the test works
// in: the constructor makes it the current directory, the destructor goes
// back and removes it with everything in it.
class TEMP_DIR {
 public:
  TEMP_DIR();
  ~TEMP_DIR();
  TEMP_DIR(const TEMP_DIR&) = delete;
  TEMP_DIR& operator=(const TEMP_DIR&) = delete;

  const std::string& path() const { return dir; }
  std::string file(const std::string& name) const { return dir + "/" + name; }

 private:
  std::string dir;
  std::string previous;
};

// Whole file as text; empty when it can't be read.
std::string read_file(const std::string& path);
// The file's lines without their line feeds.
std::vector<std::string> read_lines(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
