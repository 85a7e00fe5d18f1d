#include "editor/editor.h"

#include "base/system.h"
#include "base/system_control.h"

void run_editor()
{
  if (system_control)
    system_control->log_level(1, "run_editor: not built yet");
}
