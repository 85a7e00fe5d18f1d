/*
 * Writes the builder's output under one folder: each helper resolves a relative path, reports
 * trouble on stderr and returns false, and mkdata_build_all runs every registered generator
 * against that folder.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dfedit/dfedit.h"
#include "mkdata/mkdata.h"

bool MKDATA::make_dir(const std::string& relative) const
{
  std::error_code ec;
  std::filesystem::create_directories(path(relative), ec);
  // Success is judged by the folder existing afterwards, not only by the absence of an error code.
  if (ec || !std::filesystem::is_directory(path(relative))) {
    std::fprintf(stderr, "vrn2-mkdata: can't make folder %s: %s\n", path(relative).c_str(),
                 ec.message().c_str());
    return false;
  }
  return true;
}

bool MKDATA::write_text(const std::string& relative, const std::string& text) const
{
  return write_bytes(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

bool MKDATA::write_bytes(const std::string& relative, const std::vector<unsigned char>& bytes) const
{
  const std::string file = path(relative);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  // Checked after close, so a failed open, write or flush all show up in the stream state.
  if (!out) {
    std::fprintf(stderr, "vrn2-mkdata: can't write %s\n", file.c_str());
    return false;
  }
  return true;
}

bool MKDATA::write_datafile(const std::string& relative, DATAFILE* datafile) const
{
  const std::string file = path(relative);
  const bool ok = dfedit_save_datafile(datafile, file.c_str(), 1, 2, 0, 0, 0, nullptr) != 0;
  // The datafile is unloaded whether or not saving worked, so the caller must not touch it after
  // this call.
  unload_datafile(datafile);
  if (!ok)
    std::fprintf(stderr, "vrn2-mkdata: can't write %s\n", file.c_str());
  return ok;
}

bool mkdata_build_all(const std::string& outdir)
{
  MKDATA out(outdir);
  if (!out.make_dir("."))
    return false;
  bool ok = true;
  for (const GENERATOR& g : mkdata_generators()) {
    // A failing generator does not stop the rest; the overall result is false if any of them
    // failed.
    if (!g.build(out)) {
      std::fprintf(stderr, "vrn2-mkdata: %s failed\n", g.what);
      ok = false;
    }
  }
  return ok;
}
