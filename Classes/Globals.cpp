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
const BetKindInfo kKinds[kBetKindCount + 1] = {
    {"", "", 0, nullptr},
    {"passline", "PASS LINE", 1, &g_nPassLineBets},
    {"DontPass", "Don't Pass Bar", 1, &g_nDontPassBets},
    {"Field", "Field", 1, &g_nFieldBets},
    {"Come", "Come", 1, &g_nComeBets},
    {"Dontcomebar", "Don't Come Bar", 1, &g_nDontComeBarBets},
    {"Big6", "Big6", 1, &g_nBig6Bets},
    {"Big8", "Big8", 1, &g_nBig8Bets},
    {"rec4", "Number 4", 2, &g_nRec4Bets},
    {"rec5", "Number 5", 2, &g_nRec5Bets},
    {"rec6", "Number 6", 2, &g_nRec6Bets},
    {"rec8", "Number 8", 2, &g_nRec8Bets},
    {"rec9", "Number 9", 2, &g_nRec9Bets},
    {"rec10", "Number 10", 2, &g_nRec10Bets},
    {"7to1", "Hard 4", 7, &g_n7to1Bets},
    {"7to1_1", "Hard 10", 7, &g_n7to1_1Bets},
    {"9to1", "Hard 6", 9, &g_n9to1Bets},
    {"9to1_1", "Hard 8", 9, &g_n9to1_1Bets},
    {"15to1", "One time 3", 15, &g_n15to1Bets},
    {"15to1_1", "One time 11", 15, &g_n15to1_1Bets},
    {"30to1", "One time 2", 30, &g_n30to1Bets},
    {"30to1_1", "One time 12", 30, &g_n30to1_1Bets},
    {"Seuen", "Any Seven", 4, &g_nSeuenBets},
    {"Craps", "Any Craps", 3, &g_nCrapsBets},
    {"CE", "C and E", 7, &g_nCEBets},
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
