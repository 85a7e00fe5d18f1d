/*
 * Owns menu_state and loads or frees the menu's graphics from the menugfx datafile. menu_load_gfx
 * must run before any form. It loads the button animation, the sphere and disk textures with
 * optional opacities, the line colours, the title and star-field slices, the big font, the quadric
 * and the fade list. A missing or mistyped object goes to fatal_error. menu_release_gfx frees what
 * is set and resets menu_state, so the next load starts from defaults.
 */
#include <allegro.h>
#include <GL/glu.h>

#include <cstdlib>
#include <new>

#include "base/animation.h"
#include "base/data_path.h"
#include "base/gfx_control.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/texture_sliced.h"
#include "menu/menu_fade.h"
#include "menu/menu_state.h"

MENU_STATE menu_state;

namespace {

DATAFILE* required(const char* name, int type)
{
  DATAFILE* object = find_datafile_object(menu_state.datafile, name);
  // An object of another kind would be read as the wrong structure.
  if (!object || object->type != type || !object->dat)
    fatal_error("can't find '%s' in datafile", name);
  return object;
}

// The property's text when the object carries it with a value; an empty one
// counts as absent.
const char* property(const DATAFILE* object, int id)
{
  const char* text = get_datafile_property(object, id);
  return text && *text ? text : nullptr;
}

TEXTURE* texture_of(const char* name, float* opacity)
{
  DATAFILE* object = required(name, DAT_BITMAP);
  if (opacity)
    if (const char* text = property(object, DAT_ID('O', 'P', 'A', 'C')))
      *opacity = std::strtof(text, nullptr);
  return gfx_control->create_texture(static_cast<BITMAP*>(object->dat), name);
}

TEXTURE_SLICED* slice_of(const char* name)
{
  DATAFILE* object = required(name, DAT_BITMAP);
  TEXTURE_SLICED* slice = new TEXTURE_SLICED(static_cast<BITMAP*>(object->dat), name);
  return slice;
}

void colour_of(const char* name, MENU_COLOR& colour)
{
  const DATAFILE* object = find_datafile_object(menu_state.datafile, name);
  // A missing colour object leaves the colour unchanged. A missing component keeps only that one:
  // with just R "255", r becomes 255 and g and b stay.
  if (!object)
    return;
  const struct {
    int id;
    int32_t* component;
  } parts[] = {{DAT_ID('R', ' ', ' ', ' '), &colour.r},
               {DAT_ID('G', ' ', ' ', ' '), &colour.g},
               {DAT_ID('B', ' ', ' ', ' '), &colour.b}};
  for (const auto& p : parts)
    if (const char* text = property(object, p.id))
      *p.component = int32_t(std::strtol(text, nullptr, 10));
}

}  // namespace

void menu_load_gfx()
{
  char path[512];
  // The path names data_dir, so the error shows where the file was looked for.
  if (!data_path(path, sizeof path, "gfx", "menugfx.vrn"))
    fatal_error("can't find '%s/gfx/menugfx.vrn'", data_dir);
  menu_state.datafile = load_datafile(path);
  if (!menu_state.datafile)
    fatal_error("can't find '%s'", path);

  menu_state.menubut = new ANIMATION(menu_state.datafile, "MENUBUT", 0, 0, 0, 0);
  menu_state.sphere_in = texture_of("SPHERE_IN", &menu_state.opacity_in);
  menu_state.sphere_out = texture_of("SPHERE_OUT", &menu_state.opacity_out);
  colour_of("LINE_START_COLOR", menu_state.line_start);
  colour_of("LINE_END_COLOR", menu_state.line_end);
  menu_state.title = slice_of("TITLE");
  menu_state.gback = texture_of("GBACK", nullptr);
  menu_state.space = slice_of("SPACE");
  menu_state.cpbigfont = gfx_control->create_font(static_cast<FONT*>(required("CPBIGFONT", DAT_FONT)->dat));

  // Texture coordinates are generated, so the disk and spheres take whatever texture is bound.
  menu_state.quadric = gluNewQuadric();
  if (!menu_state.quadric)
    fatal_error("MENU_Init(): out of memory");
  gluQuadricTexture(menu_state.quadric, GL_TRUE);
  gfx_control->upload_textures();
  // Each menu visit starts the scene turning from phase 0.
  menu_state.phase = 0;
  menu_state.current = nullptr;
  menu_state.fade_list = new (std::nothrow) LIST<FADE_WIDGET>;
  if (!menu_state.fade_list)
    fatal_error("MENU_Init(): out of memory");
}

void menu_release_gfx()
{
  if (menu_state.quadric)
    gluDeleteQuadric(menu_state.quadric);
  if (menu_state.fade_list) {
    // Only the records are freed here; the widgets they point at belong to their forms.
    MENU_clear_fade_widgets();
    delete menu_state.fade_list;
  }
  delete menu_state.menubut;
  // Textures and the font are freed through gfx_control, so they are skipped once it is gone.
  if (gfx_control) {
    for (TEXTURE* t : {menu_state.sphere_in, menu_state.sphere_out, menu_state.gback})
      if (t)
        gfx_control->delete_texture(t);
    if (menu_state.cpbigfont)
      gfx_control->delete_font(menu_state.cpbigfont);
  }
  delete menu_state.space;
  delete menu_state.title;
  if (menu_state.datafile)
    unload_datafile(menu_state.datafile);
  // Back to the default state, so the next menu_load_gfx starts from it.
  menu_state = MENU_STATE{};
}
