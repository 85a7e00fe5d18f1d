/*
 * Tests the add-map dialog and its text helpers. The helper test checks how IDs are packed, how
 * numbers are read and how the memory estimate is worded. The fixture tests queue scripted
 * handlers with driver.expect_dialog and then call run(). run() gives the dialog an in-use check
 * over a fixed ID list and collects each request it makes in requests. The handlers type, click
 * and tick inside the open dialog, and the test checks run()'s result and the recorded requests
 * afterwards.
 */
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <vector>

#include "base/system.h"
#include "editor/editor_add_map.h"
#include "gui/zgui_checkbox.h"
#include "gui/zgui_control.h"
#include "gui/zgui_input.h"
#include "gui_driver.h"

namespace {

using LINES = std::vector<std::string>;
// Indexes into d.inputs(), the dialog's input fields in order.
enum FIELD { ID_FIELD = 0, WIDTH_FIELD = 1, HEIGHT_FIELD = 2 };

// Clicks into the field, clears it with Page Down and types the text.
void fill(GUI_DRIVER& d, FIELD field, const std::string& text)
{
  // at() throws if the dialog has fewer inputs, which fails the test instead of reading past the
  // list.
  ZEPHGUI_INPUT* in = d.inputs().at(field);
  // The small offset puts the click inside the field, near its top-left corner.
  d.click(in->get_x() + 5, in->get_y() + 3);
  d.key(KEY_PGDN);
  d.type(text);
}

// Finds the estimate label wherever it sits among the shown lines, and returns an empty string if
// there is none.
std::string memory_label(GUI_DRIVER& d)
{
  for (const std::string& line : d.lines())
    if (line.rfind("MEMORY:", 0) == 0 || line.rfind("SIZE:", 0) == 0)
      return line;
  return "";
}

class AddMapDialogTest : public GUI_DRIVER_TEST {
 protected:
  // The dialog over a level whose maps have these IDs; what it asked to
  // create.
  bool run(const std::vector<uint32_t>& ids = {})
  {
    // The first callback copies ids and searches them linearly, answering whether an ID is taken.
    // The second records each request. The result is true when Ok led to a request and false after
    // Escape or the quit flag.
    return run_add_map_dialog(
        [ids](uint32_t id) {
          for (uint32_t used : ids)
            if (used == id)
              return true;
          return false;
        },
        [this](const ADD_MAP_REQUEST& r) { requests.push_back(r); });
  }

  std::vector<ADD_MAP_REQUEST> requests;
};

}  // namespace

TEST(AddMapText, IdsNumbersAndTheMemoryEstimate)
{
  // Characters are packed high byte first, up to four, and missing ones are zero: 'A' 0x41 and 'B'
  // 0x42 give 0x41420000.
  EXPECT_EQ(add_map_id("AB"), 0x41420000u);
  EXPECT_EQ(add_map_id("MAP1"), 0x4D415031u);
  EXPECT_EQ(add_map_id(""), 0u);
  EXPECT_EQ(add_map_id("ABCDE"), 0x41424344u) << "four characters at most";

  struct ROW {
    const char* text;
    int32_t number;
  };
  // Parsing works like atoi: leading spaces and a sign are taken, reading stops at the first
  // non-digit, and text without digits gives 0.
  for (const ROW& row : {ROW{"100", 100}, ROW{"12ab", 12}, ROW{"ab", 0}, ROW{"", 0}, ROW{"-5", -5},
                         ROW{" 7", 7}, ROW{"+9", 9}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(add_map_number(row.text), row.number);
  }

  char text[64];
  // The estimate is 44 bytes per field over 1000. For example, 100 by 100 is 440000, shown as
  // 440.0k, and 250 by 15 is 165000, shown as 165.0k. A 1 by 1 map is 44 bytes, printed
  // right-aligned as 0.0k.
  add_map_memory_text("100", "100", text, sizeof text);
  EXPECT_STREQ(text, "MEMORY: 440.0k");
  add_map_memory_text("250", "100", text, sizeof text);
  EXPECT_STREQ(text, "MEMORY: 1100.0k");
  add_map_memory_text("1", "1", text, sizeof text);
  EXPECT_STREQ(text, "MEMORY:   0.0k");
}

// The defaults with an ID typed: the title, the estimate from the first
// frame, the focus on the ID field, and a request of the typed ID.
TEST_F(AddMapDialogTest, OkWithTheDefaultsAsksForA100By100Map)
{
  driver.expect_dialog("ADD MAP", [](GUI_DRIVER& d) {
    d.tick();
    EXPECT_EQ(d.lines(), LINES({"ADD MAP", "Map ID", "Width", "Height", "MEMORY: 440.0k"}));
    EXPECT_EQ(zgui_control->get_focus(), d.inputs().at(ID_FIELD));
    EXPECT_EQ(d.root()->get_x(), 300);
    EXPECT_EQ(d.root()->get_y(), 190);
    d.type("AB");
    d.key(KEY_ENTER, 13);
  });
  EXPECT_TRUE(run());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 0x41420000u);
  EXPECT_EQ(requests[0].width, 100);
  EXPECT_EQ(requests[0].height, 100);
  EXPECT_FALSE(requests[0].endless);
  EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
}

