// GameDocuments.cpp
#include "GameDocuments.h"

#include "GameSetting.h"
#include "Globals.h"
#include "HighScores.h"
#include "PlanFile.h"
#include "TableFile.h"
#include "TableRecord.h"
#include "TableStats.h"
#include "engine/Settings.h"

std::string documentBesideSettings(const std::string& settingsPath, const std::string& stem) {
  if (settingsPath.empty()) return std::string();
  const size_t slash = settingsPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? settingsPath : settingsPath.substr(slash + 1);
  if (name == "settings.plist") return folder + stem + ".plist";
  const size_t dot = name.rfind(".plist");
  if (dot != std::string::npos && dot + 6 == name.size()) name.resize(dot);
  return folder + name + "-" + stem + ".plist";
}

void openGameDocuments() {
  const std::string& settings = engine::Settings::shared().path();
  HighScores::shared()->open(documentBesideSettings(settings, "scores"));
  // The table's file holds the table's record, which may give the bankroll (an interrupted game):
  // it is read before the statistics start their session at that bankroll. The record pairs with
  // the settings' bankroll: settings kept in memory keep it in memory too.
  TableRecord::shared()->open(engine::Settings::shared().writesToFile() ? documentBesideSettings(settings, "table")
                                                                        : std::string());
  TableStats::shared()->open(documentBesideSettings(settings, "stats"), g_nYourCoin);
  PlanFile::shared()->open(documentBesideSettings(settings, "plans"));
  if (GameSetting::shared()->m_bFirstStart) TableFile::shared()->startFreshStore();
}

void flushGameDocuments() {
  HighScores::shared()->flush();
  TableStats::shared()->flush();
  TableRecord::shared()->flush();
  PlanFile::shared()->flush();
}

void closeGameDocuments() {
  HighScores::shared()->close();
  TableStats::shared()->close();
  TableRecord::shared()->close();
  PlanFile::shared()->close();
}
