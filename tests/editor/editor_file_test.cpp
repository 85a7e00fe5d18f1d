#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <functional>
#include <string>
#include <vector>

#include "base/system.h"
#include "dfedit/dfedit.h"
#include "editor/bitmap_listbox.h"
#include "editor/editor_commands.h"
#include "editor/editor_palette.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor_harness.h"
#include "game/level.h"
#include "object/obj_handler.h"
#include "gui/zgui_input.h"
#include "support/temp_dir.h"
#include "tiles/briskel.h"
#include "tiles/brs_field.h"
#include "tiles/brs_map.h"

namespace {

using LINES = std::vector<std::string>;

class EditorFileTest : public EDITOR_TEST {
 protected:
  std::string maps() const { return dir.file("maps"); }

  // A created level with a 40 by 30 map, larger than the view, and one
  // painted field: unsaved work.
  void make_work()
  {
    new_level(EDIT_TILELAYER1);
    add_tiles();
    add_map(40, 30);
    click(at_field(2, 2));
    ASSERT_TRUE(editor.dirty);
  }

  // The next dialog is the file selector with this title; it takes the path
  // (nothing typed: as it starts) with Ok.
  void expect_selector(const std::string& title, const std::string& path = "")
  {
    driver.expect_dialog(title, [path](GUI_DRIVER& d) {
      if (!path.empty())
        d.inputs().at(0)->set_text(path.c_str());
      d.click_button("Ok");
    });
  }

  // Whether field (x, y) of layer 0 of the current map shows a tile.
  static bool painted_at(int x, int y)
  {
    BRS_MAP* layer = editor_layer(0);
    BRS_FIELD* f = layer ? layer->get_fieldm(x, y, false) : nullptr;
    return f && f->get_index() >= 0;
  }
  static bool painted() { return painted_at(2, 2); }

  // What the user sees of the level besides its fields, as one line.
  static std::string view_state()
  {
    int32_t tiles = 0;
    BITMAP_LISTBOX_ITEM item{};
    editor_palette_item(0, &tiles, &item);
    const int maps = editor_tiles() ? editor_tiles()->get_map_count() : -1;
    return "map " + std::to_string(editor.current_map) + " of " + std::to_string(maps) + ", scroll " +
           std::to_string(editor.view->get_scroll_x()) + "," + std::to_string(editor.view->get_scroll_y()) +
           ", palette row " + std::to_string(editor_palette_selected()) + " of " + std::to_string(tiles) +
           ", file '" + editor.file_name + "'";
  }
};

const LINES SAVE_NOW = {"Your work has not been saved", "Save now?"};
const LINES SAVED = {"", "Your level has been saved!", ""};

}  // namespace

