// Globals.cpp
#include "Globals.h"

#include <limits>

// GameSetting::load sets this from the store, or to kFirstStartCoins on a first start.
// openGameDocuments passes it to TableStats as the session's bankroll, so it must be loaded by
// then.
int g_nYourCoin = 0;
int g_betType = 0;

// From here to g_nCEBets come the stakes, one counter per bet kind. kKinds holds their addresses,
// so code that goes through a kind's code and code that names the variable change the same stake.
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
// One row per kind, by code: its rules (kKindRules) and its ledger counter. Where its pictures go
// is in kindPlaces (TableLayout.json).
const BetKindInfo kKinds[kBetKindCount + 1] = {
    {"", "", 0, nullptr, BetAccepts::Always},
    {kKindRules[1].key, kKindRules[1].name, kKindRules[1].multiplier, &g_nPassLineBets, kKindRules[1].accepts},
    {kKindRules[2].key, kKindRules[2].name, kKindRules[2].multiplier, &g_nDontPassBets, kKindRules[2].accepts},
    {kKindRules[3].key, kKindRules[3].name, kKindRules[3].multiplier, &g_nFieldBets, kKindRules[3].accepts},
    {kKindRules[4].key, kKindRules[4].name, kKindRules[4].multiplier, &g_nComeBets, kKindRules[4].accepts},
    {kKindRules[5].key, kKindRules[5].name, kKindRules[5].multiplier, &g_nDontComeBarBets, kKindRules[5].accepts},
    {kKindRules[6].key, kKindRules[6].name, kKindRules[6].multiplier, &g_nBig6Bets, kKindRules[6].accepts},
    {kKindRules[7].key, kKindRules[7].name, kKindRules[7].multiplier, &g_nBig8Bets, kKindRules[7].accepts},
    {kKindRules[8].key, kKindRules[8].name, kKindRules[8].multiplier, &g_nRec4Bets, kKindRules[8].accepts},
    {kKindRules[9].key, kKindRules[9].name, kKindRules[9].multiplier, &g_nRec5Bets, kKindRules[9].accepts},
    {kKindRules[10].key, kKindRules[10].name, kKindRules[10].multiplier, &g_nRec6Bets, kKindRules[10].accepts},
    {kKindRules[11].key, kKindRules[11].name, kKindRules[11].multiplier, &g_nRec8Bets, kKindRules[11].accepts},
    {kKindRules[12].key, kKindRules[12].name, kKindRules[12].multiplier, &g_nRec9Bets, kKindRules[12].accepts},
    {kKindRules[13].key, kKindRules[13].name, kKindRules[13].multiplier, &g_nRec10Bets, kKindRules[13].accepts},
    {kKindRules[14].key, kKindRules[14].name, kKindRules[14].multiplier, &g_n7to1Bets, kKindRules[14].accepts},
    {kKindRules[15].key, kKindRules[15].name, kKindRules[15].multiplier, &g_n7to1_1Bets, kKindRules[15].accepts},
    {kKindRules[16].key, kKindRules[16].name, kKindRules[16].multiplier, &g_n9to1Bets, kKindRules[16].accepts},
    {kKindRules[17].key, kKindRules[17].name, kKindRules[17].multiplier, &g_n9to1_1Bets, kKindRules[17].accepts},
    {kKindRules[18].key, kKindRules[18].name, kKindRules[18].multiplier, &g_n15to1Bets, kKindRules[18].accepts},
    {kKindRules[19].key, kKindRules[19].name, kKindRules[19].multiplier, &g_n15to1_1Bets, kKindRules[19].accepts},
    {kKindRules[20].key, kKindRules[20].name, kKindRules[20].multiplier, &g_n30to1Bets, kKindRules[20].accepts},
    {kKindRules[21].key, kKindRules[21].name, kKindRules[21].multiplier, &g_n30to1_1Bets, kKindRules[21].accepts},
    {kKindRules[22].key, kKindRules[22].name, kKindRules[22].multiplier, &g_nSeuenBets, kKindRules[22].accepts},
    {kKindRules[23].key, kKindRules[23].name, kKindRules[23].multiplier, &g_nCrapsBets, kKindRules[23].accepts},
    {kKindRules[24].key, kKindRules[24].name, kKindRules[24].multiplier, &g_nCEBets, kKindRules[24].accepts},
};
}  // namespace

// The reference is to a static table and stays valid for the whole run. A code out of range, such
// as 0 or -3, gives row 0: empty texts, multiplier 0 and a null counter.
const BetKindInfo& betKind(int code) {
  if (code < 1 || code > kBetKindCount) return kKinds[0];
  return kKinds[code];
}

// Points at the live stake, so writing through it changes the ledger: code 3 gives &g_nFieldBets.
// The result is null for a code out of range, so test it before use.
int* betCounter(int code) { return betKind(code).counter; }

// Zeroes the stakes only; g_nYourCoin is not touched, so a caller that returns bets to the player
// must add them up first. The loop starts at 1 because row 0 has no counter to write through.
void clearBetLedger() {
  for (int k = 1; k <= kBetKindCount; ++k) *kKinds[k].counter = 0;
}

// The sum is taken in long long, where two ints cannot overflow, and then clamped to the int
// range: 2000000000 + 500000000 gives 2147483647 instead of wrapping to a negative balance.
int addCoinsCapped(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

int multiplyCoinsCapped(int a, int b) {
  // The cast must be on an operand, not on the result, or the multiplication would overflow as int
  // first. 100000 * 30000 is 3000000000 here and comes back as 2147483647.
  const long long product = static_cast<long long>(a) * b;
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

// Maps a dice total to the code of its number bet.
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
      // Other totals, 7 among them, give 0, which is no kind's code: betKind(0) is the blank row
      // and betCounter(0) is null, so callers can use 0 as "no such bet".
      return 0;
  }
}
