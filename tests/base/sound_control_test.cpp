/*
 * Tests SOUND_CONTROL against FAKE_SOUND_LAYER, which records each layer call as a line of text in
 * calls so a test can compare what the control asked of the device. The fixture turns logging on,
 * creates a SYSTEM_CONTROL that is never started so log lines reach system.log, starts a CONSOLE
 * so commands can be executed, and builds a data folder with sfx and music subfolders whose files
 * the control loads by name. start() initialises the control and loads the fixed samples, then
 * clears the recorded calls and marks the log, so each test sees only its own effects.
 * Table-driven tests cover merged plays, volume commands and start-up fallbacks; the rest cover
 * dynamic samples, error paths, shutdown order and the music commands.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/sound_control.h"
#include "base/system.h"
#include "base/system_control.h"
#include "sound_fake_layer.h"
#include "support/temp_dir.h"

namespace {

using LINES = std::vector<std::string>;

class SoundControlTest : public testing::Test {
 protected:
  void SetUp() override
  {
    logging_enabled = 1;
    // quick_start is a global that TearDown resets; the init table sets it to act as a dedicated
    // server.
    quick_start = 0;
    system_control = new SYSTEM_CONTROL;  // not started: logs to "system.log"
    console = new CONSOLE;
    ASSERT_TRUE(console->init(800, 200));
    data = dir.file("data");
    // data_dir is a fixed-size global array; snprintf cuts a longer path to fit and always ends
    // it.
    std::snprintf(data_dir, sizeof data_dir, "%s", data.c_str());
    mkdir(data.c_str(), 0755);
    mkdir((data + "/sfx").c_str(), 0755);
    mkdir((data + "/music").c_str(), 0755);
    // Four of these are the fixed samples that load_samples loads, in the order the shutdown log
    // lists them; laser.wav and tick.wav are loaded only on request.
    for (const char* name : {"disk_out.wav", "button12.wav", "blobch.wav", "console.wav", "laser.wav", "tick.wav"})
      write_file(data + "/sfx/" + name, "RIFF");
    write_file(data + "/music/menu.xm", "MODULE menu");
    write_file(data + "/music/track.xm", "MODULE track");
    // junk.xm exists but holds no module, so the control reports that it cannot open it.
    write_file(data + "/music/junk.xm", "not a module at all");
    control = std::make_unique<SOUND_CONTROL>(layer);
  }
  void TearDown() override
  {
    control.reset();
    delete console;
    console = nullptr;
    delete system_control;
    system_control = nullptr;
    logging_enabled = 0;
    quick_start = 0;
    data_dir[0] = 0;
  }

  void start()
  {
    control->init(false);
    control->load_samples();
    layer.calls.clear();
    mark_log();
  }

  // Records how many lines system.log holds now; new_log then returns only later lines that
  // contain SOUND_CONTROL.
  void mark_log() { log_mark = read_lines("system.log").size(); }
  // The control's log lines since the last mark.
  LINES new_log() const
  {
    LINES all = read_lines("system.log"), out;
    for (size_t i = log_mark; i < all.size(); ++i)
      if (all[i].find("SOUND_CONTROL") != std::string::npos)
        out.push_back(all[i]);
    return out;
  }
  // The console lines that running line adds.
  LINES run(const char* line)
  {
    // Counts lines before executing, so the returned list holds only the command's own output.
    int before = console->get_line_count();
    console->execute(line);
    LINES out;
    for (int i = before; i < console->get_line_count(); ++i)
      out.push_back(console->get_line(i));
    return out;
  }

  TEMP_DIR dir;
  std::string data;
  FAKE_SOUND_LAYER layer;
  std::unique_ptr<SOUND_CONTROL> control;
  size_t log_mark = 0;
};

// --- merging -------------------------------------------------------------

struct REQUEST {
  int fixed;  // -1: the dynamic sample laser.wav, -2: tick.wav
  int volume;
  bool merged;
};

struct MERGE_CASE {
  const char* what;
  std::vector<REQUEST> requests;
  LINES plays_now;
  LINES plays_at_update;
};

// Merged requests play nothing at once and sound a single time at the next update. For instance,
// three merged requests for laser at 100, 200 and 150 give one play at 200. Fixed samples play at
// 255 whatever volume was asked for.
const MERGE_CASE merge_cases[] = {
    {"dynamic merged three times sounds once at the loudest",
     {{-1, 100, true}, {-1, 200, true}, {-1, 150, true}},
     {},
     {"play laser.wav 200 sfx 255"}},
    {"fixed merged twice sounds once at its own volume",
     {{2, 127, true}, {2, 127, true}},
     {},
     {"play blobch.wav 255 sfx 255"}},
    {"fixed before dynamic, fixed by number, dynamic in the order first requested",
     {{-1, 90, true}, {-2, 80, true}, {3, 10, true}, {0, 10, true}},
     {},
     {"play disk_out.wav 255 sfx 255", "play console.wav 255 sfx 255", "play tick.wav 80 sfx 255",
      "play laser.wav 90 sfx 255"}},
    {"unmerged plays go out at once and leave nothing pending",
     {{-1, 60, false}, {1, 5, false}},
     {"play laser.wav 60 sfx 255", "play button12.wav 255 sfx 255"},
     {}},
    {"a negative merged volume asks for nothing",
     {{-1, -5, true}},
     {},
     {}},
};

TEST_F(SoundControlTest, MergedPlaysSoundOncePerTick)
{
  for (const MERGE_CASE& c : merge_cases) {
    SCOPED_TRACE(c.what);
    // A fresh control per case, so no pending plays or samples carry over. tick is requested
    // before laser, and that order decides how dynamic samples are sent at update.
    control = std::make_unique<SOUND_CONTROL>(layer);
    start();
    DYN_SAMPLE* tick = control->request_dynamic_sample("tick.wav");
    DYN_SAMPLE* laser = control->request_dynamic_sample("laser.wav");
    ASSERT_TRUE(tick && laser);
    layer.calls.clear();
    for (const REQUEST& r : c.requests) {
      if (r.fixed >= 0)
        control->play_sample(r.fixed, r.volume, r.merged);
      else
        control->play_dynamic(r.fixed == -1 ? laser : tick, r.volume, r.merged);
    }
    EXPECT_EQ(layer.calls_of("play "), c.plays_now);
    layer.calls.clear();
    // update sends the merged plays; the second update checks that the pending set was emptied.
    control->update();
    EXPECT_EQ(layer.calls_of("play "), c.plays_at_update);
    layer.calls.clear();
    control->update();
    EXPECT_TRUE(layer.calls_of("play ").empty());
  }
}

// --- volumes -------------------------------------------------------------

struct VOLUME_CASE {
  const char* line;
  int sfx;
  int music;
  const char* applied;
};

// Values are clamped to 0..255; with no module loaded, the music volume is applied to none.
const VOLUME_CASE volume_cases[] = {
    {"s_sfxvol 300", 255, 255, "sfx_volume 255"},
    {"s_sfxvol -5", 0, 255, "sfx_volume 0"},
    {"s_sfxvol 17", 17, 255, "sfx_volume 17"},
    {"s_musicvol 300", 255, 255, "music_volume none 255"},
    {"s_musicvol -5", 255, 0, "music_volume none 0"},
    {"s_musicvol 10", 255, 10, "music_volume none 10"},
};

TEST_F(SoundControlTest, ConsoleVolumesAreClampedStoredAndApplied)
{
  start();
  for (const VOLUME_CASE& c : volume_cases) {
    SCOPED_TRACE(c.line);
    // Both volumes are reset to 255 first, so every case starts from the same state.
    control->set_sfx_volume(255);
    control->set_music_volume(255);
    layer.calls.clear();
    console->execute(c.line);
    EXPECT_EQ(control->get_sfx_volume(), c.sfx);
    EXPECT_EQ(control->get_music_volume(), c.music);
    EXPECT_EQ(layer.calls, LINES{c.applied});
  }
}

TEST_F(SoundControlTest, MusicVolumeSetWithoutModuleReachesTheNextModule)
{
  start();
  console->execute("s_musicvol 10");
  layer.calls.clear();
  ASSERT_TRUE(control->play_music("track.xm"));
  // The stored volume is applied right after music_play.
  EXPECT_EQ(layer.calls_of("music_"), (LINES{"music_load track.xm", "music_play track.xm", "music_volume track.xm 10"}));
}

TEST_F(SoundControlTest, SfxVolumeReachesEveryPlay)
{
  start();
  console->execute("s_sfxvol 40");
  DYN_SAMPLE* laser = control->request_dynamic_sample("laser.wav");
  control->play_dynamic(laser, 200, false);
  control->play(3);
  // The last number is the sfx volume, applied to dynamic and fixed plays alike, while the fixed
  // sample still plays at 255.
  EXPECT_EQ(layer.calls_of("play "), (LINES{"play laser.wav 200 sfx 40", "play console.wav 255 sfx 40"}));
}

// --- requests and plays --------------------------------------------------

TEST_F(SoundControlTest, DynamicSamplesAreKeptByBaseName)
{
  start();
  // The folder part of the name is dropped: the sample loads from the sfx folder under its base
  // name, and the second request returns the same object without loading again.
  DYN_SAMPLE* first = control->request_dynamic_sample("sfx/other/laser.wav");
  DYN_SAMPLE* second = control->request_dynamic_sample("laser.wav");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first->name, "laser.wav");
  EXPECT_EQ(layer.calls_of("sample_load"), LINES{"sample_load " + data + "/sfx/laser.wav"});
  // Base names are compared as they are spelt.
  EXPECT_EQ(control->request_dynamic_sample("Laser.wav"), nullptr);
}

TEST_F(SoundControlTest, NameTooLongToKeepIsNeverLoaded)
{
  // An 80-character name gets no DYN_SAMPLE and is never loaded, even when asked for again; a
  // 79-character one is kept and found again.
  const std::string name = std::string(76, 'n') + ".wav";  // 80 characters: no room for the end
  // The long name gets real sample contents copied from laser.wav, so only its length keeps it
  // from loading.
  write_file(data + "/sfx/" + name, read_file(data + "/sfx/laser.wav"));
  start();
  EXPECT_EQ(control->request_dynamic_sample(name.c_str()), nullptr);
  EXPECT_EQ(control->request_dynamic_sample(name.c_str()), nullptr);
  EXPECT_TRUE(layer.calls_of("sample_load " + data + "/sfx/n").empty());
  const std::string kept = std::string(75, 'k') + ".wav";  // 79 characters fit
  write_file(data + "/sfx/" + kept, read_file(data + "/sfx/laser.wav"));
  DYN_SAMPLE* first = control->request_dynamic_sample(kept.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(control->request_dynamic_sample(kept.c_str()), first);
}

TEST_F(SoundControlTest, UnplayableRequestsLogAndPlayNothing)
{
  write_file(data + "/sfx/blobch.wav", "");
  // blobch.wav is removed before start, so fixed sample 2 fails to load.
  std::remove((data + "/sfx/blobch.wav").c_str());
  start();
  const std::string long_name(300, 'a');
  EXPECT_EQ(control->request_dynamic_sample("missing.wav"), nullptr);
  EXPECT_EQ(control->request_dynamic_sample(long_name.c_str()), nullptr);
  // Indexes 4 and -1 lie outside the four fixed samples and are rejected with a log line, merged
  // or not.
  control->play_sample(4, 255, false);
  control->play_sample(-1, 255, true);
  control->play_sample(2, 255, false);
  // A null dynamic sample plays nothing and adds no log line.
  control->play_dynamic(nullptr, 255, false);
  control->update();
  // The fake layer now reports failure. The play is still sent, which is why console.wav appears
  // in the calls, and the control logs the failure.
  layer.play_result = -1;
  control->play(3);
  EXPECT_EQ(layer.calls_of("play "), LINES{"play console.wav 255 sfx 255"});
  EXPECT_EQ(new_log(), (LINES{
                           "! ERROR: SOUND_CONTROL: unable to open 'missing.wav'",
                           "! ERROR: SOUND_CONTROL: unable to open '" + long_name + "'",
                           "! ERROR: SOUND_CONTROL: invalid sample index 4",
                           "! ERROR: SOUND_CONTROL: invalid sample index -1",
                           "! ERROR: SOUND_CONTROL: couldn't play sample 'blobch.wav' - not loaded",
                           "! ERROR: SOUND_CONTROL: sound layer was unable to play sample 'console.wav'",
                       }));
}

// --- start-up and shutdown -----------------------------------------------

struct INIT_CASE {
  const char* what;
  bool no_sound;
  bool server;
  bool device_works;
  LINES calls;
  LINES log;
  bool device_opened;
};

// When the device fails, the control closes the layer, switches it to silent and initialises
// again, so device_opened is still true. A dedicated server or a request for no sound goes silent
// before the first init and never opens the device.
const INIT_CASE init_cases[] = {
    {"device", false, false, true, {"init 44100 42"},
     {"SOUND_CONTROL: sound layer initialized", "SOUND_CONTROL: DRIVER = fake"}, true},
    {"device fails", false, false, false, {"init 44100 42", "close", "set_silent", "init 44100 42"},
     {"! ERROR: SOUND_CONTROL: sound layer init failed", "SOUND_CONTROL: sound disabled",
      "SOUND_CONTROL: DRIVER = silent"},
     true},
    {"dedicated server", false, true, true, {"set_silent", "init 44100 42"},
     {"SOUND_CONTROL: sound disabled", "SOUND_CONTROL: sound layer initialized", "SOUND_CONTROL: DRIVER = silent"},
     false},
    {"no sound asked for", true, false, true, {"set_silent", "init 44100 42"},
     {"SOUND_CONTROL: sound disabled", "SOUND_CONTROL: sound layer initialized", "SOUND_CONTROL: DRIVER = silent"},
     false},
};

TEST_F(SoundControlTest, InitFallsBackToSilence)
{
  for (const INIT_CASE& c : init_cases) {
    SCOPED_TRACE(c.what);
    // A fresh fake layer per case clears calls and device_opened.
    layer = FAKE_SOUND_LAYER();
    layer.device_works = c.device_works;
    quick_start = c.server;
    control = std::make_unique<SOUND_CONTROL>(layer);
    mark_log();
    control->init(c.no_sound);
    // init leaves the control started in every case, including the silent fallback.
    EXPECT_TRUE(control->is_started());
    EXPECT_EQ(layer.calls, c.calls);
    EXPECT_EQ(layer.device_opened, c.device_opened);
    LINES log = new_log();
    // The first two log lines name the sample and music folders and the last reports that start-up
    // is complete; only the lines between them differ per case.
    ASSERT_EQ(log.size(), 2 + c.log.size() + 1);
    EXPECT_EQ(LINES(log.begin() + 2, log.end() - 1), c.log);
    // Samples load whether or not there is a device.
    layer.calls.clear();
    control->load_samples();
    // The four fixed samples load even with the silent driver.
    EXPECT_EQ(layer.calls_of("sample_load").size(), 4u);
    control->shutdown();
  }
}

TEST_F(SoundControlTest, StartAndShutdownLogInOrder)
{
  mark_log();
  control->init(false);
  control->load_samples();
  control->request_dynamic_sample("laser.wav");
  control->play_music("menu.xm");
  // Shutdown stops the music, unloads fixed then dynamic samples and closes the layer last,
  // leaving no samples alive in it.
  control->shutdown();
  EXPECT_FALSE(control->is_started());
  EXPECT_EQ(layer.live_samples, 0);
  EXPECT_EQ(new_log(), (LINES{
                           "SOUND_CONTROL: sample directory set to '" + data + "/sfx'",
                           "SOUND_CONTROL: music directory set to '" + data + "/music'",
                           "SOUND_CONTROL: sound layer initialized",
                           "SOUND_CONTROL: DRIVER = fake",
                           "SOUND_CONTROL: startup complete",
                           "SOUND_CONTROL: attempting to load samples",
                           "SOUND_CONTROL: sample 'disk_out.wav' loaded",
                           "SOUND_CONTROL: sample 'button12.wav' loaded",
                           "SOUND_CONTROL: sample 'blobch.wav' loaded",
                           "SOUND_CONTROL: sample 'console.wav' loaded",
                           "SOUND_CONTROL: samples loaded",
                           "SOUND_CONTROL: sample 'laser.wav' loaded",
                           "SOUND_CONTROL: now playing 'menu.xm'",
                           "SOUND_CONTROL: shutting down...",
                           "SOUND_CONTROL: music stopped",
                           "SOUND_CONTROL: unloading samples",
                           "SOUND_CONTROL: sample 'disk_out.wav' unloaded",
                           "SOUND_CONTROL: sample 'button12.wav' unloaded",
                           "SOUND_CONTROL: sample 'blobch.wav' unloaded",
                           "SOUND_CONTROL: sample 'console.wav' unloaded",
                           "SOUND_CONTROL: removing dynamic samples",
                           "SOUND_CONTROL: sample 'laser.wav' unloaded",
                           "SOUND_CONTROL: sound layer closed",
                           "SOUND_CONTROL: shutdown complete",
                       }));
  EXPECT_EQ(layer.calls.back(), "close");
}

TEST_F(SoundControlTest, SampleLoadingNeedsAStartedControlOnce)
{
  mark_log();
  control->load_samples();
  control->unload_samples();
  control->init(false);
  control->unload_samples();
  control->load_samples();
  // Only the repeated load after init is checked here: it warns that the samples are already
  // loaded.
  mark_log();
  control->load_samples();
  EXPECT_EQ(new_log(), LINES{"! WARNING: SOUND_CONTROL: can't load samples - already loaded"});
  control->shutdown();
  control->shutdown();  // a second shutdown does nothing
  // close is sent once across both shutdowns.
  EXPECT_EQ(layer.calls_of("close").size(), 1u);
}

// --- music and its commands ----------------------------------------------

TEST_F(SoundControlTest, MplayKeepsOrStopsTheMusicAsTheFileAllows)
{
  start();
  // Without a file name, mplay prints its usage, which names play_mod.
  EXPECT_EQ(run("mplay"), LINES{"usage: play_mod <filename>"});
  EXPECT_EQ(run("mplay track.xm").back(), "now playing 'track.xm'.");

  layer.calls.clear();
  mark_log();
  // A missing file is refused before anything is stopped, so no layer calls occur.
  run("mplay nofile.xm");
  EXPECT_TRUE(layer.calls.empty());  // track.xm plays on
  EXPECT_EQ(new_log(), LINES{"! ERROR: SOUND_CONTROL: 'nofile.xm' does not exist"});

  const std::string long_name(300, 'm');
  // A 300-character name is refused with no layer call.
  EXPECT_FALSE(control->play_music(long_name.c_str()));
  EXPECT_TRUE(layer.calls.empty());

  // A name that leaves the music folder is refused, even where a file is.
  write_file(data + "/outside.xm", read_file(data + "/music/track.xm"));
  mark_log();
  EXPECT_FALSE(control->play_music("../outside.xm"));
  EXPECT_TRUE(layer.calls.empty());
  EXPECT_EQ(new_log(), LINES{"! ERROR: SOUND_CONTROL: '../outside.xm' does not exist"});

  mark_log();
  run("mplay junk.xm");
  // A file that exists stops and frees the current module before loading; when loading fails, no
  // music is left playing.
  EXPECT_EQ(layer.calls, (LINES{"music_stop track.xm", "music_free track.xm", "music_load junk.xm"}));
  EXPECT_EQ(new_log(), (LINES{"SOUND_CONTROL: music stopped", "! ERROR: SOUND_CONTROL: unable to open 'junk.xm'"}));

  layer.calls.clear();
  // mstop with nothing loaded still reports that the music stopped, but makes no layer call.
  EXPECT_EQ(run("mstop"), LINES{"music stopped."});
  EXPECT_TRUE(layer.calls.empty());
}

TEST_F(SoundControlTest, ModuleThatWontPlayIsFreed)
{
  start();
  // The fake layer now fails music_play. The control frees the loaded module, so stop_music
  // afterwards has nothing to stop.
  layer.music_plays = false;
  mark_log();
  EXPECT_FALSE(control->play_music("menu.xm"));
  EXPECT_EQ(layer.calls, (LINES{"music_load menu.xm", "music_play menu.xm", "music_free menu.xm"}));
  EXPECT_EQ(new_log(), LINES{"! ERROR: SOUND_CONTROL: unable to play 'menu.xm'"});
  layer.calls.clear();
  control->stop_music();
  EXPECT_TRUE(layer.calls.empty());
}

TEST_F(SoundControlTest, MlistShowsModuleFilesOnly)
{
  const std::string music = data + "/music";
  std::remove((music + "/menu.xm").c_str());
  std::remove((music + "/track.xm").c_str());
  std::remove((music + "/junk.xm").c_str());
  write_file(music + "/track.XM", "");
  write_file(music + "/song.it", "");
  write_file(music + "/notes.txt", "");
  write_file(music + "/.hidden.mod", "");
  mkdir((music + "/x.mod").c_str(), 0755);
  start();
  // Module extensions are listed in any letter case. Other extensions, names starting with a dot
  // and folders, even ones with a module extension, are left out.
  EXPECT_EQ(run("mlist"), (LINES{"song.it", "track.XM"}));
}

}  // namespace
