// The console's panel: graphics, sliding, the notice, the system events and
// drawing. Line editing is in console_edit.cpp.
#include "base/console_display.h"

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/console.h"
#include "base/event.h"
#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/input_control.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "base/tfont.h"

// datafile_object looks objects up in this, so load_graphics must open it before any lookup, and
// shutdown_display nulls it after unloading so a second shutdown finds nothing to unload.
DATAFILE* console_datafile = nullptr;

namespace {

constexpr char PROMPT = '>';
constexpr char CURSOR = '_';
// Where the chat line stands while the panel is closed.
constexpr int CHAT_X = 275;
constexpr int CHAT_Y = 502;
// The drift offsets are wrapped to ±128 by keep_in, and draw starts each overlay pass 128 pixels
// left of the drifted position and tiles up to 128 above the top, so the tiling covers the panel
// whatever the drift.
constexpr int OVERLAY_SPAN = 128;

// Aborts through fatal_error when the object is missing, has another type or carries no data, so
// callers cast the result without checking it.
void* datafile_object(const char* name, int type, const char* path)
{
  DATAFILE* object = find_datafile_object(console_datafile, name);
  if (!object || object->type != type || !object->dat)
    fatal_error("CONSOLE: can't find '%s' in '%s'", name, path);
  return object->dat;
}

// Random steering for the overlay's drift.
bool coin() { return std::rand() % 100 > 50; }

// Wraps by whole spans, with both bounds kept: 130 with span 128 becomes 2, and -129 becomes -1.
float keep_in(float v, float span)
{
  while (v > span)
    v -= span;
  while (v < -span)
    v += span;
  return v;
}

}  // namespace

// The ratio s/b is taken first and then multiplied by a; for example (22, 1024, 768) gives 1.333 ×
// 22 = 29.33, which becomes 29.
int32_t console_scale(int32_t a, int32_t s, int32_t b)
{
  if (b == 0)
    return 0;
  return fixtoi(fixmul(fixdiv(itofix(s), itofix(b)), itofix(a)));
}

// The notice scales against a 768-line reference and the rest against 640×480, so at 640×480 the
// values are 14, 30, 35, 45 and 25.
CONSOLE_LAYOUT console_layout(int32_t w, int32_t h)
{
  CONSOLE_LAYOUT l;
  l.notice_up = console_scale(22, h, 768);
  l.input_x = console_scale(30, w, 640);
  l.line_up = console_scale(35, h, 480);
  l.line_x = console_scale(45, w, 640);
  l.stop = console_scale(25, h, 480);
  return l;
}

// A failed allocation of either list aborts. Only the system list is registered here;
// receive_input fills the input list.
void CONSOLE::init_display()
{
  cursor = 0;
  slide = 0;
  system_queue = new (std::nothrow) EVENT_LIST;
  if (!system_queue)
    fatal_error("CONSOLE:init(): out of memory");
  if (event_control)
    event_control->register_list(system_queue);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: system event list created and registered");
  input_queue = new (std::nothrow) EVENT_LIST;
  if (!input_queue)
    fatal_error("CONSOLE: unable to create input event list");
}

// Textures and the font are released before their datafile is unloaded. Each list is detached from
// its source before it is deleted, so nothing posts to freed memory.
void CONSOLE::shutdown_display()
{
  if (gfx_control) {
    gfx_control->delete_texture(background);
    gfx_control->delete_texture(overlay);
    gfx_control->delete_font(font);
  }
  background = overlay = nullptr;
  font = nullptr;
  if (console_datafile) {
    unload_datafile(console_datafile);
    console_datafile = nullptr;
  }
  if (system_queue) {
    if (event_control)
      event_control->unregister_list(system_queue);
    delete system_queue;
    system_queue = nullptr;
    system_log_level(LOG_LEVEL_INFO, "CONSOLE: system event list unregistered and deleted");
  }
  if (input_queue) {
    if (input_control)
      input_control->remove_receiver(input_queue);
    delete input_queue;
    input_queue = nullptr;
    system_log_level(LOG_LEVEL_INFO, "CONSOLE: input event list unregistered and deleted");
  }
  // enter_line allocates each history text with new[], and clear only drops the nodes. recall is
  // nulled so that no stale node is left behind.
  for (HISTORY& h : histories) {
    for (LIST_NODE<char>* n = h.lines.first(); n; n = n->next)
      delete[] n->get_data();
    h.lines.clear();
    h.recall = nullptr;
  }
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: history destroyed");
}

