#include "game/master_messages.h"

bool encode(BYTE_WRITER& w, const MASTER_ADVERTISEMENT_MSG& m)
{
  w.u8(m.TYPE);
  w.u16(m.game_port);
  w.zeros(2);
  return !w.overflow();
}
