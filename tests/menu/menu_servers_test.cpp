#include <gtest/gtest.h>
#include <algorithm>

#include <string>
#include <vector>

#include "base/system.h"
#include "gui/zgui_control.h"
#include "menu/menu_servers.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "support/temp_dir.h"

namespace {

using MenuServersTest = MENU_HEADLESS_TEST;

// The pointer the frame drew: the name of its "MOUSE_" quad.
std::string pointer(const std::vector<GFX_RECORD>& frame)
{
  for (const GFX_RECORD& r : frame)
    if (r.op == GFX_OP_QUAD && r.name.rfind("MOUSE_", 0) == 0)
      return r.name;
  return "none";
}

// The search blocks: it shows the busy pointer over the background first,
// and the normal one comes back after it.
TEST_F(MenuServersTest, ASearchDrawsOneFrameUnderTheBusyPointer)
{
  menu_load_gfx();
  logging_enabled = 1;
  const int frames = recorder.frames;
  EXPECT_TRUE(menu_getserverlist(false, false));
  EXPECT_EQ(recorder.frames, frames + 1);
  EXPECT_EQ(pointer(recorder.last_frame), "MOUSE_BUSY");
  EXPECT_EQ(GUI_RECORDER::only(recorder.last_frame, GFX_OP_SCENE).size(), 1u);
  frame();
  EXPECT_EQ(pointer(recorder.last_frame), "MOUSE_NORMAL");

  int32_t count = -1;
  EXPECT_STREQ(menu_serverlist_item(0, &count), "no servers found");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(menu_serverlist_item(1, &count), nullptr);
  EXPECT_EQ(menu_serverlist_item(-1, &count), nullptr);
  EXPECT_STREQ(menu_serverlist.first()->get_data()->text, "");
  const std::vector<std::string> log = read_lines("system.log");
  EXPECT_NE(std::find(log.begin(), log.end(), "...nothing found"), log.end());
}

}  // namespace