void CONSOLE::load_graphics()
{
  char path[512];
  // When data_path fails, path is emptied and the fatal message names an empty path.
  console_datafile = data_path(path, sizeof path, "gfx", "console.vrn") ? load_datafile(path) : nullptr;
  if (!console_datafile)
    fatal_error("CONSOLE: unable to open '%s'", path);
  system_log_level(LOG_LEVEL_INFO, "CONSOLE: gfx data loaded from '%s'", path);
  FONT* f = static_cast<FONT*>(datafile_object("CONSOLE_FONT", DAT_FONT, path));
  BITMAP* back = static_cast<BITMAP*>(datafile_object("CONSOLE_BACK", DAT_BITMAP, path));
  BITMAP* back2 = static_cast<BITMAP*>(datafile_object("CONSOLE_BACK2", DAT_BITMAP, path));
  set_font(f);
  if (gfx_control) {
    background = gfx_control->create_texture(back, "CONSOLE_BACK");
    overlay = gfx_control->create_texture(back2, "CONSOLE_BACK2");
  }
}

// The device font is created only once, and a later call just remeasures the existing one. Widths
// are cached for codes 1 to 255, and index 0 is never set.
void CONSOLE::set_font(FONT* f)
{
  if (!f)
    return;
  if (!font && gfx_control)
    font = gfx_control->create_font(f);
  if (!font) {
    system_log_level(LOG_LEVEL_ERROR, "CONSOLE: unable to setup font");
    return;
  }
  line_height = int16_t(font->get_height());
  for (int c = 1; c < 256; ++c) {
    char one[2] = {char(c), 0};
    char_width[c] = int16_t(font->get_length(one));
  }
}

void CONSOLE::resize(int w, int h)
{
  width = int16_t(w);
  height = int16_t(h);
  // A smaller mode would otherwise leave the panel sliding past its new height.
  if (slide > height)
    slide = height;
}

// Returns -1 when the text fits or cannot be measured. Otherwise it returns how many characters it
// takes to reach the limit. For example, with width and screen_width at 640 the limit is 480, and
// 61 characters of width 8 reach it at the 60th, so it returns 60.
int CONSOLE::width_cut(const char* text, int length) const
{
  if (!font || screen_width <= 0 || width == 0 || length <= 0)
    return -1;
  int limit = int(width - 2.0 * (screen_width / 640.0 * 80.0));
  int total = 0;
  for (int i = 0; i < length; ++i)
    total += char_width[uint8_t(text[i])];
  if (total <= limit)
    return -1;
  if (limit <= 0)
    return 0;
  int sum = 0;
  for (int i = 0; i < length; ++i) {
    sum += char_width[uint8_t(text[i])];
    if (sum >= limit)
      return i + 1;
  }
  return length;
}

void CONSOLE::line_added()
{
  ++lines_added;
  // New output snaps the view back to the newest line.
  scroll = 0;
  // Lines shown at once are for a player watching a session start in a
  // window. A dedicated server shows none, recorded or not: these frames fall
  // outside every loop, and a recorder's on_frame drives loops.
  if (immediate_output && !quick_start && gfx_control && gfx_control->is_started() && screen_width > 0) {
    draw();
    gfx_control->flip();
  }
}

