#pragma once
#include <functional>

enum WRITE_ASIDE_RESULT {
  WRITE_ASIDE_DONE,
  // The writer failed: its temporary file is gone, the old file as it was.
  WRITE_ASIDE_WRITE_FAILED,
  // Written, but the temporary file couldn't take the file's place (a folder
  // under the file's name, say): the temporary file is gone, the old file as
  // it was.
  WRITE_ASIDE_REPLACE_FAILED,
};

// Writes the file path (not null) so that a failure never costs the file
// already there: `write` fills the temporary file "<path>.tmp" (a stale one is
// removed first) and answers whether all of it reached the file, closed and
// checked; only then does the temporary file take path's place, in one rename.
// Whatever fails, the temporary file goes and path stays as it was; the caller
// says why in its own log line. A folder is never removed, under either name.
WRITE_ASIDE_RESULT write_aside(const char* path, const std::function<bool(const char* temp_path)>& write);