// Each command that would drop the level asks while there is work to lose;
// "Save now?" that doesn't end in a save stops the command there.
TEST_F(EditorFileTest, CommandsThatDropTheLevelAskFirst)
{
  enum OUTCOME { KEPT, NEW, CLOSED, STAYED, EXITED };
  // An alert and its answer; with a path, the file selector taking it.
  struct STEP {
    LINES lines;
    std::string button;
    std::string path = "";
  };
  struct ROW {
    const char* what;
    const char* command;
    bool dirty;
    std::vector<STEP> steps;
    OUTCOME outcome;
  };
  const STEP save_now_yes{SAVE_NOW, "Yes"};
  const STEP save_now_no{SAVE_NOW, "No"};
  const STEP cancel_save_as{{"Save map as..."}, "Cancel"};
  const STEP cancel_load{{"Load map"}, "Cancel"};
  const STEP load_text{{"Load map"}, "Ok", maps() + "/junk.vrm"};
  const STEP load_damaged{{"Load map"}, "Ok", maps() + "/damaged.vrm"};
  const STEP load_no_objects{{"Load map"}, "Ok", maps() + "/no_objects.vrm"};
  auto load_failed = [](const std::string& name) {
    return STEP{{name, "", "An error occured while loading the level!"}, "Ok"};
  };
  write_file(maps() + "/junk.vrm", "no level");
  const std::string level = read_file(maps() + "/duel.vrm");
  ASSERT_GT(level.size(), 100u);
  write_file(maps() + "/damaged.vrm", level.substr(0, level.size() / 2));
  // Its maps load; the objects, under another name, are missing.
  DATAFILE* dat = dfedit_load_datafile((maps() + "/duel.vrm").c_str(), 0, nullptr);
  ASSERT_NE(dat, nullptr);
  for (DATAFILE* d = dat; d->type != DAT_END; ++d)
    if (std::string(get_datafile_property(d, DAT_NAME)) == LEVEL_OBJECT_OBJECTS)
      dfedit_set_property(d, DAT_NAME, "NO_OBJECTS");
  const int written = dfedit_save_datafile(dat, (maps() + "/no_objects.vrm").c_str(), -1, 2, 0, 0, 0, nullptr);
  unload_datafile(dat);
  ASSERT_EQ(written, -1);
  {
    LEVEL probe;
    ASSERT_FALSE(probe.load_level((maps() + "/no_objects.vrm").c_str()));
    ASSERT_EQ(probe.get_tileengine()->get_map_count(), 2) << "the maps load before the objects are missed";
  }
  const LINES new_question = {"", "Do you really want to create a new map?", ""};
  const LINES discard_question = {"", "Do you really want to discard this map?", ""};
  const LINES exit_question = {"Exit Editor", "Are you sure?"};
  const ROW rows[] = {
      {"clean new", "New", false, {}, NEW},
      {"clean close", "Close", false, {}, CLOSED},
      {"clean open", "Open", false, {cancel_load}, KEPT},
      {"clean quit", "Quit", false, {{exit_question, "Yes"}}, EXITED},
      {"new, no save, no", "New", true, {save_now_no, {new_question, "No"}}, KEPT},
      {"new, no save, yes", "New", true, {save_now_no, {new_question, "Yes"}}, NEW},
      {"new, save cancelled", "New", true, {save_now_yes, cancel_save_as}, KEPT},
      {"close, no save, no", "Close", true, {save_now_no, {discard_question, "No"}}, KEPT},
      {"close, no save, yes", "Close", true, {save_now_no, {discard_question, "Yes"}}, CLOSED},
      {"close, save cancelled", "Close", true, {save_now_yes, cancel_save_as}, KEPT},
      {"open, no save, yes, cancelled", "Open", true, {save_now_no, {discard_question, "Yes"}, cancel_load}, KEPT},
      {"open, no save, no", "Open", true, {save_now_no, {discard_question, "No"}}, KEPT},
      {"open, save cancelled", "Open", true, {save_now_yes, cancel_save_as}, KEPT},
      // A file that can't be read costs nothing of the level that was open.
      {"clean open of a text file", "Open", false, {load_text, load_failed("junk.vrm")}, KEPT},
      {"clean open of a level without its objects", "Open", false, {load_no_objects, load_failed("no_objects.vrm")},
       KEPT},
      {"open of a damaged level, no save, yes", "Open", true,
       {save_now_no, {discard_question, "Yes"}, load_damaged, load_failed("damaged.vrm")}, KEPT},
      {"quit, save cancelled", "Quit", true, {save_now_yes, cancel_save_as}, STAYED},
      {"quit, no save, no", "Quit", true, {save_now_no, {exit_question, "No"}}, STAYED},
      {"quit, no save, yes", "Quit", true, {save_now_no, {exit_question, "Yes"}}, EXITED},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    run([&] {
      make_work();
      if (!row.dirty)
        editor.dirty = 0;
      editor.view->set_scroll(64, 96);
      editor.palette_list->set_selected(3);
      driver.tick();
      const std::string before = view_state();
      for (const STEP& step : row.steps) {
        if (step.path.empty())
          expect_alert(step.lines, step.button);
        else
          expect_selector(step.lines.front(), step.path);
      }
      menu("File", {row.command});
      driver.tick(2);
      switch (row.outcome) {
        case KEPT:
        case STAYED:
          EXPECT_TRUE(editor.level->is_created());
          EXPECT_TRUE(painted());
          EXPECT_EQ(editor.dirty, row.dirty);
          EXPECT_EQ(view_state(), before);
          EXPECT_FALSE(editor.exit);
          break;
        case NEW:
          EXPECT_TRUE(editor.level->is_created());
          EXPECT_EQ(editor_tiles()->get_map_count(), 0);
          EXPECT_EQ(editor.current_map, -1);
          EXPECT_FALSE(editor.dirty);
          break;
        case CLOSED:
          EXPECT_FALSE(editor.level->is_created());
          EXPECT_EQ(editor.current_map, -1);
          EXPECT_FALSE(editor.dirty);
          break;
        case EXITED:
          EXPECT_EQ(editor.level, nullptr) << "the editor has ended";
          break;
      }
    });
  }
}

