#include <allegro.h>

#include "base/system.h"
#include "platform/clock.h"

// Starts the system base and stops it again; the game's own start-up joins here
// as it is built. With -q the program is a dedicated server without a window.
int main(int argc, char** argv)
{
  logging_enabled = 1;
  if (argc > 1 && argv[1][0] == '-' && argv[1][1] == 'q' && argv[1][2] == 0)
    quick_start = 1;
  system_init("vrn2.cfg", "vrn2.log", "VRN 2");
  system_shutdown();
  return 0;
}
END_OF_MAIN()
