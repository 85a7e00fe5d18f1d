#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/gfx_control.h"
#include "base/switches.h"
#include "base/system.h"
#include "base/texture.h"
#include "base/tfont.h"
#include "game/client.h"
#include "game/game.h"
#include "game/hud_data.h"
#include "game/server.h"
#include "game/viewport.h"
#include "object/game_object.h"
#include "object/obj_handler.h"
#include "object/player_info.h"

// The session's own overlays over the view: connection and spectator
// notices, the no-network icon, traffic figures, the scoreboard and the
// debug lines.

namespace {

// Ticks without data from the server before the no-network icon shows.
constexpr int32_t SILENCE_TICKS = 50;

void text_centred(TFONT* font, const char* text, int32_t y)
{
  font->textout(text, screen_width / 2 - font->get_length(text) / 2, y);
}

bool can_draw() { return gfx_draws() && default_font; }

void draw_notices(const GAME& game, TFONT* font)
{
  const int32_t fh = font->get_height();
  CLIENT* client = game.get_client();
  if (game.get_mode() == SESSION_JOIN && game.get_state() == GAME::CONNECTION_FAILED) {
    text_centred(font, "CONNECTION FAILED", screen_height / 2 + fh);
    if (client && client->get_disconnect_reason()[0])
      text_centred(font, client->get_disconnect_reason(), screen_height / 2 + 2 * fh);
  } else if (client && !client->get_ship()) {
    text_centred(font, "SPECTATOR ( PRESS <FIRE> TO SPAWN )", screen_height / 2 - fh);
  }
  if (client && HUD_DATA::no_net &&
      (client->get_ticks_since_receive() > SILENCE_TICKS || client->is_rate_limited())) {
    const int32_t below_minimap = (HUD_DATA::minimap ? HUD_DATA::minimap->get_height() : 0) + 5;
    HUD_DATA::no_net->draw(screen_width - HUD_DATA::no_net->get_width(), below_minimap);
  }
}

void draw_traffic(const GAME& game, TFONT* font)
{
  const int32_t fh = font->get_height();
  SERVER* server = game.get_server();
  CLIENT* client = game.get_client();
  int32_t in, out, in_max, out_max;
  if (server) {
    in = server->get_in_rate();
    out = server->get_out_rate();
    in_max = server->get_in_rate_max();
    out_max = server->get_out_rate_max();
  } else if (client) {
    in = client->get_in_rate();
    out = client->get_out_rate();
    in_max = client->get_in_rate_max();
    out_max = client->get_out_rate_max();
  } else {
    return;
  }
  font->textout("netstats: (in/out)", 0, 480);
  font->textout("kb/s:", 0, 485 + fh);
  font->textprintf_centre(65, 485 + fh, "%0.2f / %0.2f", in / 1000.0, out / 1000.0);
  font->textout("max:", 0, 485 + 2 * fh);
  font->textprintf_centre(65, 485 + 2 * fh, "%0.2f / %0.2f", in_max / 1000.0, out_max / 1000.0);
}

const char* status_text(int32_t state)
{
  if (state >= 1 && state <= 3)
    return "CONNECTING";
  switch (state) {
    case 5: return "SYNCING";
    case 6: return "PLAYING";
    case 7: return "OBSERVING";
    default: return nullptr;
  }
}

// A name's cell, "<name>", no wider than room: a name too long for it is cut
// and ends in "..." so that it is seen to be cut.
void name_cell(TFONT* font, const char* name, int32_t room, char* cell, size_t size)
{
  std::snprintf(cell, size, "<%s>", name);
  if (font->get_length(cell) <= room)
    return;
  for (int32_t keep = int32_t(std::strlen(name)) - 1; keep > 0; --keep) {
    std::snprintf(cell, size, "<%.*s...>", int(keep), name);
    if (font->get_length(cell) <= room)
      return;
  }
  std::snprintf(cell, size, "<...>");
}

// The scoreboard's columns, each starting two spaces after the widest entry
// of the one before it, header included, so that no name, status or count
// runs into its neighbour. The names keep their place at x 400 and take the
// room the other columns leave them up to the screen's right edge (at 800
// pixels a name of 31 wide letters would push the counts off the screen). A
// board that would reach the minimap in the top right corner (and the frame
// counter over it) goes below it.
void draw_scoreboard(const GAME& game, TFONT* font)
{
  const PLAYER_INFO* table = game.get_player_table();
  if (!table)
    return;
  CLIENT* client = game.get_client();
  const PLAYER_INFO* own = client ? client->get_local_player() : nullptr;
  const int32_t own_slot = own ? own->slot : -1;

  enum { NAME, STATUS, PING, KILLS, DEATHS, COLUMNS };
  static const char* const headers[COLUMNS] = {"NAME", "STATUS", "PING", "KILLS", "DEATHS"};
  struct ROW {
    int32_t slot;
    char cell[COLUMNS][48];
  };
  ROW rows[MAX_PLAYERS];
  int32_t count = 0;
  int32_t width[COLUMNS];
  for (int32_t c = 0; c < COLUMNS; ++c)
    width[c] = font->get_length(headers[c]);
  // The status column fits every status whoever is listed, so the counts
  // stay put when a player's state changes.
  for (const char* word : {"CONNECTING", "SYNCING", "PLAYING", "OBSERVING"})
    width[STATUS] = std::max(width[STATUS], font->get_length(word));
  for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
    const PLAYER_INFO& p = table[i];
    if (p.state <= 0)
      continue;
    ROW& row = rows[count++];
    row.slot = i;
    const char* status = status_text(p.state);
    std::snprintf(row.cell[STATUS], sizeof row.cell[STATUS], "%s", status ? status : "");
    std::snprintf(row.cell[PING], sizeof row.cell[PING], "%u", unsigned(p.ping));
    std::snprintf(row.cell[KILLS], sizeof row.cell[KILLS], "%d", int(p.kills));
    std::snprintf(row.cell[DEATHS], sizeof row.cell[DEATHS], "%d", int(p.deaths));
    for (int32_t c = STATUS; c < COLUMNS; ++c)
      width[c] = std::max(width[c], font->get_length(row.cell[c]));
  }
  const int32_t gap = font->get_length("  ");
  constexpr int32_t NAME_X = 400;
  int32_t name_room = screen_width - NAME_X;
  for (int32_t c = STATUS; c < COLUMNS; ++c)
    name_room -= gap + width[c];
  name_room -= gap;
  for (int32_t r = 0; r < count; ++r) {
    ROW& row = rows[r];
    name_cell(font, table[row.slot].name, name_room, row.cell[NAME], sizeof row.cell[NAME]);
    width[NAME] = std::max(width[NAME], font->get_length(row.cell[NAME]));
  }
  int32_t column[COLUMNS];
  column[NAME] = NAME_X;
  for (int32_t c = 1; c < COLUMNS; ++c)
    column[c] = column[c - 1] + width[c - 1] + gap;
  int32_t top = 5;
  if (HUD_DATA::minimap && column[DEATHS] + width[DEATHS] + gap > screen_width - HUD_DATA::minimap->get_width())
    top = HUD_DATA::minimap->get_height() + 5;

