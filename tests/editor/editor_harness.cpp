/*
 * Implements the editor test fixture declared in editor_harness.h. SetUp copies the data set into
 * the test's folder, picks software GL or the draw recorder, installs the fake input and starts
 * the program on a manual clock; TearDown undoes these and resets the globals it touched. run
 * hands the script to the driver as the body of one editor loop, so every driver tick inside it is
 * one pass of that loop. The level helpers work on editor.level directly, and the point helpers
 * turn map, edit and palette positions into screen pixels from the view's current scroll.
 */
#include "editor_harness.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "app/main_module.h"
#include "base/console.h"
#include "base/gfx_control.h"
#include "base/input_source.h"
#include "base/system.h"
#include "base/texture.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor.h"
#include "editor/editor_commands.h"
#include "editor/editor_loop.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "game/level.h"
#include "gui/zgui_button.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "gui/zgui_menu.h"
#include "gui/zgui_text.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "platform/timer.h"
#include "support/test_data.h"
#include "tiles/briskel.h"
#include "tiles/brs_map.h"
#include "tiles/brs_tileman.h"

namespace {

// A missing label or a label with no text reads as an empty string, so the *_text helpers can be
// compared without null checks.
std::string text_of(const ZEPHGUI_TEXT* t) { return t && t->get_text() ? t->get_text() : ""; }

}  // namespace

void EDITOR_TEST::SetUp()
{
  copy_test_data(dir.path());
  // Both branches run before main_init, so the start-up sees the environment variable or the
  // recorder and quick_start.
  if (on_display()) {
    // The same pixels on any machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  } else {
    quick_start = 1;
    gfx_set_recorder(&recorder);
  }
  set_default_input_source(&input);
  main_init();
  // From here on the clock only moves when the driver ticks, which keeps each pass of the loop
  // repeatable.
  platform_timer_set_manual(true);
  d_showfps = 0;
  // On the display the program's own window is kept; either way the assertion below requires the
  // 800 by 600 mode that the fixture's constants assume.
  if (!on_display()) {
    ASSERT_TRUE(gfx_control->set_resolution(WIDTH, HEIGHT, false));
  }
  ASSERT_EQ(screen_width, WIDTH);
  // What outlives editor runs starts as the program starts it.
  editor.transform_mode = TRANSFORM_MOVE;
  editor_paste_enabled(false);
}

void EDITOR_TEST::TearDown()
{
  // finish runs while the program is still up, so any expected dialog that never came fails this
  // test rather than the next one.
  driver.finish();
  main_shutdown();
  platform_timer_set_manual(false);
  platform_timer_stop();
  gfx_set_recorder(nullptr);
  set_default_input_source(nullptr);
  d_showfps = 1;
  quick_start = 0;
  quit_flag = 0;
}

void EDITOR_TEST::run(const SCRIPT& script)
{
  driver.expect_loop([script](GUI_DRIVER&) {
    script();
    // Unless the script left the editor itself.
    if (editor.level)
      editor.exit = 1;
  });
  // Blocks until the editor's loop ends; the script runs inside it.
  run_editor();
  // A script whose editor ended under it finishes now; what it expected and
  // never saw fails the test here.
  driver.finish();
}

void EDITOR_TEST::new_level(int mode)
{
  ASSERT_TRUE(editor.level->create_level());
  // The editor's objects stand still: only the tiles animate.
  editor.level->get_obj_handler()->pause();
  editor.selection.clear();
  editor.hovered = nullptr;
  editor.current_map = -1;
  editor_set_editmode(mode);
}

void EDITOR_TEST::close_level()
{
  editor.level->destroy_level();
  editor.selection.clear();
  editor.hovered = nullptr;
  editor.current_map = -1;
}

int EDITOR_TEST::add_map(int w, int h, bool endless)
{
  EXPECT_TRUE(editor.level->create_map(w, h));
  BRISKEL* tiles = editor.level->get_tileengine();
  // The new map is always the last one; current_map is set only while it is -1, so the first map
  // added stays current.
  const int map = tiles->get_map_count() - 1;
  for (int layer = 0; layer < tiles->get_layer_count(); ++layer)
    tiles->get_map(map, layer)->set_endless(endless);
  if (editor.current_map == -1)
    editor.current_map = map;
  return map;
}