// What Save as makes of the selector's answer: a level file of the name
// with ".vrm", or an alert and nothing written.
TEST_F(EditorFileTest, SaveAsNames)
{
  ASSERT_EQ(mkdir((maps() + "/sub").c_str(), 0755), 0);
  const std::string long_name = std::string(250 - maps().size() - 1, 'n');
  const LINES exists = {"old.vrm", "File already exists! Continue?"};
  auto invalid = [](const std::string& name) { return LINES{name, "", "Invalid file name!"}; };
  struct ROW {
    const char* what;
    std::string chosen;  // empty: as the selector starts
    std::vector<std::pair<LINES, std::string>> alerts;
    std::string saved;  // the file written; empty for none
  };
  const ROW rows[] = {
      {"no extension", maps() + "/x", {{SAVED, "Ok"}}, "x.vrm"},
      {"another extension", maps() + "/y.txt", {{SAVED, "Ok"}}, "y.vrm"},
      {"the selector's start", "", {{invalid("*.vrm"), "Ok"}}, ""},
      {"a folder", maps() + "/sub", {{invalid("sub"), "Ok"}}, ""},
      {"a folder with its slash", maps() + "/sub/", {{invalid(""), "Ok"}}, ""},
      {"too long with the extension", maps() + "/" + long_name, {{invalid(long_name), "Ok"}}, ""},
      {"an existing file, cancelled", maps() + "/old.vrm", {{exists, "Cancel"}}, ""},
      {"an existing file, overwritten", maps() + "/old.vrm", {{exists, "Overwrite"}, {SAVED, "Ok"}}, "old.vrm"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    write_file(maps() + "/old.vrm", "old");
    run([&] {
      make_work();
      expect_selector("Save map as...", row.chosen);
      for (const auto& alert : row.alerts)
        expect_alert(alert.first, alert.second);
      menu("File", {"Save as..."});
      driver.tick(2);
      if (row.saved.empty()) {
        EXPECT_STREQ(editor.file_name, "");
        EXPECT_TRUE(editor.dirty);
      } else {
        EXPECT_EQ(std::string(editor.file_name), maps() + "/" + row.saved);
        EXPECT_FALSE(editor.dirty);
      }
    });
    if (!row.saved.empty()) {
      LEVEL reopened;
      EXPECT_TRUE(reopened.load_level((maps() + "/" + row.saved).c_str()));
      std::remove((maps() + "/" + row.saved).c_str());
    } else {
      EXPECT_EQ(read_file(maps() + "/old.vrm"), "old");
    }
    for (const char* left : {"x.vrm", "y.vrm", "sub.vrm", "sub/.vrm", "*.vrm", "old.vrm.tmp", "old.vrm.bak"})
      EXPECT_FALSE(file_exists(maps() + "/" + left)) << left;
  }
}

// After a file that is no level, which leaves the work as it was, a level
// opens on its first map, and the mode's tile layer takes clicks at once.
TEST_F(EditorFileTest, OpeningALevelAfterAFileThatIsNone)
{
  write_file(maps() + "/junk.vrm", "no level");
  run([&] {
    make_work();
    editor.dirty = 0;
    expect_selector("Load map", maps() + "/junk.vrm");
    expect_alert({"junk.vrm", "", "An error occured while loading the level!"}, "Ok");
    menu("File", {"Open"});
    driver.tick(2);
    EXPECT_TRUE(painted());

    expect_selector("Load map", maps() + "/duel.vrm");
    key(KEY_O, KB_CTRL_FLAG);
    driver.tick(2);
    ASSERT_TRUE(editor.level->is_created());
    EXPECT_EQ(std::string(editor.file_name), maps() + "/duel.vrm");
    EXPECT_EQ(editor_tiles()->get_map_count(), 2);
    EXPECT_EQ(editor.current_map, 0);
    EXPECT_EQ(editor.active_layer, 0);
    EXPECT_TRUE(editor.level->get_obj_handler()->is_paused());
    EXPECT_FALSE(editor.dirty);
    BRS_FIELD* before = editor_layer(0)->get_fieldm(5, 5, false);
    ASSERT_TRUE(before == nullptr || before->get_index() < 0);
    click(at_field(5, 5));
    EXPECT_TRUE(painted_at(5, 5));
  });
}

namespace {

// Files the process writes stop at half the given size while it lives; a
// write past it fails (the signal that would end the process is ignored).
class FILE_SIZE_LIMIT {
 public:
  explicit FILE_SIZE_LIMIT(size_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    saved_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FILE_SIZE_LIMIT()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
  }
  FILE_SIZE_LIMIT(const FILE_SIZE_LIMIT&) = delete;
  FILE_SIZE_LIMIT& operator=(const FILE_SIZE_LIMIT&) = delete;

 private:
  rlimit saved;
  void (*saved_handler)(int);
};

}  // namespace

// A save that fails keeps the file on disk as it was and the work unsaved;
// the prompts then protect the work, and a later save writes it.
TEST_F(EditorFileTest, AFailedSaveCostsNothing)
{
  const std::string rt = maps() + "/rt.vrm";
  const LINES failed = {"rt.vrm", "", "An error occured while saving the level!"};
  std::string good;
  run([&] {
    make_work();
    expect_selector("Save map as...", maps() + "/rt");
    expect_alert(SAVED, "Ok");
    key(KEY_S, KB_CTRL_FLAG);
    good = read_file(rt);
    ASSERT_FALSE(good.empty());
    click(at_field(4, 4));
    ASSERT_TRUE(editor.dirty);
    {
      FILE_SIZE_LIMIT limit(good.size() / 2);
      expect_alert(failed, "Ok");
      key(KEY_S, KB_CTRL_FLAG);
      EXPECT_EQ(read_file(rt), good);
      EXPECT_FALSE(file_exists(rt + ".tmp"));
      EXPECT_FALSE(file_exists(rt + ".bak"));
      EXPECT_TRUE(editor.dirty);

      expect_alert(SAVE_NOW, "Yes");
      expect_alert(failed, "Ok");
      menu("File", {"Quit"});
      driver.tick(2);
      EXPECT_FALSE(editor.exit);
      EXPECT_TRUE(editor.dirty);
      EXPECT_EQ(read_file(rt), good);
    }
    expect_alert(SAVED, "Ok");
    key(KEY_S, KB_CTRL_FLAG);
    EXPECT_FALSE(editor.dirty);

    // Into a folder that isn't there: the same alert, nothing written, and
    // the level stays with the file it was saved to.
    click(at_field(6, 6));
    expect_selector("Save map as...", maps() + "/missing/rt2");
    expect_alert({"rt2.vrm", "", "An error occured while saving the level!"}, "Ok");
    menu("File", {"Save as..."});
    driver.tick(2);
    EXPECT_TRUE(editor.dirty);
    EXPECT_FALSE(file_exists(maps() + "/missing"));
    EXPECT_EQ(std::string(editor.file_name), rt);
  });
  EXPECT_NE(read_file(rt), good);
  LEVEL reopened;
  ASSERT_TRUE(reopened.load_level(rt.c_str()));
  BRS_FIELD* f = reopened.get_tileengine()->get_map(0, 0)->get_fieldm(4, 4, false);
  ASSERT_NE(f, nullptr);
  EXPECT_GE(f->get_index(), 0);
}
