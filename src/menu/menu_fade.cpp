/*
 * Keeps the fade-in records of the form on screen and steps them once per logic tick. One record
 * at a time, the current one, has its outline traced by MENU_TRACE_STEP pixels. Each fully traced
 * record's widget gains MENU_FADE_STEP alpha until MENU_FADE_ALPHA, when the record is deleted.
 * The geometry helpers turn a traced length into a point or a partial outline for the background.
 */
#include "menu/menu_fade.h"

#include <algorithm>
#include <new>

#include "base/system.h"
#include "gui/zgui.h"
#include "menu/menu_state.h"

void MENU_add_fade_widget(ZEPHGUI* widget)
{
  FADE_WIDGET* record = new (std::nothrow) FADE_WIDGET;
  if (!record || !menu_state.fade_list || !menu_state.fade_list->append(record))
    fatal_error("MENU_add_fade_widget: out of memory");
  widget->set_alpha(0);
  record->widget = widget;
  // A 160 by 30 button has perimeter 380, so its outline takes 12 ticks.
  record->perimeter = 2 * (widget->get_w() + widget->get_h());
  record->traced = widget->get_type() == ZEPHGUI_TYPE_TEXT ? record->perimeter : 0;
}

void MENU_clear_fade_widgets()
{
  if (menu_state.fade_list) {
    for (LIST_NODE<FADE_WIDGET>* n = menu_state.fade_list->first(); n; n = n->next)
      delete n->get_data();
    menu_state.fade_list->clear();
  }
  menu_state.current = nullptr;
}

void MENU_update()
{
  menu_state.phase += 0.2f;
  if (FADE_WIDGET* current = menu_state.current) {
    // Clamped so traced lands exactly on the perimeter: for 380, the twelfth tick adds 28.
    current->traced = std::min(current->traced + MENU_TRACE_STEP, current->perimeter);
    if (current->traced == current->perimeter)
      menu_state.current = nullptr;
  }
  if (!menu_state.fade_list)
    return;
  LIST_NODE<FADE_WIDGET>* n = menu_state.fade_list->first();
  while (n) {
    FADE_WIDGET* record = n->get_data();
    // The first unfinished record in list order becomes current, so outlines are traced in
    // registration order.
    if (!menu_state.current && record->traced < record->perimeter)
      menu_state.current = record;
    if (record->traced >= record->perimeter) {
      ZEPHGUI* widget = record->widget;
      // Sixteen steps of 0.05 in floats land a hair off 0.8.
      const float alpha = widget->get_alpha() + MENU_FADE_STEP;
      widget->set_alpha(alpha >= MENU_FADE_ALPHA - 0.001f ? MENU_FADE_ALPHA : alpha);
      if (widget->get_alpha() == MENU_FADE_ALPHA) {
        delete record;
        // remove hands back the node to go on from, so the loop skips n->next here.
        n = menu_state.fade_list->remove(n);
        continue;
      }
    }
    n = n->next;
  }
}

MENU_POINT menu_traced_point(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t)
{
  const int32_t right = x + w, bottom = y + h;
  // For a 160 by 30 box, t = 200 passes the top (160) and the right edge (190), landing on the
  // bottom edge at right - 10.
  if (t < w)
    return {x + t, y};
  if (t < w + h)
    return {right, y + t - w};
  if (t < 2 * w + h)
    return {right - (t - w - h), bottom};
  return {x, bottom - (t - 2 * w - h)};
}

int32_t menu_partial_outline(int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, MENU_LINE out[4])
{
  const int32_t right = x + w, bottom = y + h;
  int32_t n = 0;
  // Each edge is capped at its side less one because of the one-pixel inset. Once less than one
  // pixel is left after an edge, the outline stops there.
  int32_t len = std::min(t, w - 1);
  out[n++] = {x + 1, y + 1, x + 1 + len, y + 1};
  t -= w;
  if (t < 1)
    return n;
  len = std::min(t, h - 1);
  out[n++] = {right, y + 1, right, y + 1 + len};
  t -= h;
  if (t < 1)
    return n;
  len = std::min(t, w - 1);
  out[n++] = {right, bottom, right - len, bottom};
  t -= w;
  if (t < 1)
    return n;
  len = std::min(t, h - 1);
  out[n++] = {x + 1, bottom, x + 1, bottom - len};
  return n;
}