  for (int32_t c = 0; c < COLUMNS; ++c)
    font->textout(headers[c], column[c], top);
  // The board was laid out for a smaller font: with a taller one the rows
  // are a font height apart.
  const int32_t step = std::max<int32_t>(10, font->get_height());
  int32_t y = top + 15;
  for (int32_t r = 0; r < count; ++r) {
    if (rows[r].slot == own_slot)
      gfx_control->set_color(1, 1, 0, 1);
    else
      gfx_control->set_color(0.6f, 0.6f, 0.6f, 1);
    for (int32_t c = 0; c < COLUMNS; ++c)
      if (rows[r].cell[c][0])
        font->textout(rows[r].cell[c], column[c], y);
    y += step;
  }
}

void debug_line(TFONT* font, const GAME_OBJECT* o, int32_t y)
{
  font->textprintf(50, y, "x: %2.2f y:%2.2f - vx: %2.2f vy: %2.2f - tvx: %2.2f tvy: %2.2f - ax: %2.2f ay: %2.2f",
                   double(o->get_fx()), double(o->get_fy()), double(o->get_vx()), double(o->get_vy()),
                   double(o->get_target_vx()), double(o->get_target_vy()), double(o->get_ax()),
                   double(o->get_ay()));
}

void draw_debug(const GAME& game, TFONT* font)
{
  const PLAYER_INFO* table = game.get_player_table();
  if (!table)
    return;
  SERVER* server = game.get_server();
  CLIENT* client = game.get_client();
  for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
    const PLAYER_INFO& p = table[i];
    if (p.state <= 0 || p.ship_id < 0)
      continue;
    // Looked up by ID: a pointer kept in a table may outlive its ship.
    if (const GAME_OBJECT* s = server ? server->get_obj_handler()->get_object_by_id(p.ship_id) : nullptr)
      debug_line(font, s, 400);
    if (const GAME_OBJECT* c = client ? client->get_obj_handler()->get_object_by_id(p.ship_id) : nullptr) {
      const VIEWPORT* view = game.get_viewport();
      font->textprintf_centre(view->world_to_screen_x(c->get_center_x()), view->world_to_screen_y(c->get_bottom()) + 2,
                              "<%s>", p.name);
      debug_line(font, c, 420);
    }
  }
}

}  // namespace

void GAME::draw()
{
  viewport->draw();
  if (!can_draw())
    return;
  draw_notices(*this, default_font);
  if (n_traffic)
    draw_traffic(*this, default_font);
  draw_scoreboard(*this, default_font);
  if (g_debug)
    draw_debug(*this, default_font);
  gfx_control->set_color(1, 1, 1, 1);
}

void GAME::draw_connection_wait(const char* target) const
{
  if (!can_draw())
    return;
  gfx_control->draw_drawers();
  const int32_t fh = default_font->get_height();
  char line[192];
  std::snprintf(line, sizeof line, "connecting to %s ...", target);
  gfx_control->set_color(1, 1, 1, 1);
  text_centred(default_font, line, screen_height * 3 / 4 - fh);
  text_centred(default_font, "hold ESCAPE to cancel", screen_height * 3 / 4 + fh);
  gfx_control->flip();
}
