// vrn2-fuzz-seeds OUTDIR: the data set the fuzz targets start their object
// system on (OUTDIR/data) and a folder of seeds per target
// (OUTDIR/seeds/<target>/), so that libFuzzer begins from well-formed input.
#include <allegro.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/system.h"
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
  if (!message_seeds(out + "/seeds") || !bundle_seeds(out + "/seeds") || !level_seeds(out + "/data", out + "/seeds"))
    return 1;
  std::printf("vrn2-fuzz-seeds: made %s\n", out.c_str());
  return 0;
}
