#pragma once
#include <string>
#include <vector>

// The lines the program logged (the system control's file, "system.log" in
// the test's folder) from a mark on, so a test sees what one step logged.
class OBJECT_LOG {
 public:
  void mark();
  std::vector<std::string> since_mark() const;
  // The lines since the mark that hold text.
  std::vector<std::string> matching(const std::string& text) const;
  // Whether some line since the mark holds text.
  bool has(const std::string& text) const { return !matching(text).empty(); }

 private:
  size_t marked = 0;
};
