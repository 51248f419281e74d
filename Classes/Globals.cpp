// Globals.cpp
#include "Globals.h"

#include <limits>

// Keeps the game's money as plain ints and ties every bet kind to its counter, multiplier and
// screen places through one constant table. A kind's code is also its row number, so the rows must
// stand in the order of BetKind, behind an empty row 0. Code lookups go through betKind, which
// checks the range, and betCounter then hands out the row's pointer to the live counter. The
// capped sum and product widen to long long first, so amounts stop at the int limits instead of
// wrapping.
int g_nYourCoin = 0;
int g_betType = 0;

// Each counter is reached by its name and through the pointer in its kKinds row. A new one also
// needs a BetKind value, a row and a higher kBetKindCount; without the row, clearBetLedger would
// leave its stake standing.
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
// One row per kind, by code: key, art stem, name, multiplier, counter; stack spot; area place and
// bubble rotation; when its area takes bets; dialog and bubble places.
const BetKindInfo kKinds[kBetKindCount + 1] = {
    {"", "", "", 0, nullptr, {0, 0}, {0, 0, 0}, BetAccepts::Always, {0, 0}, {0, 0}},
    {"PassLine",
     "passline",
     "PASS LINE",
     1,
     &g_nPassLineBets,
     {528, 0},
     {-188, -99, 0},
     BetAccepts::NoPoint,
     {300, 300},
     {460, 180}},
    {"DontPass",
     "DontPass",
     "Don't Pass Bar",
     1,
     &g_nDontPassBets,
     {465, 383},
     {-188.5f, 52, 0},
     BetAccepts::NoPoint,
     {310, 310},
     {470, 250}},
    {"Field",
     "Field",
     "Field",
     1,
     &g_nFieldBets,
     {503, 308},
     {-188, 172, 0},
     BetAccepts::Always,
     {300, 390},
     {460, 320}},
    {"Come", "Come", "Come", 1, &g_nComeBets, {551, 215}, {-188, 352, 0}, BetAccepts::PointOn, {300, 490}, {460, 420}},
    {"DontComeBar",
     "Dontcomebar",
     "Don't Come Bar",
     1,
     &g_nDontComeBarBets,
     {758, 77},
     {244, 550, 0},
     BetAccepts::PointOn,
     {600, 490},
     {760, 540}},
    {"Big6", "Big6", "Big6", 1, &g_nBig6Bets, {761, 375}, {245, 28, 0}, BetAccepts::Always, {600, 300}, {760, 250}},
    {"Big8", "Big8", "Big8", 1, &g_nBig8Bets, {826, 311}, {286, 88, 0}, BetAccepts::Always, {650, 300}, {810, 310}},
    {"Rec4",
     "rec4",
     "Number 4",
     2,
     &g_nRec4Bets,
     {236, 137},
     {-273, 554, 180},
     BetAccepts::PointOn,
     {480, 490},
     {320, 540}},
    {"Rec5",
     "rec5",
     "Number 5",
     2,
     &g_nRec5Bets,
     {326, 137},
     {-187, 550, 180},
     BetAccepts::PointOn,
     {580, 490},
     {420, 540}},
    {"Rec6",
     "rec6",
     "Number 6",
     2,
     &g_nRec6Bets,
     {412, 137},
     {-101, 550, 180},
     BetAccepts::PointOn,
     {660, 490},
     {500, 540}},
    {"Rec8",
     "rec8",
     "Number 8",
     2,
     &g_nRec8Bets,
     {497, 137},
     {-16, 550, 180},
     BetAccepts::PointOn,
     {740, 490},
     {580, 540}},
    {"Rec9",
     "rec9",
     "Number 9",
     2,
     &g_nRec9Bets,
     {585, 137},
     {70, 550, 0},
     BetAccepts::PointOn,
     {420, 490},
     {580, 540}},
    {"Rec10",
     "rec10",
     "Number 10",
     2,
     &g_nRec10Bets,
     {671, 137},
     {155.5f, 550, 0},
     BetAccepts::PointOn,
     {510, 490},
     {670, 540}},
    {"7to1",
     "7to1",
     "Hard 4",
     7,
     &g_n7to1Bets,
     {41, 324},
     {-467, 170, 180},
     BetAccepts::Always,
     {290, 290},
     {130, 310}},
    {"7to1_1",
     "7to1_1",
     "Hard 10",
     7,
     &g_n7to1_1Bets,
     {127, 324},
     {-383.5f, 170, 180},
     BetAccepts::Always,
     {380, 290},
     {220, 310}},
    {"9to1",
     "9to1",
     "Hard 6",
     9,
     &g_n9to1Bets,
     {41, 278},
     {-467, 269, 180},
     BetAccepts::Always,
     {290, 290},
     {130, 340}},
    {"9to1_1",
     "9to1_1",
     "Hard 8",
     9,
     &g_n9to1_1Bets,
     {127, 278},
     {-383.5f, 269, 180},
     BetAccepts::Always,
     {380, 490},
     {220, 340}},
    {"15to1",
     "15to1",
     "One time 3",
     15,
     &g_n15to1Bets,
     {41, 421},
     {-467, -25, 180},
     BetAccepts::Always,
     {290, 290},
     {130, 210}},
    {"15to1_1",
     "15to1_1",
     "One time 11",
     15,
     &g_n15to1_1Bets,
     {127, 421},
     {-383.5f, -25, 180},
     BetAccepts::Always,
     {380, 290},
     {220, 210}},
    {"30to1",
     "30to1",
     "One time 2",
     30,
     &g_n30to1Bets,
     {41, 377},
     {-467, 75, 180},
     BetAccepts::Always,
     {290, 290},
     {130, 260}},
    {"30to1_1",
     "30to1_1",
     "One time 12",
     30,
     &g_n30to1_1Bets,
     {127, 377},
     {-383.5f, 75, 180},
     BetAccepts::Always,
     {380, 290},
     {220, 260}},
    {"Seuen",
     "Seuen",
     "Any Seven",
     4,
     &g_nSeuenBets,
     {78, 232},
     {-468.5f, 370, 180},
     BetAccepts::Always,
     {370, 290},
     {210, 390}},
    {"Craps",
     "Craps",
     "Any Craps",
     3,
     &g_nCrapsBets,
     {78, 471},
     {-468.5f, -105, 180},
     BetAccepts::Always,
     {370, 290},
     {210, 150}},
    {"CE", "CE", "C and E", 7, &g_nCEBets, {241, 468}, {-298, -105, 180}, BetAccepts::Always, {460, 290}, {300, 190}},
};
}  // namespace

