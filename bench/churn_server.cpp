// The dedicated server that server_churn_bench measures: the program's own
// start-up, session loop and shutdown under quick start, exactly as `vrn2 -q`
// runs them, with two additions that `vrn2 -q` has no setting for: a
// password, which only the host form can give a server, and a counter of the
// session's ticks in a file the benchmark maps.
//
//   vrn2-churn-server [--password WORD] [--stats FILE]
//
// It runs in the current directory like the program (vrn2.cfg, autoexec.cfg,
// vrn2.log there); the exit code is the program's.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "app/main_module.h"
#include "base/system.h"
#include "churn_server_stats.h"
#include "editor/editor.h"
#include "game/game.h"
#include "game/game_settings.h"
#include "menu/menu.h"
#include "netlink/link_reliable.h"

namespace {

CHURN_SERVER_STATS* stats = nullptr;

int usage()
{
  std::fprintf(stderr, "usage: vrn2-churn-server [--password WORD] [--stats FILE]\n");
  return 2;
}

// The file is the benchmark's; a server that can't map it runs without
// publishing, and the benchmark, which waits for ticks, says so.
void map_stats(const char* path)
{
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "vrn2-churn-server: unable to open %s\n", path);
    return;
  }
  void* at = mmap(nullptr, sizeof(CHURN_SERVER_STATS), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (at == MAP_FAILED) {
    std::fprintf(stderr, "vrn2-churn-server: unable to map %s\n", path);
    return;
  }
  stats = new (at) CHURN_SERVER_STATS();
}

void count_tick(GAME*)
{
  const uint64_t ticks = stats->ticks.load(std::memory_order_relaxed) + 1;
  if (ticks % 10 == 0) {
    stats->lingering_sum.fetch_add(uint64_t(link_reliable_lingering_count()), std::memory_order_relaxed);
    stats->lingering_samples.fetch_add(1, std::memory_order_release);
  }
  stats->ticks.store(ticks, std::memory_order_release);
}

// Under quick start the main loop calls only the session hook; the others
// are the program's own or do what it does without a display.
void no_music(const char*) {}
void no_video_mode(int32_t, int32_t) {}

}  // namespace

int main(int argc, char** argv)
{
  const char* password = "";
  const char* stats_path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc)
      password = argv[++i];
    else if (std::strcmp(argv[i], "--stats") == 0 && i + 1 < argc)
      stats_path = argv[++i];
    else
      return usage();
  }
  if (std::strlen(password) >= sizeof game_settings.password)
    return usage();
  if (stats_path)
    map_stats(stats_path);

  logging_enabled = 1;
  quick_start = 1;
  main_init();
  // After the start-up files, as the host form sets it before its session.
  std::snprintf(game_settings.password, sizeof game_settings.password, "%s", password);
  if (stats)
    session_tick_hook = count_tick;
  const MAIN_HOOKS hooks = {MENU_Init, run_editor, run_session, no_music, no_video_mode};
  const int code = main_loop(hooks);
  session_tick_hook = nullptr;
  main_shutdown();
  return code;
}
