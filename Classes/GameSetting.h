// GameSetting.h - the balance and the music and sound switches, kept in the settings store.
//
// A process-wide singleton. The balance lives in g_nYourCoin (an int) and is stored as a 32-bit
// float, so balances above 2^24 may come back rounded. Every query reads the store again; the two
// members are only the last values read.
#pragma once

class GameSetting {
 public:
  /// The balance of the first start (and of a new bankroll after losing every coin).
  static constexpr int kFirstStartCoins = 20000;

  static GameSetting* shared();

  /// Seeds the store on the first start (20000 coins, music and sound on) or reads it back.
  void load();
  /// Stores g_nYourCoin with an empty table (TableRecord) and flushes. The table screen stores
  /// its bankroll with what is on the table instead.
  void saveCoins();
  /// Reads the stored balance into g_nYourCoin and returns it.
  int getCoins();
  /// `coins` as the store's float gives them back (rounded above 2^24, clamped, never negative).
  static int asStored(int coins);
  void saveMusic(bool on);
  void saveSound(bool on);
  bool isEnableMusic();
  bool isEnableSound();

  bool m_bSound = true;
  bool m_bMusic = true;
  /// The last `load` seeded the store (no settings were found).
  bool m_bFirstStart = false;

 private:
  GameSetting() = default;
};

/// The stored keys.
extern const char* const kSettingFirstRun;
extern const char* const kSettingCoins;
extern const char* const kSettingMusic;
extern const char* const kSettingSound;
/// The generation of the bankroll stored (shared with the table's record, see TableRecord.h).
extern const char* const kSettingGeneration;