void EDITOR_TEST::add_map_by_dialog(const std::string& id, const std::string& w, const std::string& h,
                                    bool endless)
{
  driver.expect_dialog("ADD MAP", [=](GUI_DRIVER& d) {
    d.type(id);
    const std::string sizes[] = {w, h};
    for (int i = 0; i < 2; ++i) {
      if (sizes[i].empty())
        continue;
      // Inputs 1 and 2 are taken as width and height, after the ID that the first type call fills.
      ZEPHGUI_INPUT* field = d.inputs().at(1 + i);
      d.click(field->get_x() + 5, field->get_y() + 3);
      d.key(KEY_PGDN);
      d.type(sizes[i]);
    }
    if (endless)
      for (LIST_NODE<ZEPHGUI>* n = d.root()->get_children()->first(); n; n = n->next)
        if (n->get_data()->get_type() == ZEPHGUI_TYPE_CHECKBOX)
          d.click(n->get_data()->get_x() + 8, n->get_data()->get_y() + 8);
    d.key(KEY_ENTER, 13);
  });
  menu("Tools", {"Add Map"});
  driver.tick(2);
}

void EDITOR_TEST::add_tiles(const char* set)
{
  BRS_TILEMAN* tileman = editor.level->get_tileengine()->get_tileman();
  ASSERT_TRUE(tileman->add_set(set));
  tileman->generate_tilearray();
}

GAME_OBJECT* EDITOR_TEST::place(uint32_t class_id, int cx, int cy, int map)
{
  OBJ_HANDLER* objects = editor.level->get_obj_handler();
  GAME_OBJECT* probe = objects->create_object(class_id, AUTH, 0, 0, map, -1);
  if (!probe) {
    ADD_FAILURE() << "class " << class_id << " can't be made";
    return nullptr;
  }
  // The object is created at 0,0 and then moved so its centre lands on (cx, cy); for example, a
  // width of 32 at cx 200 gives x 184.
  probe->set_position(float(cx - probe->get_width() / 2), float(cy - probe->get_height() / 2), map);
  probe->reset();
  return probe;
}

std::vector<GAME_OBJECT*> EDITOR_TEST::objects_of(int map) const
{
  std::vector<GAME_OBJECT*> out;
  OBJ_HANDLER* objects = editor_objects();
  if (!objects)
    return out;
  for (int i = 0; i < objects->get_object_count(map); ++i)
    out.push_back(objects->get_object(i, map));
  return out;
}

std::vector<GAME_OBJECT*> EDITOR_TEST::selection() const
{
  std::vector<GAME_OBJECT*> out;
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next)
    out.push_back(n->get_data());
  return out;
}

EDITOR_TEST::POINT EDITOR_TEST::at_map(int mx, int my) const
{
  // Once the editor has ended under a failed script, anywhere will do.
  if (!editor.view)
    return {0, 0};
  // For example, with scroll x 64, map pixel 100 lands at 36 + VIEW_X + INSET; edit positions
  // leave out INSET.
  return {mx - editor.view->get_scroll_x() + VIEW_X + EDITOR_VIEW::INSET,
          my - editor.view->get_scroll_y() + VIEW_Y + EDITOR_VIEW::INSET};
}

EDITOR_TEST::POINT EDITOR_TEST::at_edit(int ex, int ey) const
{
  if (!editor.view)
    return {0, 0};
  return {ex - editor.view->get_scroll_x() + VIEW_X, ey - editor.view->get_scroll_y() + VIEW_Y};
}

EDITOR_TEST::POINT EDITOR_TEST::at_palette_row(int row) const
{
  const BITMAP_LISTBOX* list = editor.palette_list;
  int y = list->get_y() + BITMAP_LISTBOX::INSET;
  // Walks down from the first visible row, adding each image's height plus the gap; rows without
  // an image take no space, and a row above the first visible one is never reached, so the search
  // runs out at count and fails.
  for (int i = list->get_first_visible();; ++i) {
    int32_t count = 0;
    BITMAP_LISTBOX_ITEM item{};
    editor_palette_item(i, &count, &item);
    if (i >= count) {
      ADD_FAILURE() << "palette row " << row << " is not shown";
      return {list->get_x() + list->get_w() / 2, y};
    }
    if (!item.image)
      continue;
    if (i == row)
      return {list->get_x() + list->get_w() / 2, y + item.image->get_height() / 2};
    y += item.image->get_height() + BITMAP_LISTBOX::ROW_GAP;
  }
}

