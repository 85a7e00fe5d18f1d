#pragma once
#include <allegro.h>

#include <string>
#include <vector>

// What every generator gets: where the data directory is, and the ways to
// put files into it. Generators write only the files they own.
class MKDATA {
 public:
  explicit MKDATA(std::string outdir) : root(std::move(outdir)) {}

  const std::string& dir() const { return root; }
  std::string path(const std::string& relative) const { return root + "/" + relative; }

  // Makes the folder (and its parents) inside the data directory.
  bool make_dir(const std::string& relative) const;
  bool write_text(const std::string& relative, const std::string& text) const;
  bool write_bytes(const std::string& relative, const std::vector<unsigned char>& bytes) const;
  // Saves the datafile (names kept, no grabber info, compressed) and unloads
  // it, whether the save worked or not.
  bool write_datafile(const std::string& relative, DATAFILE* datafile) const;

 private:
  std::string root;
};

using GENERATOR_FN = bool (*)(const MKDATA& out);

struct GENERATOR {
  const char* what;
  GENERATOR_FN build;
};

// Every generator in the order they run: see registry.cpp.
std::vector<GENERATOR> mkdata_generators();

// Runs every generator into outdir; false when one failed (each says why).
bool mkdata_build_all(const std::string& outdir);
