// GameSetting.cpp
#include "GameSetting.h"

#include <cmath>
#include <limits>

#include "Globals.h"
#include "TableRecord.h"
#include "engine/Log.h"
#include "engine/Settings.h"

const char* const kSettingFirstRun = "Vantrelloquix8442";
const char* const kSettingCoins = "Vantrelloquix_Coins";
const char* const kSettingMusic = "Vantrelloquix_Music";
const char* const kSettingSound = "Vantrelloquix_Sound";
const char* const kSettingGeneration = "Vantrelloquix_Generation";

namespace {
engine::Settings& store() { return engine::Settings::shared(); }

// Truncates toward zero; values above the int range (a damaged store) are clamped, and a negative
// or not-a-number balance (never a valid one) reads as 0 with a log line.
int coinsFromFloat(float value) {
  if (std::isnan(value) || value <= -1.0f) {
    engine::logDebug("settings: stored balance %g is not a valid balance; it reads as 0", static_cast<double>(value));
    return 0;
  }
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
}  // namespace

GameSetting* GameSetting::shared() {
  static GameSetting* instance = new GameSetting();
  return instance;
}

void GameSetting::load() {
  m_bFirstStart = !store().getBool(kSettingFirstRun);
  if (!m_bFirstStart) {
    g_nYourCoin = coinsFromFloat(store().getFloat(kSettingCoins));
    m_bMusic = store().getBool(kSettingMusic);
    m_bSound = store().getBool(kSettingSound);
    return;
  }
  g_nYourCoin = kFirstStartCoins;
  store().setFloat(kSettingCoins, static_cast<float>(kFirstStartCoins));
  store().setBool(kSettingFirstRun, true);
  m_bSound = true;
  m_bMusic = true;
  store().setBool(kSettingMusic, true);
  store().setBool(kSettingSound, m_bSound);
  store().flush();
}

void GameSetting::saveCoins() {
  // Away from a table (nothing on it): the record of an empty table carries the bankroll too.
  TableRecord::shared()->save(g_nYourCoin, TableRecord::Table());
}

int GameSetting::asStored(int coins) { return coinsFromFloat(static_cast<float>(coins)); }

int GameSetting::getCoins() {
  g_nYourCoin = coinsFromFloat(store().getFloat(kSettingCoins));
  return g_nYourCoin;
}

void GameSetting::saveMusic(bool on) {
  store().setBool(kSettingMusic, on);
  store().flush();
}

void GameSetting::saveSound(bool on) {
  store().setBool(kSettingSound, on);
  store().flush();
}

bool GameSetting::isEnableMusic() {
  m_bMusic = store().getBool(kSettingMusic);
  return m_bMusic;
}

bool GameSetting::isEnableSound() {
  m_bSound = store().getBool(kSettingSound);
  return m_bSound;
}
