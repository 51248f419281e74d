// NoticeScript.h - a session that opens the game's own notice, for the host tests.
//
// The stored bankroll is 30. The 25 chip leaves 5, the 50 chip then cannot be paid: the notice
// opens. A press on the 5 chip while it is open must not reach the rack; OK closes it, and the
// 1 chip then takes the bankroll to 4. Dumps are written into the working folder.
#pragma once

#include <string>

namespace host_tests {

inline const char* const kNoticeSettings =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Vantrelloquix8442</key><true/>"
    "<key>Vantrelloquix_Coins</key><real>30</real></dict></plist>";

// The loading screen, the main menu and Play (a run started at the table has none of it).
inline const char* const kToTheTable =
    "seconds 4.5        # loading screen, then the main menu\n"
    "tap 221 200        # Play\n";

// From the table to the open notice: open.json shows it.
inline const char* const kNoticeOpensAtTable =
    "seconds 1\n"
    "tap 566 30         # the 25 chip: 5 left\n"
    "seconds 1\n"
    "tap 513 30         # the 50 chip: not enough coin\n"
    "wait 10\n"
    "dump open.json\n";

// From the start to the open notice.
inline const std::string kNoticeOpens = std::string(kToTheTable) + kNoticeOpensAtTable;

// From the open notice to the end: a press under it, OK, a press on the rack.
inline const char* const kNoticeCloses =
    "shot open.png\n"
    "tap 619 30         # the 5 chip, under the notice\n"
    "wait 40\n"
    "dump still.json\n"
    "tap 512 313        # OK\n"
    "wait 5\n"
    "tap 672 30         # the 1 chip: 4 left (0 would be the dead end of a new bankroll)\n"
    "seconds 1\n"
    "dump closed.json\n";

/// Whether a scene dump shows the notice with this text.
inline bool dumpShowsNotice(const std::string& dump, const std::string& text) {
  return dump.find("\"class\": \"NoticeLayer\"") != std::string::npos &&
         dump.find("\"text\": \"" + text + "\"") != std::string::npos;
}

/// The bankroll label's text in a scene dump of the table ("" if there is none): the first label
/// of digits only.
inline std::string bankrollInDump(const std::string& dump) {
  const std::string key = "\"text\": \"";
  for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
    const size_t from = at + key.size(), to = dump.find('"', from);
    const std::string text = dump.substr(from, to - from);
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return text;
  }
  return "";
}

/// Whether the first label whose text starts with `prefix` is shown (a label's "visible" follows
/// its text in a dump).
inline bool labelShown(const std::string& dump, const std::string& prefix) {
  const size_t at = dump.find("\"text\": \"" + prefix);
  if (at == std::string::npos) return false;
  const size_t visible = dump.find("\"visible\": ", at);
  return visible != std::string::npos && dump.compare(visible + 11, 4, "true") == 0;
}

}  // namespace host_tests