TEST_F(AddMapDialogTest, TypedSizesTheEndlessBoxAndTheEstimate)
{
  driver.expect_dialog("ADD MAP", [](GUI_DRIVER& d) {
    fill(d, WIDTH_FIELD, "250");
    EXPECT_EQ(memory_label(d), "MEMORY: 1100.0k");
    fill(d, HEIGHT_FIELD, "15");
    EXPECT_EQ(memory_label(d), "MEMORY: 165.0k");
    fill(d, ID_FIELD, "MAP1");
    // The ID field takes four characters at most, so the ID stays MAP1.
    d.type("X");  // a fifth character is not taken
    ZEPHGUI* box = nullptr;
    for (LIST_NODE<ZEPHGUI>* n = d.root()->get_children()->first(); n; n = n->next)
      if (n->get_data()->get_type() == ZEPHGUI_TYPE_CHECKBOX)
        box = n->get_data();
    ASSERT_NE(box, nullptr);
    // The click lands inside the checkbox, which turns endless on.
    d.click(box->get_x() + 8, box->get_y() + 8);
    d.click_button("Ok");
  });
  EXPECT_TRUE(run());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, add_map_id("MAP1"));
  EXPECT_EQ(requests[0].width, 250);
  EXPECT_EQ(requests[0].height, 15);
  EXPECT_TRUE(requests[0].endless);
}

// Each wrong input gives its alert, puts the focus on its field and keeps
// the dialog open; Escape then leaves without a request.
TEST_F(AddMapDialogTest, WrongInputKeepsTheDialogOpen)
{
  struct ROW {
    const char* what;
    FIELD field;
    const char* text;
    LINES alert;
    FIELD focus;
  };
  // Every size error puts the focus on the width field, even when the height was wrong. The in-use
  // row fails because run() is given MAP1 as a used ID.
  const ROW rows[] = {
      {"a width of 0", WIDTH_FIELD, "0", {"ERROR", "", "Invalid Mapsize!"}, WIDTH_FIELD},
      {"letters", HEIGHT_FIELD, "ab", {"ERROR", "", "Invalid Mapsize!"}, WIDTH_FIELD},
      {"a negative height", HEIGHT_FIELD, "-3", {"ERROR", "", "Invalid Mapsize!"}, WIDTH_FIELD},
      {"2041", WIDTH_FIELD, "2041", {"ERROR", "Maps are at most 2040 by 2040 fields!", "Invalid Mapsize!"},
       WIDTH_FIELD},
      {"an empty ID", ID_FIELD, "", {"ERROR", "", "You must enter a map ID!"}, ID_FIELD},
      {"an ID in use", ID_FIELD, "MAP1", {"ERROR", "", "This ID is in use by another map!"}, ID_FIELD},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    bool answered = false;
    driver.expect_dialog("ADD MAP", [&row, &answered](GUI_DRIVER& d) {
      if (row.field != ID_FIELD)
        fill(d, ID_FIELD, "NEW");
      fill(d, row.field, row.text);
      d.key(KEY_ENTER, 13);
      // The dialog gets up to 50 frames for the ERROR alert to open and for its handler to set
      // answered.
      for (int i = 0; i < 50 && !answered; ++i)
        d.tick();
      EXPECT_TRUE(answered);
      // The dialog still has its own 11 children, so no control was removed and the dialog was not
      // closed.
      EXPECT_EQ(d.root()->get_children()->get_count(), 11u) << "the dialog is still open";
      EXPECT_EQ(zgui_control->get_focus(), d.inputs().at(row.focus));
      d.key(KEY_ESC, 27);
    });
    driver.expect_dialog("ERROR", [&row, &answered](GUI_DRIVER& d) {
      EXPECT_EQ(d.lines(), row.alert);
      d.key(KEY_ENTER, 13);
      answered = true;
    });
    EXPECT_FALSE(run({add_map_id("MAP1")}));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
  }
}

// A 2040 by 2040 map is still asked for, and the quit flag ends the dialog
// as Cancel does.
TEST_F(AddMapDialogTest, TheLargestSizeAndTheQuitFlag)
{
  driver.expect_dialog("ADD MAP", [](GUI_DRIVER& d) {
    fill(d, WIDTH_FIELD, "2040");
    fill(d, HEIGHT_FIELD, "2040");
    fill(d, ID_FIELD, "BIG");
    d.key(KEY_ENTER, 13);
  });
  EXPECT_TRUE(run());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].width, 2040);
  EXPECT_EQ(requests[0].height, 2040);

  driver.expect_dialog("ADD MAP", [](GUI_DRIVER& d) {
    d.type("Q");
    // Setting quit_flag from inside the open dialog ends it with false, as Cancel does. The flag
    // is reset right after run() so later tests start clear.
    quit_flag = 1;
  });
  EXPECT_FALSE(run());
  quit_flag = 0;
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
}
