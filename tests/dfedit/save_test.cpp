/*
 * Tests for dfedit_save_datafile. Each test builds a datafile in memory, saves it, then checks the
 * raw bytes and what load_datafile reads back. A save returns -1 on success and 0 on failure. The
 * strip level decides which names, properties and grabber info object survive; pack 2 changes the
 * file's magic, and a negative pack borrows the level of the file loaded last. FILE_SIZE_LIMIT
 * forces failures mid-write, so tests can check that the previous content survives as a .bak file
 * or in place.
 */
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dfedit/dfedit.h"
#include "dfedit_fixture.h"

namespace {

using DfeditSave = DFEDIT_TEST;
using NAMES = std::vector<std::string>;

// Loading with no file name gives an empty datafile. Each dfedit_insert_object call returns the
// array to use from then on, so callers always reassign it.
DATAFILE* empty_datafile() { return dfedit_load_datafile(nullptr, 0, nullptr); }

// Two long runs of 200 bytes in all, which packing shrinks; tests still expect the same 200 bytes
// back.
const std::string compressible = std::string(120, 'A') + std::string(80, 'z');

// Objects named out of order, one unnamed, one empty, grabber properties on
// one, and a nested datafile named like a level's map layers.
DATAFILE* sample_datafile()
{
  DATAFILE* inner = empty_datafile();
  // The names compare as strings, not numbers, so after saving "10-0" comes before "2-0", because
  // '1' < '2'.
  inner = dfedit_insert_object(inner, nullptr, "2-0", TYPE_BIN, raw_data("two"), 3);
  inner = dfedit_insert_object(inner, nullptr, "10-0", TYPE_BIN, raw_data(compressible), long(compressible.size()));

  DATAFILE* dat = empty_datafile();
  DATAFILE* a = nullptr;
  dat = dfedit_insert_object(dat, nullptr, "b", TYPE_BIN, raw_data("bee"), 3);
  // The out-pointer receives the inserted object, so its properties can be set on the lines that
  // follow.
  dat = dfedit_insert_object(dat, &a, "A", DAT_ID('D', 'A', 'T', 'A'), raw_data(compressible),
                             long(compressible.size()));
  dfedit_set_property(a, TYPE_XSIZ, "32");
  dfedit_set_property(a, TYPE_ORIG, "art/a.pcx");
  dfedit_set_property(a, TYPE_FLAG, "f");
  dat = dfedit_insert_object(dat, nullptr, "MAP", DAT_FILE, inner, 0);
  dat = dfedit_insert_object(dat, nullptr, "c", TYPE_BIN, nullptr, 0);
  dat = dfedit_insert_object(dat, nullptr, nullptr, TYPE_BIN, raw_data("unnamed"), 7);
  return dat;
}

TEST_F(DfeditSave, ReadBackMatrixOfPackAndStripLevels)
{
  for (int pack : {0, 1, 2}) {
    for (int strip : {-1, 0, 1, 2}) {
      SCOPED_TRACE("pack " + std::to_string(pack) + " strip " + std::to_string(strip));
      DATAFILE* dat = sample_datafile();
      // Verbose output only logs; it must not change the file.
      const int verbose = pack == 1 ? 1 : 0;
      // A name without an extension is saved as "m.dat". The backup flag is 0, so no m.bak may
      // remain.
      ASSERT_EQ(dfedit_save_datafile(dat, "m", strip, pack, verbose, verbose, 0, nullptr), -1);
      unload_datafile(dat);
      ASSERT_FALSE(file_exists("m.bak"));

      const std::string bytes = read_file("m.dat");
      // "slh!" marks a file packed as a whole, so from pack 2 on the "ALL." marker and object
      // count below are not readable in plain bytes.
      EXPECT_EQ(bytes.substr(0, 4), pack >= 2 ? "slh!" : "slh.");
      const bool info = strip <= 0;
      if (pack < 2) {
        EXPECT_EQ(bytes.substr(4, 4), "ALL.");
        // The count is big-endian at offset 8: 5 objects, plus the grabber info object while strip
        // <= 0.
        EXPECT_EQ(be32(bytes, 8), info ? 6u : 5u);
      }

      DATAFILE* back = load_datafile("m.dat");
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(count_entries(back), info ? 6 : 5);
      // Sorted by name without regard to case, the unnamed object first.
      const int order[] = {TYPE_BIN, DAT_ID('D', 'A', 'T', 'A'), TYPE_BIN, TYPE_BIN, DAT_FILE};
      const char* names[] = {"", "A", "b", "c", "MAP"};
      // Only four entries, because index 4 is the nested datafile, which is checked on its own
      // below.
      const std::string data[] = {"unnamed", compressible, "bee", ""};
      for (int i = 0; i < 5; i++) {
        EXPECT_EQ(back[i].type, order[i]) << i;
        EXPECT_STREQ(get_datafile_property(&back[i], DAT_NAME), strip >= 2 ? "" : names[i]);
        if (i < 4) {
          EXPECT_EQ(back[i].size, long(data[i].size())) << i;
          // Guarded so that a wrong size reports one failure instead of a misleading byte
          // comparison.
          if (back[i].size == long(data[i].size())) {
            EXPECT_EQ(bytes_of(&back[i]), data[i]) << i;
          }
        }
      }
      // Properties come back ordered by type code: FLAG, NAME, ORIG, XSIZ. Strip 1 keeps only FLAG
      // and NAME, and strip 2 keeps none.
      const PROPS a_props = strip <= 0   ? PROPS{{TYPE_FLAG, "f"}, {DAT_NAME, "A"}, {TYPE_ORIG, "art/a.pcx"}, {TYPE_XSIZ, "32"}}
                            : strip == 1 ? PROPS{{TYPE_FLAG, "f"}, {DAT_NAME, "A"}}
                                         : PROPS{};
      EXPECT_EQ(props_of(&back[1]), a_props);

      DATAFILE* map = static_cast<DATAFILE*>(back[4].dat);
      ASSERT_EQ(count_entries(map), 2);
      EXPECT_EQ(names_of(map), strip >= 2 ? (NAMES{"", ""}) : (NAMES{"10-0", "2-0"}));
      EXPECT_EQ(bytes_of(&map[0]), compressible);
      EXPECT_EQ(bytes_of(&map[1]), "two");

      if (info) {
        const DATAFILE* grabber = &back[5];
        EXPECT_EQ(grabber->type, TYPE_INFO);
        // The info object's PACK property records the pack level as decimal text, for example "2".
        EXPECT_EQ(props_of(grabber), (PROPS{{DAT_NAME, "GrabberInfo"}, {TYPE_PACK, std::to_string(pack)}}));
        ASSERT_EQ(grabber->size, 32);
        // The sentence has 31 characters, so a length of 32 includes its terminating NUL.
        EXPECT_EQ(bytes_of(grabber), std::string("For internal use by the grabber", 32));
      }
      unload_datafile(back);
    }
  }
}

TEST_F(DfeditSave, SortsObjectsAndPropertiesInPlace)
{
  DATAFILE* dat = empty_datafile();
  DATAFILE* obj = nullptr;
  dat = dfedit_insert_object(dat, nullptr, "b", TYPE_BIN, nullptr, 0);
  dat = dfedit_insert_object(dat, &obj, "A", TYPE_BIN, nullptr, 0);
  dfedit_set_property(obj, TYPE_XSIZ, "1");
  dfedit_set_property(obj, DAT_NAME, "A");
  dfedit_set_property(obj, TYPE_FLAG, "2");
  dat = dfedit_insert_object(dat, nullptr, "c", TYPE_BIN, nullptr, 0);
  // The save reorders the caller's array and each object's properties in place, as the checks
  // after it show.
  ASSERT_EQ(dfedit_save_datafile(dat, "s", 0, 0, 0, 0, 0, nullptr), -1);
  EXPECT_EQ(names_of(dat), (NAMES{"A", "b", "c"}));
  EXPECT_EQ(props_of(&dat[0]), (PROPS{{TYPE_FLAG, "2"}, {DAT_NAME, "A"}, {TYPE_XSIZ, "1"}}));
  unload_datafile(dat);
}

TEST_F(DfeditSave, EmptyDatafileHoldsOnlyTheInfoObject)
{
  DATAFILE* dat = empty_datafile();
  ASSERT_EQ(dfedit_save_datafile(dat, "e", 0, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
  const std::string bytes = read_file("e.dat");
  EXPECT_EQ(bytes.substr(0, 8), "slh.ALL.");
  EXPECT_EQ(be32(bytes, 8), 1u);
  // prop NAME "GrabberInfo" first, then prop PACK "0", then the type.
  EXPECT_EQ(bytes.substr(12, 8), "propNAME");
  // Each property is "prop", its four-character type, a big-endian length, then the text. So 11
  // bytes of name start at 24 and the PACK property starts at 24 + 11 = 35.
  EXPECT_EQ(be32(bytes, 20), 11u);
  EXPECT_EQ(bytes.substr(24, 11), "GrabberInfo");
  EXPECT_EQ(bytes.substr(35, 8), "propPACK");
  EXPECT_EQ(bytes.substr(47, 1), "0");
  EXPECT_EQ(bytes.substr(48, 4), "info");
}

// The chunk that follows the type code at offset: its two size words.
std::pair<int32_t, int32_t> chunk_sizes(const std::string& bytes, size_t offset)
{
  // Both words are big-endian. Casting to signed keeps a negated unpacked size readable as
  // negative.
  return {int32_t(be32(bytes, offset)), int32_t(be32(bytes, offset + 4))};
}

TEST_F(DfeditSave, PackOneCompressesEachObjectButNotNestedDatafiles)
{
  const std::string payload(300, 'q');
  auto build = [&] {
    DATAFILE* inner = empty_datafile();
    inner = dfedit_insert_object(inner, nullptr, nullptr, TYPE_BIN, raw_data(payload), long(payload.size()));
    DATAFILE* dat = empty_datafile();
    return dfedit_insert_object(dat, nullptr, nullptr, DAT_FILE, inner, 0);
  };
  for (int pack : {0, 1}) {
    SCOPED_TRACE(pack);
    DATAFILE* dat = build();
    ASSERT_EQ(dfedit_save_datafile(dat, "p", 2, pack, 0, 0, 0, nullptr), -1);
    unload_datafile(dat);
    const std::string bytes = read_file("p.dat");
    // "slh." "ALL." count, "FILE", its chunk sizes, then the nested body.
    ASSERT_EQ(bytes.substr(0, 16), std::string("slh.ALL.\0\0\0\1FILE", 16));
    const auto outer = chunk_sizes(bytes, 16);
    // Equal words mean the FILE chunk itself is stored unpacked, even at pack 1.
    EXPECT_EQ(outer.first, outer.second);
    // The outer chunk holds everything after its two size words: 16 header bytes + 8 size bytes =
    // 24.
    EXPECT_EQ(outer.first, int32_t(bytes.size() - 24));
    // The nested body starts straight with its own count, with no "slh." magic.
    EXPECT_EQ(be32(bytes, 24), 1u);
    EXPECT_EQ(bytes.substr(28, 4), "BIN ");
    const auto inner = chunk_sizes(bytes, 32);
    if (pack == 0) {
      EXPECT_EQ(inner, std::make_pair(int32_t(payload.size()), int32_t(payload.size())));
      EXPECT_EQ(bytes.substr(40), payload);
    } else {
      // A packed chunk stores its packed size and the unpacked size negated.
      EXPECT_LT(inner.first, int32_t(payload.size()));
      EXPECT_EQ(inner.second, -int32_t(payload.size()));
      // No run of 40 'q's survives, so the nested object's data really was packed.
      EXPECT_EQ(bytes.find(std::string(40, 'q')), std::string::npos);
    }
    DATAFILE* back = load_datafile("p.dat");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytes_of(&static_cast<DATAFILE*>(back[0].dat)[0]), payload);
    unload_datafile(back);
  }
}

TEST_F(DfeditSave, NegativePackUsesTheLevelOfTheFileOpenedLast)
{
  DATAFILE* dat = empty_datafile();
  dat = dfedit_insert_object(dat, nullptr, "x", TYPE_BIN, raw_data(compressible), long(compressible.size()));
  ASSERT_EQ(dfedit_save_datafile(dat, "one", 0, 1, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);

  dat = dfedit_load_datafile("one", 0, nullptr);
  ASSERT_NE(dat, nullptr);
  // Pack -1 takes level 1 from "one", so the new file is byte for byte the same.
  ASSERT_EQ(dfedit_save_datafile(dat, "again", 0, -1, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
  EXPECT_EQ(read_file("again.dat"), read_file("one.dat"));

  // Without a stored level, a negative pack writes uncompressed.
  dat = empty_datafile();
  dat = dfedit_insert_object(dat, nullptr, "x", TYPE_BIN, raw_data(compressible), long(compressible.size()));
  ASSERT_EQ(dfedit_save_datafile(dat, "none", 2, -1, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
  // Finding the 200 plain bytes shows nothing was packed.
  EXPECT_NE(read_file("none.dat").find(compressible), std::string::npos);
}

TEST_F(DfeditSave, LevelFileLayout)
{
  // What the level writer saves: pack 2, strip -1.
  DATAFILE* map = empty_datafile();
  for (const char* layer : {"2-0", "10-0", "1-1", "2-1"})
    map = dfedit_insert_object(map, nullptr, layer, TYPE_BIN, raw_data(layer), 4);
  DATAFILE* dat = empty_datafile();
  for (const char* name : {"SETINFO", "OBJECTS", "BACKGROUND"})
    dat = dfedit_insert_object(dat, nullptr, name, TYPE_BIN, raw_data(name), 3);
  dat = dfedit_insert_object(dat, nullptr, "MAP", DAT_FILE, map, 16);
  // A name that already has an extension is used as given.
  ASSERT_EQ(dfedit_save_datafile(dat, "level.lvl", -1, 2, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);

  DATAFILE* back = load_datafile("level.lvl");
  ASSERT_NE(back, nullptr);
  // Top-level names sort without regard to case. The grabber info object, kept by strip -1, comes
  // last.
  EXPECT_EQ(names_of(back), (NAMES{"BACKGROUND", "MAP", "OBJECTS", "SETINFO", "GrabberInfo"}));
  // '-' sorts before '0', so "1-1" precedes "10-0".
  EXPECT_EQ(names_of(static_cast<DATAFILE*>(back[1].dat)), (NAMES{"1-1", "10-0", "2-0", "2-1"}));
  unload_datafile(back);
}

// Makes every write past `bytes` fail, as a full disk would.
class FILE_SIZE_LIMIT {
 public:
  explicit FILE_SIZE_LIMIT(rlim_t bytes)
  {
    // The old limits are kept so the destructor can restore them.
    getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, which leaves the hard limit free for the restore.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FILE_SIZE_LIMIT()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
  }

 private:
  rlimit saved{};
  void (*old_handler)(int) = nullptr;
};

// Random bytes don't compress, so the file really grows past the limit.
DATAFILE* big_datafile(uint32_t seed)
{
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) {
    // A linear congruential step. Its top byte gives each byte of noise, so 64 KiB stays far above
    // the 16 KiB limits used below.
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  DATAFILE* dat = empty_datafile();
  return dfedit_insert_object(dat, nullptr, "NOISE", TYPE_BIN, raw_data(noise), long(noise.size()));
}

TEST_F(DfeditSave, BackupIsRemovedUnlessAskedFor)
{
  DATAFILE* dat = big_datafile(1);
  // Both saves use backup flag 0. The second overwrites an existing file, and still no lvl.bak may
  // remain.
  ASSERT_EQ(dfedit_save_datafile(dat, "lvl.vrn", 0, 0, 0, 0, 0, nullptr), -1);
  const std::string first = read_file("lvl.vrn");
  ASSERT_EQ(dfedit_save_datafile(dat, "lvl.vrn", 0, 0, 0, 0, 0, nullptr), -1);
  EXPECT_FALSE(file_exists("lvl.bak"));

  unload_datafile(dat);
  dat = big_datafile(2);
  // Backup flag 1 keeps the replaced file, with its extension swapped for ".bak".
  ASSERT_EQ(dfedit_save_datafile(dat, "lvl.vrn", 0, 0, 0, 0, 1, nullptr), -1);
  unload_datafile(dat);
  EXPECT_EQ(read_file("lvl.bak"), first);
  EXPECT_NE(read_file("lvl.vrn"), first);
}

TEST_F(DfeditSave, FailedWriteReturnsZeroAndKeepsThePreviousContent)
{
  for (int pack : {0, 1, 2}) {
    SCOPED_TRACE(pack);
    DATAFILE* dat = big_datafile(3);
    ASSERT_EQ(dfedit_save_datafile(dat, "lvl.vrn", 0, 0, 0, 0, 0, nullptr), -1);
    const std::string old = read_file("lvl.vrn");
    unload_datafile(dat);

    dat = big_datafile(4);
    {
      // 16 KiB is a quarter of the noise, so the save fails partway through whatever the pack
      // level.
      FILE_SIZE_LIMIT limit(16 * 1024);
      EXPECT_EQ(dfedit_save_datafile(dat, "lvl.vrn", 0, pack, 0, 0, 0, nullptr), 0);
    }
    unload_datafile(dat);
    // A failed save removes its partial file and leaves the old content only in lvl.bak.
    EXPECT_FALSE(file_exists("lvl.vrn"));
    EXPECT_EQ(read_file("lvl.bak"), old);
    // Restores the file for the next pack level's round.
    std::filesystem::rename("lvl.bak", "lvl.vrn");
  }
}

TEST_F(DfeditSave, WriteFailingOnlyWhenTheFileIsClosedIsAFailure)
{
  // Small enough to sit in the library's buffers until the file is closed.
  std::string noise(1500, '\0');
  uint32_t seed = 7;
  for (char& c : noise) {
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  for (int pack : {0, 2}) {
    SCOPED_TRACE(pack);
    DATAFILE* dat = empty_datafile();
    dat = dfedit_insert_object(dat, nullptr, "N", TYPE_BIN, raw_data(noise), long(noise.size()));
    {
      // 512 bytes is a third of the noise.
      FILE_SIZE_LIMIT limit(512);
      EXPECT_EQ(dfedit_save_datafile(dat, "small", 2, pack, 0, 0, 0, nullptr), 0);
    }
    unload_datafile(dat);
    // Here the write may fail only when the file is closed, yet the save still reports 0 and
    // removes the partial file.
    EXPECT_FALSE(file_exists("small.dat"));
  }
}

TEST_F(DfeditSave, FileThatCantBeOpenedIsAFailure)
{
  // A plain file stands where a folder is needed, so the target can't be opened. The test then
  // checks the user file is untouched.
  write_file("notadir", "user file");
  DATAFILE* dat = empty_datafile();
  EXPECT_EQ(dfedit_save_datafile(dat, "notadir/level.lvl", 0, 0, 0, 0, 0, nullptr), 0);
  unload_datafile(dat);
  EXPECT_EQ(read_file("notadir"), "user file");
}

TEST_F(DfeditSave, FileNamedAsABackupIsWrittenInPlace)
{
  DATAFILE* dat = big_datafile(5);
  ASSERT_EQ(dfedit_save_datafile(dat, "x.bak", 0, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
  const std::string first = read_file("x.bak");
  ASSERT_FALSE(first.empty());

  // A failed save leaves the file as it was.
  dat = big_datafile(6);
  {
    FILE_SIZE_LIMIT limit(16 * 1024);
    // Asking for a backup of a file already named ".bak" must not cost its content when the save
    // fails.
    EXPECT_EQ(dfedit_save_datafile(dat, "x.bak", 0, 0, 0, 0, 1, nullptr), 0);
  }
  EXPECT_EQ(read_file("x.bak"), first);

  ASSERT_EQ(dfedit_save_datafile(dat, "x.bak", 0, 0, 0, 0, 0, nullptr), -1);
  unload_datafile(dat);
  EXPECT_NE(read_file("x.bak"), first);
  // Nothing else is left beside it.
  int files = 0;
  // No temporary or backup file may be left beside the saved one.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    EXPECT_EQ(entry.path().filename(), "x.bak");
    files++;
  }
  EXPECT_EQ(files, 1);
  DATAFILE* back = load_datafile("x.bak");
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(get_datafile_property(&back[0], DAT_NAME), "NOISE");
  unload_datafile(back);
}

}  // namespace