EDITOR_TEST::POINT EDITOR_TEST::button(const char* tooltip) const
{
  for (const GUI_DRIVER::BUTTON_INFO& b : driver.buttons())
    if (std::string(b.widget->get_tooltip()) == tooltip)
      return {b.x + b.w / 2, b.y + b.h / 2};
  ADD_FAILURE() << "no button \"" << tooltip << "\"";
  return {0, 0};
}

void EDITOR_TEST::click(POINT p, int button)
{
  hover(p);
  driver.click(p.x, p.y, button);
}

void EDITOR_TEST::drag(const std::vector<POINT>& path, int button)
{
  if (path.empty())
    return;
  hover(path[0]);
  driver.press(path[0].x, path[0].y, button);
  // The first move after a press only arms the drag; drag steps come from
  // the moves after it.
  move(path[0]);
  for (size_t i = 1; i < path.size(); ++i)
    move(path[i]);
  driver.release(button);
}

void EDITOR_TEST::menu(const std::string& item, const std::vector<std::string>& rows)
{
  const ZEPHGUI_TOPMENU* bar = zgui_control->get_top_menu();
  if (!bar) {
    ADD_FAILURE() << "no menu bar";
    return;
  }
  const ZEPHGUI_MENU_ITEM* items = bar->get_items();
  int i = 0;
  // The item array ends at an entry with null text, so i stops either on the match or on that end.
  while (items[i].text && item != items[i].text)
    ++i;
  if (!items[i].text) {
    ADD_FAILURE() << "no menu \"" << item << "\"";
    return;
  }
  // Clicks 3 pixels inside the item's left edge, at the bar's vertical middle.
  driver.click(bar->item_x(i) + 3, bar->get_y() + bar->get_h() / 2);
  for (const std::string& row : rows)
    driver.click_row(row);
}

void EDITOR_TEST::settle_dialog(GUI_DRIVER& d)
{
  // Up to 20 ticks, stopping at the first tick after which no direct child of the root reports a
  // change; the extra tick after the loop draws the settled state.
  for (int i = 0; i < 20; ++i) {
    d.tick();
    bool changed = false;
    for (LIST_NODE<ZEPHGUI>* n = d.root() ? d.root()->get_children()->first() : nullptr; n; n = n->next)
      changed = changed || n->get_data()->is_changed();
    if (!changed)
      break;
  }
  d.tick();
}

void EDITOR_TEST::expect_alert(const std::vector<std::string>& lines, const std::string& button)
{
  // The dialog is matched by its first line, or by an empty title when no lines are given; the
  // full lines are then compared.
  driver.expect_dialog(lines.empty() ? "" : lines.front(), [lines, button](GUI_DRIVER& d) {
    EXPECT_EQ(d.lines(), lines);
    d.click_button(button);
  });
}

std::string EDITOR_TEST::mode_text() const { return text_of(editor.mode_label); }
std::string EDITOR_TEST::map_text() const { return text_of(editor.map_label); }
std::string EDITOR_TEST::coords_text() const { return text_of(editor.coords_label); }

bool EDITOR_TEST::console_has(const std::string& text)
{
  // A null console counts as having no lines; matching is by substring.
  for (int i = 0; console && i < console->get_line_count(); ++i)
    if (std::string(console->get_line(i)).find(text) != std::string::npos)
      return true;
  return false;
}

std::vector<GFX_RECORD> EDITOR_TEST::outlines(int r, int g, int b) const
{
  std::vector<GFX_RECORD> out;
  // Float channels are scaled to 0..255 and rounded, so 0.5 matches 128 and 0.498 matches 127.
  auto same = [](float have, int want) { return std::lround(have * 255.0f) == want; };
  for (const GFX_RECORD& rec : recorder.last_frame)
    if (rec.op == GFX_OP_RECT && same(rec.r, r) && same(rec.g, g) && same(rec.b, b))
      out.push_back(rec);
  return out;
}
