// bench_headless - craps-headless as a user runs it: whole processes, start-up included.
//
// Each figure is the median of several runs of the real driver (fork + exec, timed from the
// outside; peak resident memory from the kernel's accounting of the child), as a multiple of real
// time: seconds of game time the run played (from the driver's last line) per second of wall time.
//
//   whole game          tests/game/scripts/whole_game.txt with the null renderer (17 s of game)
//   long session        the whole game and 30 minutes at the table, null renderer
//   pictures, 30 min    the whole game, then ten shots 178 s apart and a screenshot at the end
//                       (GL renderer, offscreen): only the frames pictures are taken of are drawn
//   pictures, every     a shorter session with the same shots drawn both ways (--draw needed and
//                       --draw every), for the ratio of the two and the memory each grows to
//   rolls               50 and 500 throws in sessions of the same length with a settings file
//                       (saves after each): peak memory a roll (BENCH_ROLLS_ONLY=1: only these)
//   start-up            --frames 1 with the null renderer, and with a screenshot (GL)
//
// BENCH_RUNS=N changes the number of runs of each (default 5; the every-frame run is done twice).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef CRAPS_HEADLESS_BIN
#error "CRAPS_HEADLESS_BIN names the driver"
#endif
#ifndef CRAPS_WHOLE_GAME
#error "CRAPS_WHOLE_GAME names tests/game/scripts/whole_game.txt"
#endif

namespace {

struct Run {
  double wall = 0;      // seconds
  double cpu = 0;       // user + system seconds of the child
  double maxRssMb = 0;  // peak resident memory
  double gameSeconds = 0;
  bool ok = false;
};

std::string g_dir;

// Runs the driver with `args` in the scratch folder, its output in a file read afterwards.
Run runDriver(const std::vector<std::string>& args) {
  const std::string out = g_dir + "/out.txt";
  std::vector<std::string> argv = {CRAPS_HEADLESS_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  Run r;
  std::fflush(stdout);  // the child must not print what the parent has buffered
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(g_dir.c_str()) != 0) _exit(127);
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f || dup2(fileno(stdout), 2) < 0) _exit(127);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  r.maxRssMb = usage.ru_maxrss / 1024.0;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const size_t at = s.find(" s of game time");
  const size_t open = s.rfind('(', at);
  if (at != std::string::npos && open != std::string::npos) r.gameSeconds = std::atof(s.c_str() + open + 1);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.gameSeconds > 0;
  if (!r.ok) std::fprintf(stderr, "bench_headless: the run failed:\n%s\n", s.c_str());
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figure {
  double wall, cpu, rss, gameSeconds, lo, hi;
  double realTime() const { return gameSeconds / wall; }
};

Figure measure(const std::vector<std::string>& args, int runs) {
  std::vector<double> wall, cpu, rss;
  double game = 0;
  runDriver(args);  // warm-up: files in the page cache, the GL driver's shader cache
  for (int i = 0; i < runs; ++i) {
    const Run r = runDriver(args);
    if (!r.ok) std::exit(1);
    wall.push_back(r.wall);
    cpu.push_back(r.cpu);
    rss.push_back(r.maxRssMb);
    game = r.gameSeconds;
  }
  return {median(wall),
          median(cpu),
          median(rss),
          game,
          *std::min_element(wall.begin(), wall.end()),
          *std::max_element(wall.begin(), wall.end())};
}

void print(const char* name, const Figure& f) {
  std::printf("%-34s %8.3f s wall (%.3f-%.3f) %8.3f s CPU %7.1f MB  %8.0fx real time (%.0f s of game)\n", name, f.wall,
              f.lo, f.hi, f.cpu, f.rss, f.realTime(), f.gameSeconds);
}

std::string writeScript(const std::string& name, int shots, int secondsApart, const std::string& shotPrefix) {
  std::ifstream in(CRAPS_WHOLE_GAME);
  std::stringstream s;
  s << in.rdbuf() << "\n";
  for (int i = 1; i <= shots; ++i)
    s << "seconds " << secondsApart << "\nshot " << g_dir << "/" << shotPrefix << i << ".png\n";
  const std::string path = g_dir + "/" + name;
  std::ofstream(path) << s.str();
  return path;
}

// From the menu to the table, then 500 turns of 7 s: the first `rolls` throw the dice (no bets:
// the dice, the physics, the settling and the saves after each roll), the others make the same
// moves on the rail, which does nothing, so that both scripts are as long and as many frames.
std::string writeRolls(int rolls) {
  std::stringstream s;
  s << "seconds 4.5\ntap 221 200\nseconds 1\n";
  for (int i = 0; i < 500; ++i) {
    const bool roll = i < rolls;
    s << (roll ? "tap 100 610\n" : "tap 700 690\n") << "seconds 0.5\n"
      << (roll ? "down 512 100\nmove 520 130\nmove 545 200\nup 545 200\n"
               : "down 700 690\nmove 710 690\nmove 720 690\nup 720 690\n")
      << "seconds 6.5\n";
  }
  const std::string path = g_dir + "/rolls" + std::to_string(rolls) + ".txt";
  std::ofstream(path) << s.str();
  return path;
}

// Peak resident memory of 50 and of 500 rolls in sessions of the same length, each with a
// settings file of its own (the table, the statistics and the settings are written after every
// roll): flat when the 450 rolls more add nothing.
void rollsMemory(int runs) {
  Figure f[2];
  const int counts[2] = {50, 500};
  for (int i = 0; i < 2; ++i) {
    const std::string settings = g_dir + "/rolls-settings-" + std::to_string(counts[i]) + ".plist";
    std::filesystem::remove(settings);
    f[i] = measure({"--script", writeRolls(counts[i]), "--seed", "3", "--frames", "0", "--settings", settings}, runs);
    print(counts[i] == 50 ? "50 rolls in 500 turns, null" : "500 rolls in 500 turns, null", f[i]);
  }
  std::printf("memory over rolls: %.2f MB with 50, %.2f MB with 500: %.2f KB a roll (goal: flat)\n", f[0].rss, f[1].rss,
              (f[1].rss - f[0].rss) * 1024 / 450);
}

}  // namespace