// Runs once per tick: notice countdown, lock, blink, sliding, overlay drift, then the two event
// lists.
void CONSOLE::update()
{
  if (message[0]) {
    // After an expiry, message_time is -1. A message set without set_message_time is therefore
    // cleared by the next update.
    if (--message_time < 0) {
      message[0] = 0;
      message_time = -1;
    }
  }

  if (locked)
    open = 0;

  // Resetting to 25 makes the cursor flip every 26 calls.
  if (--blink < 0) {
    blink = 25;
    cursor_shown = !cursor_shown;
  }

  const int strip = line_height + 15;
  // Each step covers 1/14 of the remaining distance plus 2: opening a 240-line panel from 0 goes
  // to 19, then to 36. While a notice is shown, closing stops at the strip above.
  if (open && slide < height) {
    slide = int16_t(std::min<int>(height, slide + (height - slide) / 14 + 2));
  } else if (!open && slide > 0 && !message[0]) {
    slide = int16_t(std::max(0, slide - (slide / 14 + 2)));
  } else if (!open && message[0] && slide > strip) {
    slide = int16_t(std::max(strip, slide - ((slide - line_height + 15) / 14 + 2)));
  }

  // Each speed takes a random ±0.05 step, is clamped to ±0.5, and is replaced by ±0.15 when it
  // lands on exactly zero, so the overlay keeps moving.
  drift_x += drift_speed_x;
  drift_y += drift_speed_y;
  drift_speed_x += coin() ? -0.05f : 0.05f;
  drift_speed_y += coin() ? 0.05f : -0.05f;
  if (drift_speed_x == 0)
    drift_speed_x = coin() ? 0.15f : -0.15f;
  if (drift_speed_y == 0)
    drift_speed_y = coin() ? 0.15f : -0.15f;
  drift_speed_x = std::max(-0.5f, std::min(0.5f, drift_speed_x));
  drift_speed_y = std::max(-0.5f, std::min(0.5f, drift_speed_y));
  drift_x = keep_in(drift_x, OVERLAY_SPAN);
  drift_y = keep_in(drift_y, OVERLAY_SPAN);

  // Every event is marked handled and removed, even unknown ones. A mode change gives the panel
  // half the screen height, so 800×600 gives 800×300.
  if (system_queue) {
    while (EVENT* e = system_queue->get_next()) {
      e->handled = 1;
      switch (e->type) {
        case SYS_VIDEO_MODE:
          resize(e->data[0], e->data[1] / 2);
          break;
        case SYS_CONSOLE_OPEN:
          if (!open)
            toggle();
          break;
        case SYS_CONSOLE_CLOSE:
          if (open)
            toggle();
          break;
        case SYS_CONSOLE_TOGGLE:
          toggle();
          break;
        case SYS_CONSOLE_LOCK:
          locked = 1;
          break;
        case SYS_CONSOLE_UNLOCK:
          locked = 0;
          break;
        default:
          break;
      }
      system_queue->remove(e);
    }
  }

  if (input_queue) {
    // Only typed characters go to handle_key; any other input event is dropped.
    while (EVENT* e = input_queue->get_next()) {
      e->handled = 1;
      if (e->type == EV_KEY_CHAR)
        handle_key(*e);
      input_queue->remove(e);
    }
  }
}

void CONSOLE::toggle()
{
  open = !open;
  if (sound_control)
    sound_control->play(SAMPLE_CONSOLE);
  // Opening keeps the chat mode aside and edits with the console history. Closing puts the saved
  // mode back.
  if (open) {
    saved_message_mode = message_mode;
    set_message_mode(false);
  } else {
    set_message_mode(saved_message_mode != 0);
  }
}

void CONSOLE::open_instantly()
{
  open = 1;
  // Skips sliding, so the panel is fully shown on the next draw.
  slide = height;
}

void CONSOLE::set_message(const char* text)
{
  if (!text || !text[0]) {
    message[0] = 0;
    return;
  }
  std::snprintf(message, sizeof message, "%s", text);
  // A closed panel opens to a strip just tall enough for the notice. update then eases it down to
  // line_height + 15.
  if (slide == 0)
    slide = int16_t(line_height + 20);
}

