/*
 * Runs the modal Add Map dialog and parses what it holds. run_add_map_dialog builds the frame,
 * pushes it as modal and loops. run_until_result pumps the GUI and refreshes the memory estimate
 * until a button sets the frame's result; an Ok is then parsed into an ADD_MAP_REQUEST and checked
 * by check_request. A rejected request moves focus to the field to correct and the dialog runs
 * again, while an accepted one goes to the create callback. The frame is popped and deleted on
 * every way out.
 */
#include "editor/editor_add_map.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/gfx_control.h"
#include "base/system.h"
#include "base/tick_step.h"
#include "editor/editor_busy.h"
#include "editor/editor_widgets.h"
#include "gui/zgui_alert.h"
#include "gui/zgui_button.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_common.h"
#include "gui/zgui_control.h"
#include "gui/zgui_frame.h"
#include "gui/zgui_input.h"
#include "gui/zgui_text.h"

namespace {

constexpr const char* OWNER = "Add Map";
// Button ids, compared with the frame's result; -1 there means no button has answered yet.
constexpr int32_t ID_OK = 1;
constexpr int32_t ID_CANCEL = 0;
constexpr int32_t FIELD_CHARS = 4;

// The widgets that are read once the dialog answers; the frame holds them as children.
struct ADD_MAP_DIALOG {
  ZEPHGUI_FRAME* frame;
  ZEPHGUI_INPUT* id;
  ZEPHGUI_INPUT* width;
  ZEPHGUI_INPUT* height;
  ZEPHGUI_CHECKBOX* endless;
  ZEPHGUI_TEXT* memory;
};


ZEPHGUI_BUTTON* make_button(int32_t x, int32_t shortcut, const char* caption, int32_t id)
{
  // Each button sits on the bottom row, 80 wide, with its shortcut key and the id that is compared
  // with the frame's result.
  ZEPHGUI_BUTTON* b = editor_made(new (std::nothrow) ZEPHGUI_BUTTON(x, 190, 80, 20, shortcut), OWNER);
  b->set_text(caption);
  b->set_id(id);
  b->set_flags(ZEPHGUI_FLAG_REPORT);
  return b;
}

ZEPHGUI_TEXT* make_label(int32_t x, int32_t y, int32_t w, const char* text, int32_t style = ZEPHGUI_TEXT_CENTRED)
{
  return editor_made(new (std::nothrow) ZEPHGUI_TEXT(x, y, w, zgui_font_height(), text, style), OWNER);
}

ZEPHGUI_INPUT* make_field(int32_t x, int32_t y, int32_t w, const char* text, const char* tooltip)
{
  ZEPHGUI_INPUT* field = editor_made(new (std::nothrow) ZEPHGUI_INPUT(x, y, w, FIELD_CHARS), OWNER);
  field->set_text(text);
  field->set_tooltip(tooltip);
  return field;
}

ADD_MAP_DIALOG build_dialog()
{
  ADD_MAP_DIALOG d;
  d.frame = editor_made(new (std::nothrow) ZEPHGUI_FRAME(0, 0, 200, 220), OWNER);
  d.frame->add_child(make_label(100, 10, 220, "ADD MAP", ZEPHGUI_TEXT_CENTRED | ZEPHGUI_TEXT_HIGHLIGHT));
  d.frame->add_child(make_button(10, KEY_ENTER, "Ok", ID_OK));
  d.frame->add_child(make_button(110, KEY_ESC, "Cancel", ID_CANCEL));
  d.frame->add_child(make_label(100, 40, 40, "Map ID"));
  d.id = make_field(20, 60, 160, "", "Enter the ID of your new map here ( 4 characters )!");
  d.frame->add_child(d.id);
  d.frame->add_child(make_label(45, 95, 40, "Width"));
  d.width = make_field(25, 115, 50, "100", "Enter width of your new map here!");
  // The memory label is filled in from the first tick on.
  d.width->set_flags(ZEPHGUI_FLAG_CHANGED);
  d.frame->add_child(d.width);
  d.frame->add_child(make_label(145, 95, 40, "Height"));
  d.height = make_field(125, 115, 50, "100", "Enter height of your new map here!");
  d.frame->add_child(d.height);
  d.endless = editor_made(new (std::nothrow) ZEPHGUI_CHECKBOX(50, 158), OWNER);
  d.endless->set_text("Endless Map");
  d.endless->set_tooltip("Enable this to make the map loop infinetely!");
  d.frame->add_child(d.endless);
  d.memory = make_label(100, 140, 100, "SIZE: 0k");
  d.memory->set_tooltip("RAM required for map - diskfile is smaller!");
  d.frame->add_child(d.memory);
  d.frame->center_on_screen();
  return d;
}

void draw_frame()
{
  if (!gfx_control)
    return;
  gfx_control->draw_drawers();
  gfx_control->flip();
}

// The dialog's pass loop until its frame has a result or the program quits.
void run_until_result(const ADD_MAP_DIALOG& d)
{
  // Steps at the tick rate and draws once per pass, as the editor's own loop does.
  TICK_STEP step;
  d.frame->reset_result();
  // quit_flag ends the loop even without a result, and the caller then leaves too.
  while (d.frame->get_result() == -1 && !quit_flag) {
    while (step.due()) {
      system_update();
      zgui_control->update();
      // The estimate is recomputed only after either size field changed, and both flags are
      // cleared so it isn't redone on every tick.
      if (d.width->is_changed() || d.height->is_changed()) {
        char text[64];
        add_map_memory_text(d.width->get_text(), d.height->get_text(), text, sizeof text);
        d.memory->set_text("%s", text);
        d.width->clear_changed();
        d.height->clear_changed();
      }
    }
    draw_frame();
    step.rest();
  }
}

// The field whose input is wrong, after its alert; null when all is well.
ZEPHGUI* check_request(const ADD_MAP_DIALOG& d, const ADD_MAP_REQUEST& r,
                       const std::function<bool(uint32_t)>& id_in_use)
{
  // The checks run in this order, so a request with both a bad size and no ID reports the size
  // first. Width text "abc" parses to 0 and fails here.
  if (r.width < 1 || r.height < 1) {
    ZEPHGUI_ALERT("ERROR", "", "Invalid Mapsize!", "Ok", nullptr);
    return d.width;
  }
  // Larger layers are refused by the tile engine, and a level file could
  // not hold them.
  if (r.width > ADD_MAP_MAX_SIZE || r.height > ADD_MAP_MAX_SIZE) {
    ZEPHGUI_ALERT("ERROR", "Maps are at most 2040 by 2040 fields!", "Invalid Mapsize!", "Ok", nullptr);
    return d.width;
  }
  if (r.id == 0) {
    ZEPHGUI_ALERT("ERROR", "", "You must enter a map ID!", "Ok", nullptr);
    return d.id;
  }
  // Without a checker, any nonzero ID is accepted.
  if (id_in_use && id_in_use(r.id)) {
    ZEPHGUI_ALERT("ERROR", "", "This ID is in use by another map!", "Ok", nullptr);
    return d.id;
  }
  return nullptr;
}

}  // namespace