int main() {
  g_dir = (std::filesystem::temp_directory_path() / ("bench-headless-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_dir);
  const int runs = std::max(1, std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5);
  const std::string whole = CRAPS_WHOLE_GAME;
  const std::string shots30 = writeScript("shots30.txt", 10, 178, "needed");
  const std::string shortNeeded = writeScript("short-needed.txt", 2, 20, "short-needed");
  const std::string shortEvery = writeScript("short-every.txt", 2, 20, "short-every");

  std::printf("craps-headless, median of %d runs after a warm-up\n", runs);
  if (std::getenv("BENCH_ROLLS_ONLY")) {
    rollsMemory(runs);
    std::filesystem::remove_all(g_dir);
    return 0;
  }
  const Figure start = measure({"--frames", "1"}, runs);
  print("start-up, null renderer", start);
  const Figure startGl = measure({"--frames", "1", "--screenshot", g_dir + "/start.png"}, runs);
  print("start-up, GL and a screenshot", startGl);
  const Figure game = measure({"--script", whole, "--seed", "3", "--frames", "0"}, runs);
  print("whole game, null renderer", game);
  const Figure longSession = measure({"--script", whole, "--seed", "3", "--seconds", "1800"}, runs);
  print("long session (+30 min), null", longSession);
  const Figure pictures =
      measure({"--script", shots30, "--seed", "3", "--frames", "1", "--screenshot", g_dir + "/end.png"}, runs);
  print("30 min, ten shots, drawn as needed", pictures);
  const Figure shortN = measure({"--script", shortNeeded, "--seed", "3", "--frames", "0"}, runs);
  print("57 s, two shots, drawn as needed", shortN);
  const Figure shortE = measure({"--script", shortEvery, "--seed", "3", "--frames", "0", "--draw", "every"}, 2);
  print("57 s, two shots, every frame drawn", shortE);

  bool same = true;
  for (int i = 1; i <= 2; ++i) {
    std::ifstream a(g_dir + "/short-needed" + std::to_string(i) + ".png", std::ios::binary),
        b(g_dir + "/short-every" + std::to_string(i) + ".png", std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    same &= !sa.str().empty() && sa.str() == sb.str();
  }
  std::printf("\nwhole game: %.0fx real time (goal >= 1000x); long session: %.0fx (goal >= 5000x)\n", game.realTime(),
              longSession.realTime());
  std::printf("pictures, 30 min with ten shots: %.0fx real time (goal >= 1000x), %.0f MB peak\n", pictures.realTime(),
              pictures.rss);
  std::printf(
      "drawn as needed / every frame drawn (wall, same session): %.3f; peak memory %.0f MB / %.0f MB; "
      "shots byte for byte the same: %s\n",
      shortN.wall / shortE.wall, shortN.rss, shortE.rss, same ? "yes" : "NO");
  std::printf("memory of the 30 min session / the 57 s one (drawn as needed): %.2f\n", pictures.rss / shortN.rss);
  rollsMemory(runs);
  std::filesystem::remove_all(g_dir);
  return same ? 0 : 1;
}