void CONSOLE::set_message_time(int ticks) { message_time = ticks; }

void CONSOLE::clear_message() { message[0] = 0; }

void CONSOLE::draw()
{
  if (slide == 0 && !message_mode)
    return;

  // The prompt, the input and the cursor over the character at its place.
  char shown[INPUT_MAX + 4];
  std::snprintf(shown, sizeof shown, "%c%s", PROMPT, input);
  // shown[0] holds the prompt, so the cursor replaces the character at cursor + 1. With "ab" and
  // cursor 2, the terminator moves one place on and the result is ">ab_".
  if (cursor_shown && cursor >= 0 && cursor <= INPUT_MAX) {
    if (!shown[cursor + 1])
      shown[cursor + 2] = 0;
    shown[cursor + 1] = CURSOR;
  }

  // A closed panel in chat mode shows only the input line, at a fixed spot in the chat colour.
  if (message_mode && slide == 0) {
    if (font) {
      glColor4f(113 / 255.0f, 209 / 255.0f, 247 / 255.0f, 1.0f);
      font->textout(shown, CHAT_X, CHAT_Y);
    }
    return;
  }

  const CONSOLE_LAYOUT l = console_layout(screen_width, screen_height);
  glColor4f(1, 1, 1, 1);
  // The background is drawn from slide - height, so its bottom edge follows the slide position.
  if (background)
    background->draw_scaled(0, slide - height, width, height);

  // Two translucent passes drift in opposite directions, clipped to the visible panel. Each tiles
  // rightward across the screen and upward to 128 above the top, and the clip is reset afterwards.
  if (gfx_trans && overlay && gfx_control) {
    const int tw = overlay->get_width(), th = overlay->get_height();
    if (tw > 0 && th > 0) {
      glColor4f(1.0f, 0.6f, 1.0f, 0.14f);
      gfx_control->set_clip(0, 0, screen_width, slide);
      const int passes[2][2] = {{int(-drift_x) - OVERLAY_SPAN, slide + int(drift_y)},
                                {int(drift_x) - OVERLAY_SPAN, slide - int(drift_y)}};
      for (const auto& p : passes)
        for (int y = p[1]; y >= -OVERLAY_SPAN; y -= th)
          for (int x = p[0]; x < screen_width; x += tw)
            overlay->draw(x, y);
      gfx_control->set_clip(-1, 0, 0, 0);
    }
  }

  if (!font)
    return;

  if (message[0]) {
    int y = slide - l.notice_up;
    // The notice is held inside the panel's height.
    if (y + line_height > height)
      y = height - line_height;
    glColor4f(1.0f, 206 / 255.0f, 85 / 255.0f, 1.0f);
    font->textout(message, 5, y);
  }

  glColor4f(113 / 255.0f, 209 / 255.0f, 247 / 255.0f, 1.0f);
  font->textout(shown, l.input_x, slide - 30);

  // From the newest line back past the scrolled-out ones, never beyond the
  // oldest.
  LIST_NODE<char>* n = lines.last();
  for (int i = 0; i < scroll && n; ++i)
    n = n->prev;
  // Older lines darken by 0.015 per channel per line. Drawing stops once a line would fall more
  // than 100 pixels above the top, offset by stop.
  float r = 0.32f, g = 0.63f, b = 0.96f;
  int y = slide - l.line_up;
  int drawn = 0;
  while (n && y - l.stop >= -100) {
    glColor4f(r, g, b, 1.0f);
    font->textout(n->get_data(), l.line_x, y);
    ++drawn;
    y -= line_height + 1;
    r -= 0.015f;
    g -= 0.015f;
    b -= 0.015f;
    n = n->prev;
  }
  // handle_key compares top with the line count to decide whether Ctrl+Up and PgUp can scroll
  // further.
  top = int16_t(scroll + drawn);
}
