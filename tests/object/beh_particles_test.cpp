/*
 * Tests PARTICLE_SYSTEM on its own. It covers spawning with a random decay, motion scaled down by
 * the divisor, life falling by decay each update, the extra update a particle at exactly zero life
 * gets, and drawing live particles as tinted quads placed around the system's position.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "object/particle_system.h"
#include "object_fixture.h"

namespace {

using BehParticles = GFX_QUICK_START_TEST;

TEST_F(BehParticles, SpawnedParticlesMoveAndFade)
{
  PARTICLE_SYSTEM ps;
  EXPECT_FALSE(ps.is_active());
  ps.init(10);
  ps.set_position(50, 60);
  ps.set_divisor(2.0f);
  std::srand(7);
  for (int i = 0; i < 200; ++i) {
    // With divisor 2, the velocities 2000 and -4000 become steps of 1 and -2 at the update below,
    // moving the particle from 50,60 to 51,58. Over 200 seeded spawns the decay always stays in
    // [0.503, 0.6021].
    ps.spawn(3, 2000, -4000, 0.5f);
    ASSERT_GE(ps.get(3)->decay, 0.503f);
    ASSERT_LE(ps.get(3)->decay, 0.6021f);
  }
  // Indexes outside the array do nothing.
  ps.spawn(-1, 0, 0, 0);
  ps.spawn(10, 0, 0, 0);
  const float decay = ps.get(3)->decay;
  ps.update();
  EXPECT_TRUE(ps.is_active());
  EXPECT_FLOAT_EQ(ps.get(3)->x, 51.0f);
  EXPECT_FLOAT_EQ(ps.get(3)->y, 58.0f);
  EXPECT_FLOAT_EQ(ps.get(3)->life, 1.0f - decay);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ps.get(i)->alive != 0, i == 3) << i;
}

TEST_F(BehParticles, AParticleAtExactlyZeroLivesOneMoreUpdate)
{
  PARTICLE_SYSTEM ps;
  ps.init(2);
  ps.spawn(0, 0, 0, 0);
  ps.get(0)->life = 0.5f;
  ps.get(0)->decay = 0.25f;
  ps.update();
  ps.update();
  EXPECT_EQ(ps.get(0)->life, 0.0f);
  EXPECT_TRUE(ps.get(0)->alive);
  {
    // Drawn, fully transparent.
    DRAW_LOG draw;
    ps.draw(0, 0, 3, 3);
    ASSERT_EQ(draw.quads().size(), 1u);
    EXPECT_EQ(draw.quads()[0].a, 0.0f);
  }
  ps.update();
  EXPECT_FALSE(ps.get(0)->alive);
  EXPECT_TRUE(ps.is_active());  // it was alive when this update began
  ps.update();
  EXPECT_FALSE(ps.is_active());
}

TEST_F(BehParticles, LiveParticlesDrawAsTintedQuadsAroundTheirPlace)
{
  PARTICLE_SYSTEM ps;
  ps.init(3);
  ps.set_color(0.4f, 0.2f, 0.0f);
  ps.set_position(10, 20);
  ps.spawn(0, 0, 0, 0);
  ps.spawn(2, 0, 0, 0);
  ps.get(2)->x = 30;
  ps.get(2)->life = 0.5f;
  DRAW_LOG draw;
  // Each quad is twice the half-sizes, 10 x 8. Its corner is origin plus position plus particle
  // offset less the half-size: 100+10-5 = 105 and 200+20-4 = 216, or 125 for the particle moved to
  // x 30. The alpha is the particle's life, and the colour ends reset to white.
  ps.draw(100, 200, 5, 4);
  EXPECT_EQ(describe_records(draw.records),
            (std::vector<std::string>{"color 0.40 0.20 0.00 1.00", "quad '' 105,216 10x8", "color 0.40 0.20 0.00 0.50",
                                      "quad '' 125,216 10x8", "color 1.00 1.00 1.00 1.00"}));
}

}  // namespace
