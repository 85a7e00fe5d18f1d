/*
 * Tests write_aside, which hands the writer callback the file's name with ".tmp" appended and then
 * puts the result in the file's place. The table test first sets up nothing, an old file or a
 * folder at each of the two names. It then runs a writer that writes "new" and reports the case's
 * writer_ok. It checks the result code, that the writer got the temporary name with no stale file
 * there, what the file holds afterwards, and that no temporary is left unless a folder stood
 * there. The second test checks that a missing parent folder fails the write without creating the
 * folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>

#include "base/write_aside.h"
#include "support/temp_dir.h"

namespace {

bool is_folder(const std::string& path)
{
  struct stat st;
  // True only for an existing directory; a missing path or a regular file gives false.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What stands at the file's name and at its temporary name before the write,
// whether the writer reports success after writing "new", and what is left.
TEST(WriteAside, AFailureNeverCostsTheFileThereAndLeavesNoTemporary)
{
  enum THERE { NOTHING, OLD_FILE, FOLDER };
  struct CASE {
    const char* name;
    THERE at_path;
    THERE at_temp;
    bool writer_ok;
    WRITE_ASIDE_RESULT result;
    const char* left;  // the file's text afterwards; null: the folder stays
  } cases[] = {
      {"a new file", NOTHING, NOTHING, true, WRITE_ASIDE_DONE, "new"},
      {"the old file replaced", OLD_FILE, NOTHING, true, WRITE_ASIDE_DONE, "new"},
      {"a stale temporary removed first", OLD_FILE, OLD_FILE, true, WRITE_ASIDE_DONE, "new"},
      {"a writer that fails half-way", OLD_FILE, NOTHING, false, WRITE_ASIDE_WRITE_FAILED, "old"},
      // The folder stays, and the writer can't open its file.
      {"a folder under the temporary name", OLD_FILE, FOLDER, true, WRITE_ASIDE_WRITE_FAILED, "old"},
      {"a folder under the file's name", FOLDER, NOTHING, true, WRITE_ASIDE_REPLACE_FAILED, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    TEMP_DIR dir;
    const std::string path = dir.file("file.cfg");
    const std::string temp = path + ".tmp";
    // Prepares both the file's name and the temporary name from one pair list, each getting what
    // its case asks for.
    for (auto [name, there] : {std::pair{path, c.at_path}, std::pair{temp, c.at_temp}}) {
      if (there == OLD_FILE)
        write_file(name, "old");
      if (there == FOLDER) {
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
        // A file inside the folder lets the checks below prove the folder and its contents survive
        // untouched.
        write_file(name + "/inside", "kept");
      }
    }

    std::string written_to;
    bool stale_seen = false;
    const WRITE_ASIDE_RESULT result = write_aside(path.c_str(), [&](const char* to) {
      written_to = to;
      // Any regular file already at the temporary name when the writer starts means a stale
      // temporary was not removed first. A folder there is excluded because that case keeps it.
      stale_seen = file_exists(to) && !is_folder(to);
      FILE* f = std::fopen(to, "wb");
      if (!f)
        return false;
      std::fputs("new", f);
      // The text is written before failure is reported, so the half-way case leaves a real
      // temporary that write_aside must remove.
      return std::fclose(f) == 0 && c.writer_ok;
    });

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(written_to, temp);
    EXPECT_FALSE(stale_seen);
    // A null left marks the folder case, where the folder at the file's name must still hold its
    // contents.
    if (c.left)
      EXPECT_EQ(read_file(path), c.left);
    else
      EXPECT_EQ(read_file(path + "/inside"), "kept");
    if (c.at_temp == FOLDER)
      EXPECT_EQ(read_file(temp + "/inside"), "kept");
    else
      EXPECT_FALSE(file_exists(temp));
  }
}

TEST(WriteAside, IntoAMissingFolderNothingIsMade)
{
  TEMP_DIR dir;
  // The parent folder "missing" does not exist, so the temporary cannot be created inside it.
  const std::string path = dir.file("missing/file.cfg");
  EXPECT_EQ(write_aside(path.c_str(), [](const char* to) {
              FILE* f = std::fopen(to, "wb");
              // fopen fails, so the writer reports false and write_aside should report a write
              // failure.
              return f && std::fclose(f) == 0;
            }),
            WRITE_ASIDE_WRITE_FAILED);
  // write_aside makes no directories to reach the path.
  EXPECT_FALSE(file_exists(dir.file("missing")));
}

}  // namespace
