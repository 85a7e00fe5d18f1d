#include <new>

#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "object/game_object.h"
#include "object/game_object_intern.h"
#include "object/obj_handler.h"
#include "object/object_class.h"

namespace {

bool objects_mode() { return editor.edit_mode == EDIT_OBJECTS; }

// Cut and copy act on the selection, or on the hovered object alone.
bool has_target() { return editor.hovered || editor.selection.get_count() > 0; }

// Every object is the one concrete kind; the copy constructor takes what the
// editor keeps of an object (class, box, position, angle, map, scale).
GAME_OBJECT_INTERN* copy_of(GAME_OBJECT* o)
{
  return new (std::nothrow) GAME_OBJECT_INTERN(*static_cast<GAME_OBJECT_INTERN*>(o));
}

// The objects of the current map, front of its list first; nothing without a
// created level or a current map.
template <class F>
void for_current_map(F&& f)
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects || editor.current_map < 0)
    return;
  const int32_t n = objects->get_object_count(editor.current_map);
  for (int32_t i = 0; i < n; ++i)
    if (GAME_OBJECT* o = objects->get_object(i, editor.current_map))
      f(o);
}

}  // namespace

void editor_clear_clipboard()
{
  if (editor.clipboard.get_count() == 0)
    return;
  for (LIST_NODE<GAME_OBJECT>* n = editor.clipboard.first(); n; n = n->next)
    delete n->get_data();
  editor.clipboard.clear();
  editor_paste_enabled(false);
}

void editor_cut()
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects_mode() || !objects || !has_target())
    return;
  editor_clear_clipboard();
  if (editor.hovered && editor.selection.get_count() == 0)
    editor.selection.append(editor.hovered);
  int32_t rx = 0, ry = 0;
  bool first = true;
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    objects->remove_object(o, false);
    if (first) {
      rx = o->get_x();
      ry = o->get_y();
      first = false;
    }
    editor_set_position(o, rx - o->get_x(), ry - o->get_y(), -1);
    editor.clipboard.append(o);
  }
  editor.selection.clear();
  editor_paste_enabled(true);
  editor.hovered = nullptr;
  editor.dirty = 1;
}

void editor_copy()
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects_mode() || !objects || !has_target())
    return;
  editor_clear_clipboard();
  const bool hovered_only = editor.hovered && editor.selection.get_count() == 0;
  if (hovered_only)
    editor.selection.append(editor.hovered);
  int32_t rx = 0, ry = 0;
  bool first = true;
  for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next) {
    GAME_OBJECT* o = n->get_data();
    const int32_t map = o->get_map();
    objects->remove_object(o, false);
    GAME_OBJECT_INTERN* c = copy_of(o);
    if (first) {
      rx = o->get_x();
      ry = o->get_y();
      first = false;
    }
    // The original goes back to the front of its map's list, under a new ID.
    editor_set_position(o, o->get_x(), o->get_y(), map);
    objects->add_object(o, false);
    if (!c)
      continue;
    editor_set_position(c, rx - o->get_x(), ry - o->get_y(), -1);
    editor.clipboard.append(c);
  }
  if (hovered_only)
    editor.selection.clear();
  editor_paste_enabled(true);
}

void editor_paste()
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects_mode() || !objects || !editor_layer(0) || !editor.view)
    return;
  editor.selection.clear();
  const int32_t px = editor.view->get_map_x();
  const int32_t py = editor.view->get_map_y();
  int32_t hw = 0, hh = 0;
  bool first = true;
  for (LIST_NODE<GAME_OBJECT>* node = editor.clipboard.first(); node; node = node->next) {
    GAME_OBJECT* c = node->get_data();
    GAME_OBJECT_INTERN* n = copy_of(c);
    if (!n)
      continue;
    if (!n->is_valid()) {
      delete n;
      continue;
    }
    if (first) {
      hw = n->get_scaled_width() / 2;
      hh = n->get_scaled_height() / 2;
      first = false;
    }
    editor_set_position(n, px - c->get_x() - hw, py - c->get_y() - hh, editor.current_map);
    // A copy starts as a bare object: it takes its class's flags (and with
    // them an ID) and the editor's role before it is listed, and is set up
    // as a placed object is, so it draws and saves whole.
    n->add_flags(n->get_class()->get_flags());
    n->set_role(AUTH);
    if (!objects->add_object(n, false)) {
      delete n;
      continue;
    }
    n->init();
    n->reset();
    editor.selection.append(n);
    editor.dirty = 1;
  }
  editor.view->clamp_objects();
}

void editor_delete()
{
  OBJ_HANDLER* objects = editor_objects();
  if (!objects_mode() || !objects)
    return;
  if (editor.selection.get_count() == 0) {
    if (editor.hovered) {
      objects->delete_object(editor.hovered);
      editor.dirty = 1;
    }
  } else {
    for (LIST_NODE<GAME_OBJECT>* n = editor.selection.first(); n; n = n->next)
      objects->delete_object(n->get_data());
    editor.selection.clear();
    editor.dirty = 1;
  }
  editor.hovered = nullptr;
}

void editor_mode_move() { editor.transform_mode = TRANSFORM_MOVE; }
void editor_mode_rotate() { editor.transform_mode = TRANSFORM_ROTATE; }
void editor_mode_scale() { editor.transform_mode = TRANSFORM_SCALE; }

void editor_select_all()
{
  if (!objects_mode() || !editor_objects())
    return;
  editor.selection.clear();
  for_current_map([](GAME_OBJECT* o) { editor.selection.append(o); });
}

void editor_select_invert()
{
  if (!objects_mode() || !editor_objects())
    return;
  for_current_map([](GAME_OBJECT* o) {
    if (editor_is_selected(o))
      editor.selection.remove_data(o);
    else
      editor.selection.append(o);
  });
}

void editor_select_visible()
{
  EDITOR_VIEW* view = editor.view;
  if (!objects_mode() || !editor_objects() || !view)
    return;
  editor.selection.clear();
  for_current_map([view](GAME_OBJECT* o) {
    // The view's own rectangle, without the inset of the map's drawing.
    const int32_t sx = o->get_center_x() - view->get_scroll_x() + view->get_x();
    const int32_t sy = o->get_center_y() - view->get_scroll_y() + view->get_y();
    if (view->get_x() < sx && sx < view->get_right() && view->get_y() < sy && sy < view->get_bottom())
      editor.selection.append(o);
  });
}

void editor_deselect_all() { editor.selection.clear(); }
