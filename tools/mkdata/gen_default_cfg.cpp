#include "mkdata/mkdata.h"

// The default key bindings, run at start-up before the user's config.cfg.
// Only commands that the program registers are bound.
bool gen_default_cfg(const MKDATA& out)
{
  return out.write_text("default.cfg",
                        "bind UP +accelerate\n"
                        "bind DOWN +decelerate\n"
                        "bind LEFT +turnleft\n"
                        "bind RIGHT +turnright\n"
                        "bind LCONTROL +attack1\n"
                        "bind RCONTROL +attack1\n"
                        "bind ALT +attack2\n"
                        "bind LSHIFT +afterburner\n"
                        "bind RSHIFT +afterburner\n"
                        "bind 1 weapon 0\n"
                        "bind 2 weapon 1\n"
                        "bind 3 weapon 2\n"
                        "bind 4 weapon 3\n"
                        "bind 5 weapon 4\n"
                        "bind T message\n"
                        "bind Y teammessage\n");
}
