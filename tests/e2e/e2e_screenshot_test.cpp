#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/allegro_start.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

// A single-player session on the test level in the program's window, as a
// player sees it: the screenshot the game itself writes is read back and each
// part of the frame is looked for where it belongs. The frame also goes to
// <build>/test-output/session.png for a person to look at.

namespace {

struct RGB {
  double r = 0, g = 0, b = 0;
};

struct RECT {
  int x = 0, y = 0, w = 0, h = 0;
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// An uncompressed 24-bit TGA as the game writes it (bottom row first), read
// into rows from the top.
struct FRAME {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;

  bool read(const std::string& path)
  {
    const std::string bytes = read_file(path);
    if (bytes.size() < 18 || bytes[2] != 2 || uint8_t(bytes[16]) != 24)
      return false;
    w = uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8;
    h = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
    const bool top_first = (uint8_t(bytes[17]) & 0x20) != 0;
    if (bytes.size() < 18 + size_t(w) * size_t(h) * 3)
      return false;
    rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
      const int row = top_first ? y : h - 1 - y;
      for (int x = 0; x < w; ++x) {
        const char* p = &bytes[18 + (size_t(row) * size_t(w) + size_t(x)) * 3];
        uint8_t* q = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        q[0] = uint8_t(p[2]);
        q[1] = uint8_t(p[1]);
        q[2] = uint8_t(p[0]);
      }
    }
    return true;
  }
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }

  // Pixels of the rectangle for which the test holds.
  template <class F>
  int count(const RECT& r, F test) const
  {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        n += test(at(x, y)) ? 1 : 0;
    return n;
  }
  RGB mean(const RECT& r) const
  {
    RGB m;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        m.r += at(x, y)[0];
        m.g += at(x, y)[1];
        m.b += at(x, y)[2];
      }
    const double n = double(r.w) * r.h;
    return RGB{m.r / n, m.g / n, m.b / n};
  }
};

bool near(const RGB& a, const RGB& b, double levels)
{
  return std::abs(a.r - b.r) <= levels && std::abs(a.g - b.g) <= levels && std::abs(a.b - b.b) <= levels;
}

std::string text(const RGB& c)
{
  std::ostringstream out;
  out << int(c.r) << "," << int(c.g) << "," << int(c.b);
  return out.str();
}

// The mean colour of every pixel of the named bitmaps, straight from the
// generated datafile; a bitmap inside a nested datafile counts with its
// frames.
RGB art_mean(const std::string& file, const std::vector<std::string>& names)
{
  RGB m;
  double n = 0;
  DATAFILE* dat = load_datafile((test_data_dir() + "/" + file).c_str());
  EXPECT_NE(dat, nullptr) << file;
  if (!dat)
    return m;
  auto add = [&](BITMAP* b) {
    for (int y = 0; y < b->h; ++y)
      for (int x = 0; x < b->w; ++x) {
        const int c = getpixel(b, x, y);
        m.r += getr32(c);
        m.g += getg32(c);
        m.b += getb32(c);
        n += 1;
      }
  };
  for (const std::string& name : names) {
    DATAFILE* object = find_datafile_object(dat, name.c_str());
    EXPECT_NE(object, nullptr) << name;
    if (object && object->type == DAT_BITMAP)
      add(static_cast<BITMAP*>(object->dat));
    else if (object && object->type == DAT_FILE)
      for (DATAFILE* f = static_cast<DATAFILE*>(object->dat); f->type != DAT_END; ++f)
        if (f->type == DAT_BITMAP)
          add(static_cast<BITMAP*>(f->dat));
  }
  unload_datafile(dat);
  return n > 0 ? RGB{m.r / n, m.g / n, m.b / n} : m;
}

// What the node traced besides its ticks.
struct NODE_TRACE {
  int font_height = 0;
  bool shot = false;
  RECT ship, wall;
  std::vector<std::string> gl_errors;
};

NODE_TRACE read_node_trace(const std::string& path)
{
  NODE_TRACE t;
  std::istringstream lines(read_file(path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "font") {
      in >> t.font_height;
    } else if (kind == "glerror") {
      t.gl_errors.push_back(line);
    } else if (kind == "shot") {
      int frame;
      in >> frame >> t.ship.x >> t.ship.y >> t.ship.w >> t.ship.h >> t.wall.x >> t.wall.y >> t.wall.w >> t.wall.h;
      t.shot = true;
    }
  }
  return t;
}