// Packs up to four characters with the first in the high byte, padding with zeros once the text
// ends. "AB" gives 'A' << 24 | 'B' << 16, and characters past the fourth are ignored. Null or
// empty text gives 0, which check_request refuses.
uint32_t add_map_id(const char* text)
{
  uint32_t id = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const uint8_t c = text && text[0] ? uint8_t(*text++) : 0;
    id = id << 8 | c;
  }
  return id;
}

// Reads leading decimal digits: "12x" gives 12, and text without digits or null gives 0.
int32_t add_map_number(const char* text) { return text ? int32_t(std::strtol(text, nullptr, 10)) : 0; }

void add_map_memory_text(const char* width, const char* height, char* out, size_t size)
{
  // Width times height times 44 bytes, shown in thousands: 100 by 100 gives 440000, printed as
  // "MEMORY: 440.0k".
  const uint32_t bytes = 44u * uint32_t(add_map_number(width)) * uint32_t(add_map_number(height));
  std::snprintf(out, size, "MEMORY: %5.1fk", bytes / 1000.0);
}

bool run_add_map_dialog(const std::function<bool(uint32_t id)>& id_in_use,
                        const std::function<void(const ADD_MAP_REQUEST&)>& create)
{
  if (!zgui_control)
    return false;
  ADD_MAP_DIALOG d = build_dialog();
  // Focus starts on the ID field.
  zgui_control->set_focus(d.id);
  zgui_control->push_modal(d.frame);

  bool created = false;
  for (;;) {
    run_until_result(d);
    if (d.frame->get_result() != ID_OK || quit_flag)
      break;
    editor_show_busy();
    ADD_MAP_REQUEST r;
    r.id = add_map_id(d.id->get_text());
    r.width = add_map_number(d.width->get_text());
    r.height = add_map_number(d.height->get_text());
    r.endless = d.endless->is_checked();
    if (ZEPHGUI* wrong = check_request(d, r, id_in_use)) {
      zgui_control->set_focus(wrong);
      // A rejected request keeps the dialog open, and run_until_result resets the result before
      // waiting again.
      continue;
    }
    if (create)
      create(r);
    created = true;
    editor_show_normal();
    break;
  }

  zgui_control->pop_modal();
  delete d.frame;
  // True only when the create step was reached.
  return created;
}
