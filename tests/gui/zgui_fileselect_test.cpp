#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/input_control.h"
#include "gui/zgui_control.h"
#include "gui/zgui_fileselect.h"
#include "gui/zgui_input.h"
#include "gui/zgui_listbox.h"
#include "gui_driver.h"
#include "support/temp_dir.h"

namespace {

using ROWS = std::vector<std::string>;

// A level folder as a user might have it: subfolders of either case, levels
// with the extension in either case, another kind of file and a hidden one.
class FileSelectTest : public GUI_DRIVER_TEST {
 protected:
  void SetUp() override
  {
    GUI_DRIVER_TEST::SetUp();
    tree = dir.file("tree");
    for (const char* d : {"", "/Sub", "/maps", "/.hidden"})
      mkdir((tree + d).c_str(), 0755);
    for (const char* f : {"/Level1.vrm", "/b.vrm", "/c.VRM", "/d.txt", "/.h.vrm", "/maps/inner.vrm"})
      write_file(tree + f, "");
  }

  // The file list and the root list of the dialog on the modal top.
  ZEPHGUI_LISTBOX* files(GUI_DRIVER& d) const { return d.lists().at(0); }
  ZEPHGUI_LISTBOX* roots(GUI_DRIVER& d) const { return d.lists().at(1); }
  std::string field(GUI_DRIVER& d) const { return d.inputs().at(0)->get_text(); }

  // Opens the selector on start and answers it with the action.
  int32_t run(const char* start, GUI_DRIVER::ACTION answer)
  {
    std::snprintf(path, sizeof path, "%s", start);
    driver.expect_dialog("Open map", std::move(answer));
    return ZEPHGUI_FILESELECT("Open map", path, "*.vrm");
  }

  std::string tree;
  char path[256] = "";
};

}  // namespace

// Folders first, then the levels, each without regard to case; ".." but not
// ".", nothing hidden, and the extension matched as spelled.
TEST_F(FileSelectTest, ListsFoldersThenMatchingFiles)
{
  std::snprintf(zgui_fs_path, sizeof zgui_fs_path, "%s/*.vrm", tree.c_str());
  zgui_fs_fill();
  ROWS listed;
  for (int32_t i = 0; i < zgui_fs_count; ++i)
    listed.push_back(std::string(zgui_fs_files[i].name) + (zgui_fs_files[i].directory ? "/" : ""));
  EXPECT_EQ(listed, ROWS({"../", "maps/", "Sub/", "b.vrm", "Level1.vrm"}));

  EXPECT_EQ(run((tree + "/").c_str(), [this](GUI_DRIVER& d) {
              EXPECT_EQ(field(d), tree + "/*.vrm");
              EXPECT_EQ(GUI_DRIVER::list_rows(files(d)), ROWS({"..", "maps", "Sub", "b.vrm", "Level1.vrm"}));
              EXPECT_EQ(GUI_DRIVER::list_rows(roots(d)), ROWS({"/"}));
              EXPECT_EQ(roots(d)->get_selected(), -1);
              EXPECT_EQ(zgui_control->get_focus(), d.inputs().at(0));
              d.key(KEY_ESC, 27);
            }),
            0);
  EXPECT_EQ(zgui_fs_count, 0) << "the table is emptied at the end";
}

// A folder holds no more names than the table.
TEST_F(FileSelectTest, TheTableHoldsAtMost2048Names)
{
  mkdir(dir.file("many").c_str(), 0755);
  for (int i = 0; i < ZGUI_FS_MAX_FILES + 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%04d.vrm", i);
    write_file(dir.file("many") + name, "");
  }
  std::snprintf(zgui_fs_path, sizeof zgui_fs_path, "%s/*.vrm", dir.file("many").c_str());
  zgui_fs_fill();
  EXPECT_EQ(zgui_fs_count, ZGUI_FS_MAX_FILES);
}