TEST(E2eScreenshot, SinglePlayerFrameShowsTheGameAndItsHud)
{
  TEMP_DIR dir;
  copy_test_data(dir.path());
  write_file("autoexec.cfg", "map test.vrm\nname pilot\nd_showfps 0\n");
  // A machine with a sound device: the null one. Without any, the failed
  // start of the sound layer would keep its error line over the top of the
  // screen for the first five seconds of play.
  write_file(".asoundrc", "pcm.!default {\n  type null\n}\nctl.!default {\n  type hw\n  card 0\n}\n");
  setenv("HOME", dir.path().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

  SPAWN_OPTIONS options;
  options.stderr_file = "stderr.txt";
  const pid_t node = spawn_process(sibling_program("vrn2-node"),
                                   {"--mode", "single", "--windowed", "--trace", "trace.txt", "--ticks", "3000",
                                    "--at", "connected+10", "+attack1", "--at", "connected+11", "+attack1 1",
                                    "--at", "ship+60", "screenshot", "--at", "ship+70", "quit"},
                                   options);
  ASSERT_GT(node, 0);
  ASSERT_EQ(wait_all({node}, 300000)[0], 0) << read_file("stderr.txt");

  const NODE_TRACE trace = read_node_trace("trace.txt");
  EXPECT_TRUE(trace.gl_errors.empty()) << trace.gl_errors[0];
  ASSERT_TRUE(trace.shot);
  ASSERT_GT(trace.font_height, 0);
  ASSERT_GT(trace.ship.w, 0);
  ASSERT_GT(trace.wall.w, 0) << "no wall field in view";
  const int fh = trace.font_height;

  FRAME frame;
  ASSERT_TRUE(frame.read("scrn0.tga"));
  ASSERT_EQ(frame.w, 800);
  ASSERT_EQ(frame.h, 600);
  if (const char* build = std::getenv("VRN2_BUILD_DIR")) {
    const std::string out = std::string(build) + "/test-output";
    std::filesystem::create_directories(out);
    EXPECT_EQ(std::system(("convert scrn0.tga -auto-orient '" + out + "/session.png'").c_str()), 0);
  }

  // Background: stars over the red fog, away from the HUD, the wall field
  // and the ship.
  const RECT minimap{640, 0, 160, 128};
  RGB sky;
  int sky_pixels = 0, stars = 0;
  for (int y = 40; y < 560; ++y)
    for (int x = 0; x < 800; ++x) {
      if (minimap.holds(x, y) || trace.wall.holds(x, y) || trace.ship.holds(x, y))
        continue;
      const uint8_t* p = frame.at(x, y);
      sky.r += p[0];
      sky.g += p[1];
      sky.b += p[2];
      ++sky_pixels;
      stars += (p[0] + p[1] + p[2]) / 3 > 120 ? 1 : 0;
    }
  sky = RGB{sky.r / sky_pixels, sky.g / sky_pixels, sky.b / sky_pixels};
  EXPECT_GE(stars, 20);
  EXPECT_GT(sky.r, sky.b) << "background " << text(sky);

  // Tiles: the middle of the wall field, clear of its mask's ramps, in the
  // colours of the wall tile.
  // The art as stored, for its colours.
  ASSERT_EQ(platform_start_allegro(true), 0);
  set_color_depth(32);
  set_color_conversion(COLORCONV_NONE);
  const RGB wall_art = art_mean("gfx/tileset/metal.vrn", {"T08"});
  const RGB wall = frame.mean(RECT{trace.wall.x + 8, trace.wall.y + 8, 16, 16});
  EXPECT_TRUE(near(wall, wall_art, 40)) << "wall " << text(wall) << ", tile " << text(wall_art);

  // The ship stands out from the sky.
  const int ship_pixels = frame.count(trace.ship, [&](const uint8_t* p) {
    return std::abs(p[0] - sky.r) > 60 || std::abs(p[1] - sky.g) > 60 || std::abs(p[2] - sky.b) > 60;
  });
  EXPECT_GE(ship_pixels * 4, trace.ship.w * trace.ship.h) << ship_pixels << " ship pixels";

  // The bottom bar in its art's colours, with the ammunition count in white
  // on the first quarter's plate.
  const RGB bar_art = art_mean("gfx/hud_data.vrn", {"1_BOT", "2_BOT", "3_BOT", "4_BOT"});
  const RGB bar = frame.mean(RECT{0, 560, 800, 40});
  EXPECT_TRUE(near(bar, bar_art, 30)) << "bar " << text(bar) << ", art " << text(bar_art);
  const auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  EXPECT_GE(frame.count(RECT{64, 567, 72, 26}, white), 5);

  // Minimap: wall dots, and the own ship's red square at its middle.
  const auto wall_dot = [](const uint8_t* p) {
    return std::abs(p[0] - 200) <= 10 && std::abs(p[1] - 200) <= 10 && std::abs(p[2] - 200) <= 10;
  };
  EXPECT_GE(frame.count(RECT{654, 2, 143, 110}, wall_dot), 1);
  const auto ship_red = [](const uint8_t* p) {
    return std::abs(p[0] - 200) <= 10 && std::abs(p[1] - 20) <= 10 && std::abs(p[2] - 20) <= 10;
  };
  EXPECT_GE(frame.count(RECT{720 - 6, 64 - 6, 13, 13}, ship_red), 4);

  // The greeting in the message area, in orange.
  const auto orange = [](const uint8_t* p) { return p[0] > 180 && p[1] > 100 && p[1] < 200 && p[2] < 90; };
  EXPECT_GE(frame.count(RECT{5, 5, 395, fh}, orange), 20);

  // The own row of the scoreboard, in yellow: below the minimap, as the
  // board is too wide to end before it in a window 800 pixels wide.
  const auto yellow = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; };
  EXPECT_GE(frame.count(RECT{400, minimap.h + 5 + 15, 300, fh}, yellow), 10);
  EXPECT_EQ(frame.count(RECT{400, 20, 240, fh}, yellow), 0);
  allegro_exit();
}

}  // namespace
