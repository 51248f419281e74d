// GameDocuments.h - the game's own files beside the settings file: local high scores, statistics,
// the betting plans (PlanFile) and the table's file (TableFile, with the table's record of TableRecord).
//
// Each is a DocumentStore of the engine (write-behind, atomic replace, a damaged file set aside)
// named after the settings file: "settings.plist" has "scores.plist" and "stats.plist" beside it,
// any other settings file "<name>-scores.plist" and "<name>-stats.plist" (so that runs with their
// own settings file keep their own scores). Settings kept in memory keep these in memory too.
#pragma once

#include <string>

/// The path of document `stem` ("scores", "stats") beside the settings file `settingsPath`; empty
/// for an empty settings path.
std::string documentBesideSettings(const std::string& settingsPath, const std::string& stem);

/// Opens the high scores and the statistics beside the engine's settings file (launch).
void openGameDocuments();
/// Waits until both are written (background, exit).
void flushGameDocuments();
/// Writes and closes both; their values are forgotten (the application delegate goes).
void closeGameDocuments();
