#include <gtest/gtest.h>

#include <string>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "game/hud_data.h"
#include "support/gfx_fixture.h"
#include "support/test_data.h"

namespace {

class HudData : public GFX_QUICK_START_TEST {
 protected:
  void TearDown() override
  {
    HUD_DATA::unload();
    GFX_QUICK_START_TEST::TearDown();
  }
  int listed() { return gfx_control->get_texture_list()->get_count(); }
  const std::string path = test_data_dir() + "/gfx/hud_data.vrn";
};

// Each load makes the textures anew from a datafile of its own, and unloading
// frees both (the leak check at exit sees a datafile left behind).
TEST_F(HudData, LoadsAgainAfterUnloadingEverything)
{
  const int before = listed();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HUD_DATA::load(path.c_str());
    ASSERT_TRUE(HUD_DATA::is_loaded());
    EXPECT_EQ(listed(), before + 8);
    ASSERT_NE(HUD_DATA::minimap, nullptr);
    EXPECT_STREQ(HUD_DATA::minimap->get_name(), "MINIMAP");
    EXPECT_EQ(HUD_DATA::minimap->get_width(), 160);
    ASSERT_NE(HUD_DATA::bottom[3], nullptr);
    EXPECT_STREQ(HUD_DATA::bottom[3]->get_name(), "4_BOT");
    for (TEXTURE* t : {HUD_DATA::ship_box, HUD_DATA::pointer, HUD_DATA::no_net})
      EXPECT_NE(t, nullptr);
    HUD_DATA::unload();
    EXPECT_FALSE(HUD_DATA::is_loaded());
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(HUD_DATA::minimap, nullptr);
  }
  // A load over a load replaces it.
  HUD_DATA::load(path.c_str());
  HUD_DATA::load(path.c_str());
  EXPECT_EQ(listed(), before + 8);
}

}  // namespace
