#include "editor/editor.h"

#include "base/system.h"
#include "base/system_control.h"

void run_editor()
{
  system_log_level(LOG_LEVEL_INFO, "run_editor: not built yet");
}
