// Nothing on screen flashes more than three times in any second: a whole game (the splash, the
// menu, a bet, a throw, the dice settling, the payout) drawn by craps-headless and sampled twenty
// times a second. A flash is a pair of opposite changes of at least a tenth in the mean relative
// luminance of an area the size of a third of the screen each way (smaller areas, such as a
// tumbling die, are below the size a flash counts at).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "Process.h"
#include "engine/Png.h"

namespace {

constexpr int kEvery = 3;  // frames between samples: 20 a second
constexpr int kGrid = 5;   // windows of a third of the screen, a sixth apart

double linear(uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The mean relative luminance of each window of one picture.
std::vector<double> windows(const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<double> out;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      const int x0 = gx * w / 6, y0 = gy * h / 6, x1 = x0 + w / 3, y1 = y0 + h / 3;
      double sum = 0;
      for (int y = y0; y < y1; y += 2) {
        for (int x = x0; x < x1; x += 2) {
          const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
          sum += 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
        }
      }
      out.push_back(sum / (((x1 - x0 + 1) / 2) * ((y1 - y0 + 1) / 2)));
    }
  }
  return out;
}

// The sample indices at which a series turns after a swing of at least `swing` since its last turn.
std::vector<int> turns(const std::vector<double>& series, double swing) {
  std::vector<int> out;
  int direction = 0;
  double extreme = series.empty() ? 0 : series.front();
  for (int i = 1; i < static_cast<int>(series.size()); ++i) {
    const double v = series[i];
    if (direction >= 0 && v > extreme) extreme = v;
    if (direction <= 0 && v < extreme) extreme = v;
    if (direction >= 0 && extreme - v >= swing) {
      if (direction > 0 || out.empty()) out.push_back(i);
      direction = -1;
      extreme = v;
    } else if (direction <= 0 && v - extreme >= swing) {
      if (direction < 0 || out.empty()) out.push_back(i);
      direction = 1;
      extreme = v;
    }
  }
  return out;
}

}  // namespace

TEST(Flashes, NoAreaOfTheScreenFlashesMoreThanThreeTimesASecond) {
  const std::string dir = host_tests::scratchFolder("flashes");
  // The whole game's moves, with a picture every kEvery frames throughout.
  const char* const kMoves[] = {"",
                                "tap 221 200",
                                "",
                                "tap 560 30",
                                "",
                                "down 737 25",
                                "move 650 100",
                                "move 550 197",
                                "up 550 197",
                                "",
                                "tap 100 610",
                                "",
                                "down 512 100",
                                "move 520 130",
                                "move 545 200",
                                "up 545 200"};
  const int kWaitBefore[] = {270, 0, 60, 0, 60, 0, 0, 0, 0, 60, 0, 30, 0, 0, 0, 0};
  std::ofstream script(dir + "/flashes.txt");
  int shots = 0;
  auto sampleFor = [&](int frames) {
    for (int f = 0; f < frames; f += kEvery)
      script << "wait " << kEvery << "\nshot " << dir << "/f" << shots++ << ".png\n";
  };
  for (size_t i = 0; i < std::size(kMoves); ++i) {
    sampleFor(kWaitBefore[i]);
    if (*kMoves[i]) script << kMoves[i] << "\nwait 1\n";
  }
  sampleFor(540);  // the dice roll, settle and the bet is paid
  script.close();
  const host_tests::RunResult r =
      host_tests::run({CRAPS_HEADLESS_BIN, "--size", "512x384", "--seed", "3", "--script", dir + "/flashes.txt"});
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<std::vector<double>> series(kGrid * kGrid);
  for (int i = 0; i < shots; ++i) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::decodePng(dir + "/f" + std::to_string(i) + ".png", rgba, w, h)) << i;
    const std::vector<double> l = windows(rgba, w, h);
    for (size_t k = 0; k < l.size(); ++k) series[k].push_back(l[k]);
  }
  constexpr int kSecond = 60 / kEvery;
  for (size_t k = 0; k < series.size(); ++k) {
    const std::vector<int> t = turns(series[k], 0.1);
    // Two turns make one flash: more than three flashes in a second is more than six turns.
    for (size_t a = 0; a + 6 < t.size(); ++a)
      EXPECT_GT(t[a + 6] - t[a], kSecond)
          << "window " << k << " flashes more than three times a second from sample " << t[a];
  }
  std::filesystem::remove_all(dir);
}