// The reference is valid for any code: 0, -3 and 25 give the empty row, whose multiplier is 0 and
// whose counter is null, while 24 gives the "CE" row.
const BetKindInfo& betKind(int code) {
  if (code < 1 || code > kBetKindCount) return kKinds[0];
  return kKinds[code];
}

// Points at the global itself, so a write through it changes the ledger at once. Check for null
// before using it when the code may be kBetNone.
int* betCounter(int code) { return betKind(code).counter; }

void clearBetLedger() {
  // Starts at 1 because row 0 has a null counter. Each later row must name one: a row left out of
  // the initialiser would be zero-filled, and this loop would write through null. The balance is
  // not touched.
  for (int k = 1; k <= kBetKindCount; ++k) *kKinds[k].counter = 0;
}

int addCoinsCapped(int a, int b) {
  // One operand is widened before the addition, since overflow in int arithmetic is undefined. For
  // example, 2147483000 + 1000 gives 2147484000 here and is returned as 2147483647.
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  // Reached when both amounts are negative; b may be negative to subtract.
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

int multiplyCoinsCapped(int a, int b) {
  // The product of two 32-bit ints fits in 64 bits, so the checks below see the true value:
  // 100000000 x 30 is 3000000000 and comes back as 2147483647.
  const long long product = static_cast<long long>(a) * b;
  if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(product);
}

// Spelled out case by case because 7 has no spot, so no single offset fits: 6 maps to code 10 (4
// more), but 8 maps to code 11 (3 more).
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
      // The same value as kBetNone, so passing it on to betCounter gives null and to betKind the
      // empty row.
      return 0;
  }
}
