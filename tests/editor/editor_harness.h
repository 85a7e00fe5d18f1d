#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "support/input_fake.h"
#include "support/temp_dir.h"

class GAME_OBJECT;

// The editor as the program runs it, without a display: the game's start-up
// under the dedicated server's switch with the draw recorder (or, for the
// display's tests, in its window) and FAKE_INPUT in place of the library's
// input, the generated data set in the test's own folder, the manual clock
// and an 800 by 600 mode.
//
// run() plays one whole run_editor: the script is the user, acting through
// the driver (or the helpers below), and each of its ticks is one pass of the
// editor's loop (its logic steps, its drawing, its page flip). Dialogs the
// editor opens are answered by the driver's expectations, set beforehand.
// Checks go inside the script: the editor lets go of its state when it ends.
//
// Tests of other things than the file and map commands build their levels
// here: new_level, add_map, add_tiles and place go straight through the level,
// as File/New, the Add Map dialog and the Tileset Manager do.
class EDITOR_TEST : public testing::Test {
 public:
  static constexpr int WIDTH = 800;
  static constexpr int HEIGHT = 600;
  // The view's rectangle and the palette's, at 800 by 600.
  static constexpr int VIEW_X = 0, VIEW_Y = 50, VIEW_W = WIDTH - 105, VIEW_H = HEIGHT - 50;
  static constexpr int PALETTE_X = WIDTH - 100, PALETTE_Y = 50;
  static constexpr int FIELD = 32;

  struct POINT {
    int x, y;
  };

 protected:
  void SetUp() override;
  void TearDown() override;
  // The program's own window on the test display, drawn by software GL, in
  // place of the recorder and the dedicated server's switch.
  virtual bool on_display() const { return false; }

  using SCRIPT = std::function<void()>;
  // One run of the editor with the script as its user; once the script is
  // done the editor is left through its exit flag, with no prompt. A script
  // whose editor ended early (leaving, the quit flag) finishes before run
  // returns, its ticks doing nothing.
  void run(const SCRIPT& script);

  // --- levels ---
  // LEVEL::create_level, its objects paused, and the mode set again, as
  // File/New does: the objects of the level before are gone, so the
  // selection and the hovered object are forgotten.
  void new_level(int mode);
  // Back to no level, as File/Close does.
  void close_level();
  // Tools/Add Map: the ID typed, the width and height typed when given (else
  // as the dialog starts), the endless box ticked when asked, then Return.
  void add_map_by_dialog(const std::string& id, const std::string& w = "", const std::string& h = "",
                         bool endless = false);
  // A map of w by h fields on both layers; the first becomes the current map.
  // Endless maps wrap on every layer.
  int add_map(int w, int h, bool endless = false);
  // The tile set becomes active and the tile array is made.
  void add_tiles(const char* set = "metal.vrn");
  // An object of the class centred on (cx, cy) of the map, as placed.
  GAME_OBJECT* place(uint32_t class_id, int cx, int cy, int map = 0);
  // The objects of a map, front of its list first.
  std::vector<GAME_OBJECT*> objects_of(int map = 0) const;
  std::vector<GAME_OBJECT*> selection() const;

  // --- points on the screen ---
  // Where the pointer is over map pixel (mx, my) of the view's map position.
  POINT at_map(int mx, int my) const;
  // Where the edit position (painting, placing) is (ex, ey).
  POINT at_edit(int ex, int ey) const;
  // The middle of field (fx, fy) as the view paints it.
  POINT at_field(int fx, int fy) const { return at_edit(fx * FIELD + FIELD / 2, fy * FIELD + FIELD / 2); }
  // The middle of the palette's row, as drawn last.
  POINT at_palette_row(int row) const;
  // The middle of the active root's button with this tooltip.
  POINT button(const char* tooltip) const;

  // --- acting, in steps of the editor ---
  // The view finds the object under the pointer one move late, so clicks and
  // drags move to their first point (hover) before they press there.
  void move(POINT p) { driver.move(p.x, p.y); }
  // Two moves: the first into a widget reaches it before its enter does, so
  // it takes the second for the view to act on the point.
  void hover(POINT p)
  {
    move(p);
    move(p);
  }
  void click(POINT p, int button = GUI_DRIVER::LEFT);
  // The press at the first point, a move to each next one, the release: one
  // pointer move per step, so strokes and drags see exactly these steps.
  void drag(const std::vector<POINT>& path, int button = GUI_DRIVER::LEFT);
  // A key with shift flags (Allegro's KB_*_FLAG).
  void key(int scancode, int shifts = 0) { driver.key(scancode, 0, shifts); }
  // Clicks an item of the menu bar, then each row in turn, the later ones
  // in the submenus the earlier open ("Tools", {"Resolution", "1024x768"}).
  void menu(const std::string& item, const std::vector<std::string>& rows);
  // Passes of a dialog that polls its widgets' CHANGED flags, until it has
  // acted on every click and key (a busy pointer draws frames of its own
  // meanwhile) and drawn the result. For its action.
  static void settle_dialog(GUI_DRIVER& d);
  // The next dialog must be an alert with exactly these lines (empty ones
  // included, left-out ones not); the button with the caption answers it.
  void expect_alert(const std::vector<std::string>& lines, const std::string& button);

  // --- what shows ---
  std::string mode_text() const;
  std::string map_text() const;
  std::string coords_text() const;
  // Whether a line of the console's scroll-back holds the text.
  static bool console_has(const std::string& text);
  // The records of the last frame drawn.
  const std::vector<GFX_RECORD>& last_frame() const { return recorder.last_frame; }
  // The rectangles of one colour (0..255 each) drawn with GFX_CONTROL::rect
  // in the last frame.
  std::vector<GFX_RECORD> outlines(int r, int g, int b) const;

  TEMP_DIR dir;
  FAKE_INPUT input;
  GUI_RECORDER recorder;
  GUI_DRIVER driver{input, recorder};

};
