// BetKinds.h - the 24 bet kinds and what the rules know of each: the name stem, the name the
// player reads, the payout multiplier and when its area takes a stake. Plain data, constant
// initialised, so any file of the game may read it at any time.
#pragma once

/// The 24 bet kinds; the value is the kind's code (it indexes every per-kind table).
enum BetKind {
  kBetNone = 0,
  kBetPassLine = 1,
  kBetDontPass = 2,
  kBetField = 3,
  kBetCome = 4,
  kBetDontComeBar = 5,
  kBetBig6 = 6,
  kBetBig8 = 7,
  kBetRec4 = 8,
  kBetRec5 = 9,
  kBetRec6 = 10,
  kBetRec8 = 11,
  kBetRec9 = 12,
  kBetRec10 = 13,
  kBet7to1 = 14,
  kBet7to1_1 = 15,
  kBet9to1 = 16,
  kBet9to1_1 = 17,
  kBet15to1 = 18,
  kBet15to1_1 = 19,
  kBet30to1 = 20,
  kBet30to1_1 = 21,
  kBetSeuen = 22,
  kBetCraps = 23,
  kBetCE = 24,
};

constexpr int kBetKindCount = 24;

/// When a kind's area takes bets.
enum class BetAccepts { Always, NoPoint, PointOn };

/// What the rules know of one kind.
struct KindRules {
  const char* key;   // the kind's name stem in scene dumps and plans, e.g. "PassLine"
  const char* name;  // the name the player reads, e.g. "PASS LINE"
  int multiplier;    // a win credits stake x multiplier
  BetAccepts accepts;
};

/// The kinds' rules by code 1..24 (entry 0 is empty).
inline constexpr KindRules kKindRules[kBetKindCount + 1] = {
    {"", "", 0, BetAccepts::Always},
    {"PassLine", "PASS LINE", 1, BetAccepts::NoPoint},          // kBetNone
    {"DontPass", "Don't Pass Bar", 1, BetAccepts::NoPoint},     // kBetPassLine
    {"Field", "Field", 1, BetAccepts::Always},                  // kBetDontPass
    {"Come", "Come", 1, BetAccepts::PointOn},                   // kBetField
    {"DontComeBar", "Don't Come Bar", 1, BetAccepts::PointOn},  // kBetCome
    {"Big6", "Big6", 1, BetAccepts::Always},                    // kBetDontComeBar
    {"Big8", "Big8", 1, BetAccepts::Always},                    // kBetBig6
    {"Rec4", "Number 4", 2, BetAccepts::PointOn},               // kBetBig8
    {"Rec5", "Number 5", 2, BetAccepts::PointOn},               // kBetRec4
    {"Rec6", "Number 6", 2, BetAccepts::PointOn},               // kBetRec5
    {"Rec8", "Number 8", 2, BetAccepts::PointOn},               // kBetRec6
    {"Rec9", "Number 9", 2, BetAccepts::PointOn},               // kBetRec8
    {"Rec10", "Number 10", 2, BetAccepts::PointOn},             // kBetRec9
    {"7to1", "Hard 4", 7, BetAccepts::Always},                  // kBetRec10
    {"7to1_1", "Hard 10", 7, BetAccepts::Always},               // kBet7to1
    {"9to1", "Hard 6", 9, BetAccepts::Always},                  // kBet7to1_1
    {"9to1_1", "Hard 8", 9, BetAccepts::Always},                // kBet9to1
    {"15to1", "One time 3", 15, BetAccepts::Always},            // kBet9to1_1
    {"15to1_1", "One time 11", 15, BetAccepts::Always},         // kBet15to1
    {"30to1", "One time 2", 30, BetAccepts::Always},            // kBet15to1_1
    {"30to1_1", "One time 12", 30, BetAccepts::Always},         // kBet30to1
    {"Seuen", "Any Seven", 4, BetAccepts::Always},              // kBet30to1_1
    {"Craps", "Any Craps", 3, BetAccepts::Always},              // kBetSeuen
    {"CE", "C and E", 7, BetAccepts::Always},                   // kBetCraps
};

/// The rules of kind `code`; the empty entry for a code outside 1..24.
inline const KindRules& kindRules(int code) { return kKindRules[code >= 1 && code <= kBetKindCount ? code : 0]; }

/// Whether a kind's area takes a stake with the line point on or off.
inline bool kindAccepts(int code, bool pointOn) {
  switch (kindRules(code).accepts) {
    case BetAccepts::Always:
      return code >= 1 && code <= kBetKindCount;
    case BetAccepts::NoPoint:
      return !pointOn;
    case BetAccepts::PointOn:
      return pointOn;
  }
  return false;
}
