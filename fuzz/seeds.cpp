// vrn2-fuzz-seeds OUTDIR: the data set the fuzz targets start their object
// system on (OUTDIR/data) and a folder of seeds per target
// (OUTDIR/seeds/<target>/), so that libFuzzer begins from well-formed input.
#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/system.h"
#include "dfedit/dfedit.h"
#include "level_framing.h"
#include "mkdata/mkdata.h"
#include "object/packet_merger.h"
#include "platform/allegro_start.h"
#include "proto_golden.h"

namespace {

bool write_seed(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "vrn2-fuzz-seeds: unable to write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Every message of the golden table, in the folder of its decoder's target.
bool message_seeds(const std::string& seeds)
{
  int n = 0;
  for (const PROTO_GOLDEN_ROW& row : proto_golden_table()) {
    if (!write_seed(seeds + "/fuzz_msg_" + row.name, "golden-" + std::to_string(n++), row.bytes)) return false;
  }
  return true;
}

// The golden messages queued and bundled as the server sends them: bundles
// below 256 bytes, a longer message alone.
bool bundle_seeds(const std::string& seeds)
{
  LIST<PACKET_RECORD> queue;
  for (const PROTO_GOLDEN_ROW& row : proto_golden_table()) {
    PACKET_RECORD* r = new PACKET_RECORD;
    r->data = row.bytes;
    queue.append(r);
  }
  bool ok = true;
  for (int n = 0; ok && queue.first(); n++) {
    PACKET_MERGER merger(&queue, 256);
    int32_t size = 0;
    const uint8_t* bundle = merger.merge_packets(&size);
    ok = write_seed(seeds + "/fuzz_bundle", "merged-" + std::to_string(n), std::vector<uint8_t>(bundle, bundle + size));
    merger.free_merged();
  }
  packet_queue_clear(queue);
  return ok;
}

// The builder's levels in the level target's framing.
bool level_seeds(const std::string& data, const std::string& seeds)
{
  for (const char* name : {"test.vrm", "duel.vrm"}) {
    DATAFILE* level = load_datafile((data + "/maps/" + name).c_str());
    std::vector<uint8_t> frames;
    const bool ok = level && level_to_frames(level, frames);
    if (level) unload_datafile(level);
    if (!ok) {
      std::fprintf(stderr, "vrn2-fuzz-seeds: unable to frame maps/%s\n", name);
      return false;
    }
    if (!write_seed(seeds + "/fuzz_level", name, frames)) return false;
  }
  return true;
}

std::vector<uint8_t> file_bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole-file target's seeds: the builder's levels as they are (packed as
// a whole), and saved again unpacked and with each object packed on its own;
// the same for the editor's datafile with a sample added, for the objects the
// library loads into structures; and the smallest file whose sizes disagree.
bool level_file_seeds(const std::string& data, const std::string& seeds)
{
  const std::string dir = seeds + "/fuzz_level_file";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const char* source : {"maps/test.vrm", "maps/duel.vrm", "gfx/editor.vrn"}) {
    const std::string path = data + "/" + source;
    const std::string base = std::filesystem::path(source).stem().string();
    const std::vector<uint8_t> built = file_bytes(path);
    DATAFILE* dat = built.empty() ? nullptr : dfedit_load_datafile(path.c_str(), 0, nullptr);
    if (!dat) {
      std::fprintf(stderr, "vrn2-fuzz-seeds: unable to read %s\n", source);
      return false;
    }
    if (base == "editor") {
      SAMPLE* sample = create_sample(16, 1, 22050, 32);
      std::memset(sample->data, 0x40, 32 * 2 * 2);
      dat = dfedit_insert_object(dat, nullptr, "SAMPLE", DAT_SAMPLE, sample, 0);
    }
    bool ok = write_seed(dir, base + "-built.vrm", built);
    for (int pack : {0, 1}) {
      const std::string name = dir + "/" + base + "-pack" + std::to_string(pack) + ".vrm";
      ok = ok && dfedit_save_datafile(dat, name.c_str(), 0, pack, 0, 0, 0, nullptr) == -1;
    }
    unload_datafile(dat);
    if (!ok)
      return false;
  }
  // Two objects of 8 and 0 bytes, the first unpacking to 0: its data read as
  // the second's type.
  const std::vector<uint8_t> disagree = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0,   0,   0,   2,   'B', 'I', 'N',
                                         ' ', 0,   0,   0,   8,   0,   0,   0,   0,   255, 255, 255, 255, 255, 255,
                                         255, 255, 'B', 'I', 'N', ' ', 0,   0,   0,   0,   0,   0,   0,   0};
  return write_seed(dir, "sizes-disagree", disagree);
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrn2-fuzz-seeds OUTDIR\n");
    return 2;
  }
  const std::string out = argv[1];
  quick_start = 1;
  if (platform_start_allegro(true) != 0) {
    std::fprintf(stderr, "vrn2-fuzz-seeds: unable to start Allegro\n");
    return 1;
  }
  set_color_depth(32);
  if (!mkdata_build_all(out + "/data")) return 1;
  if (!message_seeds(out + "/seeds") || !bundle_seeds(out + "/seeds") || !level_seeds(out + "/data", out + "/seeds") ||
      !level_file_seeds(out + "/data", out + "/seeds"))
    return 1;
  std::printf("vrn2-fuzz-seeds: made %s\n", out.c_str());
  return 0;
}
