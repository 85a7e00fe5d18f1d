#include "object/script.h"

#include <new>

#include "base/console.h"
#include "base/data_path.h"
#include "base/system.h"
#include "base/system_control.h"
#include "object/class_handler.h"
#include "object/sprite_handler.h"

std::string script_dir;

namespace SCRIPT {

void init()
{
  if (console)
    console->print("launching script system...");
  char dir[512];  // room for any data directory, which holds at most 255 characters
  data_path(dir, sizeof dir, "scripts", nullptr);
  script_dir = dir;
  system_log_level(LOG_LEVEL_INFO, "SCRIPT: script directory set to '%s'", script_dir.c_str());

  // The classes take their sprites from the handler as they register.
  sprite_handler = new (std::nothrow) SPRITE_HANDLER;
  if (!sprite_handler) {
    system_log_level(LOG_LEVEL_ERROR, "SCRIPT: unable to initialize sprite handler");
    return;
  }
  class_handler = new (std::nothrow) CLASS_HANDLER;
  if (!class_handler) {
    system_log_level(LOG_LEVEL_ERROR, "SCRIPT: unable to create class handler");
    return;
  }
  class_handler->init(script_dir + "/objects");
}

void shutdown()
{
  delete sprite_handler;
  sprite_handler = nullptr;
  delete class_handler;
  class_handler = nullptr;
}

}  // namespace SCRIPT
