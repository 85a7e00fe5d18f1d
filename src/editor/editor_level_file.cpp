/*
 * Turns a Save-as choice into a ".vrm" level path, and writes level files through write_aside,
 * turning its three outcomes into a bool and a log line.
 */
#include "editor/editor_level_file.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/system.h"
#include "base/system_control.h"
#include "base/write_aside.h"

bool level_file_name(const char* chosen, char* out, size_t size)
{
  // Out is emptied first, so every false return leaves it empty whenever it has room.
  if (size > 0)
    out[0] = 0;
  if (!chosen || size == 0)
    return false;
  const char* name = get_filename(chosen);
  if (!name[0] || name[0] == '.' || std::strpbrk(name, "*?"))
    return false;
  struct stat st;
  if (stat(chosen, &st) == 0 && S_ISDIR(st.st_mode))
    return false;
  // The extension starts after the name's last dot; none: the whole name.
  const char* dot = std::strrchr(name, '.');
  // Only a dot in the file name counts, not one in a folder. For example, "maps/a.b/lvl.txt" gives
  // "maps/a.b/lvl.vrm", and "maps/lvl" gives "maps/lvl.vrm".
  const std::string path = std::string(chosen, dot ? size_t(dot - chosen) : std::strlen(chosen)) + ".vrm";
  // The copy needs one byte more than the string's size for its terminator, hence >= size.
  if (path.size() > LEVEL_PATH_MAX || path.size() >= size)
    return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

bool write_level_file(const char* path, const std::function<bool(const char* side_path)>& write)
{
  const std::string side = std::string(path ? path : "") + ".tmp";
  // The side file "<path>.tmp" has to fit 255 characters, as LEVEL_PATH_MAX assumes.
  if (!path || !path[0] || side.size() > 255) {
    system_log_level(LOG_LEVEL_ERROR, "editor: can't save '%s': the path is too long", path ? path : "");
    return false;
  }
  switch (write_aside(path, write)) {
    case WRITE_ASIDE_DONE:
      return true;
    case WRITE_ASIDE_WRITE_FAILED:
      system_log_level(LOG_LEVEL_ERROR, "editor: unable to write '%s'", side.c_str());
      return false;
    case WRITE_ASIDE_REPLACE_FAILED:
      system_log_level(LOG_LEVEL_ERROR, "editor: unable to replace '%s'", path);
      return false;
  }
  // Reached only for a value outside the three cases handled above.
  return false;
}
