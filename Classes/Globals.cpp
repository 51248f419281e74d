// Globals.cpp
#include "Globals.h"

#include <limits>

int g_nYourCoin = 0;
int g_betType = 0;

int g_nPassLineBets = 0;
int g_nDontPassBets = 0;
int g_nFieldBets = 0;
int g_nComeBets = 0;
int g_nDontComeBarBets = 0;
int g_nBig6Bets = 0;
int g_nBig8Bets = 0;
int g_nRec4Bets = 0;
int g_nRec5Bets = 0;
int g_nRec6Bets = 0;
int g_nRec8Bets = 0;
int g_nRec9Bets = 0;
int g_nRec10Bets = 0;
int g_n7to1Bets = 0;
int g_n7to1_1Bets = 0;
int g_n9to1Bets = 0;
int g_n9to1_1Bets = 0;
int g_n15to1Bets = 0;
int g_n15to1_1Bets = 0;
int g_n30to1Bets = 0;
int g_n30to1_1Bets = 0;
int g_nSeuenBets = 0;
int g_nCrapsBets = 0;
int g_nCEBets = 0;

bool g_bClickDlgBet = false;
bool g_bClickDlgRemoveBet = false;

namespace {
// One row per kind, by code: key, name, multiplier, counter, when its area takes bets. Where its
// pictures go is in kindPlaces (TableLayout.json).
const BetKindInfo kKinds[kBetKindCount + 1] = {
    {"", "", 0, nullptr, BetAccepts::Always},
    {"PassLine", "PASS LINE", 1, &g_nPassLineBets, BetAccepts::NoPoint},
    {"DontPass", "Don't Pass Bar", 1, &g_nDontPassBets, BetAccepts::NoPoint},
    {"Field", "Field", 1, &g_nFieldBets, BetAccepts::Always},
    {"Come", "Come", 1, &g_nComeBets, BetAccepts::PointOn},
    {"DontComeBar", "Don't Come Bar", 1, &g_nDontComeBarBets, BetAccepts::PointOn},
    {"Big6", "Big6", 1, &g_nBig6Bets, BetAccepts::Always},
    {"Big8", "Big8", 1, &g_nBig8Bets, BetAccepts::Always},
    {"Rec4", "Number 4", 2, &g_nRec4Bets, BetAccepts::PointOn},
    {"Rec5", "Number 5", 2, &g_nRec5Bets, BetAccepts::PointOn},
    {"Rec6", "Number 6", 2, &g_nRec6Bets, BetAccepts::PointOn},
    {"Rec8", "Number 8", 2, &g_nRec8Bets, BetAccepts::PointOn},
    {"Rec9", "Number 9", 2, &g_nRec9Bets, BetAccepts::PointOn},
    {"Rec10", "Number 10", 2, &g_nRec10Bets, BetAccepts::PointOn},
    {"7to1", "Hard 4", 7, &g_n7to1Bets, BetAccepts::Always},
    {"7to1_1", "Hard 10", 7, &g_n7to1_1Bets, BetAccepts::Always},
    {"9to1", "Hard 6", 9, &g_n9to1Bets, BetAccepts::Always},
    {"9to1_1", "Hard 8", 9, &g_n9to1_1Bets, BetAccepts::Always},
    {"15to1", "One time 3", 15, &g_n15to1Bets, BetAccepts::Always},
    {"15to1_1", "One time 11", 15, &g_n15to1_1Bets, BetAccepts::Always},
    {"30to1", "One time 2", 30, &g_n30to1Bets, BetAccepts::Always},
    {"30to1_1", "One time 12", 30, &g_n30to1_1Bets, BetAccepts::Always},
    {"Seuen", "Any Seven", 4, &g_nSeuenBets, BetAccepts::Always},
    {"Craps", "Any Craps", 3, &g_nCrapsBets, BetAccepts::Always},
    {"CE", "C and E", 7, &g_nCEBets, BetAccepts::Always},
};
}  // namespace

const BetKindInfo& betKind(int code) {
  if (code < 1 || code > kBetKindCount) return kKinds[0];
  return kKinds[code];
}

int* betCounter(int code) { return betKind(code).counter; }

void clearBetLedger() {
  for (int k = 1; k <= kBetKindCount; ++k) *kKinds[k].counter = 0;
}

int addCoinsCapped(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

int multiplyCoinsCapped(int a, int b) {
  const long long product = static_cast<long long>(a) * b;
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

int numberKind(int n) {
  switch (n) {
    case 4:
      return kBetRec4;
    case 5:
      return kBetRec5;
    case 6:
      return kBetRec6;
    case 8:
      return kBetRec8;
    case 9:
      return kBetRec9;
    case 10:
      return kBetRec10;
    default:
      return 0;
  }
}