// Into a folder and back up by "..", then to the root.
TEST_F(FileSelectTest, DoubleClicksOnFoldersMoveAround)
{
  EXPECT_EQ(run((tree + "/").c_str(), [this](GUI_DRIVER& d) {
              d.click_list_row(files(d), 1);
              d.click_list_row(files(d), 1, true);
              EXPECT_EQ(field(d), tree + "/maps/*.vrm");
              EXPECT_EQ(GUI_DRIVER::list_rows(files(d)), ROWS({"..", "inner.vrm"}));

              d.click_list_row(files(d), 0);
              d.click_list_row(files(d), 0, true);
              EXPECT_EQ(field(d), tree + "/*.vrm");
              EXPECT_EQ(GUI_DRIVER::list_rows(files(d)).size(), 5u);

              d.click_list_row(roots(d), 0);
              d.click_list_row(roots(d), 0, true);
              EXPECT_EQ(field(d), "/*.vrm");
              const ROWS at_root = GUI_DRIVER::list_rows(files(d));
              EXPECT_NE(std::find(at_root.begin(), at_root.end(), "tmp"), at_root.end());
              d.click_button("Cancel");
            }),
            0);
  EXPECT_EQ(std::string(path), tree + "/");
}

// A click shows the file's full path; a double-click takes it, spelled as it
// is on disk.
TEST_F(FileSelectTest, AClickShowsAFileAndADoubleClickTakesIt)
{
  EXPECT_EQ(run((tree + "/").c_str(), [this](GUI_DRIVER& d) {
              // The field takes the new path at the start of the next pass.
              d.click_list_row(files(d), 4);
              d.tick();
              EXPECT_EQ(field(d), tree + "/Level1.vrm");
              d.click_list_row(files(d), 4, true);
            }),
            1);
  EXPECT_EQ(std::string(path), tree + "/Level1.vrm");
}

// The click and the double-click that takes the file can come in one tick:
// the field shows the file before the dialog reads it.
TEST_F(FileSelectTest, AClickAndDoubleClickInOneTick)
{
  EXPECT_EQ(run((tree + "/").c_str(), [this](GUI_DRIVER& d) {
              const ZEPHGUI_LISTBOX* list = files(d);
              const int32_t fh = ZEPHGUI_LISTBOX::row_height();
              d.move(list->get_x() + 5, list->get_y() + 3 + 3 * fh + fh / 2);
              d.tick(INPUT_CONTROL::DOUBLE_CLICK_TICKS);
              for (int flags : {MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP, MOUSE_FLAG_LEFT_DOWN, MOUSE_FLAG_LEFT_UP})
                mouse(flags);
              d.tick();
            }),
            1);
  EXPECT_EQ(std::string(path), tree + "/b.vrm");
}

// Giving up leaves the caller's path as it was; Ok and Enter take whatever
// the field holds, a folder too.
TEST_F(FileSelectTest, CancelEscapeOkAndEnter)
{
  const struct {
    const char* what;
    GUI_DRIVER::ACTION answer;
    int32_t result;
    // Null: left as it was.
    const char* path;
  } rows[] = {
      {"Cancel", [](GUI_DRIVER& d) { d.click_button("Cancel"); }, 0, nullptr},
      {"Escape",
       [](GUI_DRIVER& d) {
         d.inputs().at(0)->set_text("/elsewhere/x.vrm");
         d.key(KEY_ESC, 27);
       },
       0, nullptr},
      {"Ok",
       [](GUI_DRIVER& d) {
         d.inputs().at(0)->set_text("/elsewhere/x.vrm");
         d.click_button("Ok");
       },
       1, "/elsewhere/x.vrm"},
      {"Enter after typing",
       [](GUI_DRIVER& d) {
         d.key(KEY_PGDN);
         d.type("/tmp");
         d.key(KEY_ENTER, 13);
       },
       1, "/tmp"},
  };
  const std::string start = tree + "/maps/../b.vrm";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(run(start.c_str(), [&](GUI_DRIVER& d) {
                EXPECT_EQ(field(d), tree + "/b.vrm");
                row.answer(d);
              }),
              row.result);
    EXPECT_EQ(std::string(path), row.path ? row.path : start);
    EXPECT_EQ(zgui_control->get_modal_top(), nullptr);
    EXPECT_EQ(zgui_control->get_focus(), nullptr);
  }
}
