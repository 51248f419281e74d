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
// One row per kind, by code: key, art stem, name, multiplier, counter; stack spot; area place and
// bubble rotation; when its area takes bets; dialog and bubble places.
const BetKindInfo kKinds[kBetKindCount + 1] = {
    {"", "", "", 0, nullptr, {0, 0}, {0, 0, 0}, BetAccepts::Always, {0, 0}, {0, 0}},
    {kKindRules[1].key,
     "passline",
     kKindRules[1].name,
     kKindRules[1].multiplier,
     &g_nPassLineBets,
     {528, 0},
     {-188, -99, 0},
     kKindRules[1].accepts,
     {300, 300},
     {460, 180}},
    {kKindRules[2].key,
     "DontPass",
     kKindRules[2].name,
     kKindRules[2].multiplier,
     &g_nDontPassBets,
     {465, 383},
     {-188.5f, 52, 0},
     kKindRules[2].accepts,
     {310, 310},
     {470, 250}},
    {kKindRules[3].key,
     "Field",
     kKindRules[3].name,
     kKindRules[3].multiplier,
     &g_nFieldBets,
     {503, 308},
     {-188, 172, 0},
     kKindRules[3].accepts,
     {300, 390},
     {460, 320}},
    {kKindRules[4].key,
     "Come",
     kKindRules[4].name,
     kKindRules[4].multiplier,
     &g_nComeBets,
     {551, 215},
     {-188, 352, 0},
     kKindRules[4].accepts,
     {300, 490},
     {460, 420}},
    {kKindRules[5].key,
     "Dontcomebar",
     kKindRules[5].name,
     kKindRules[5].multiplier,
     &g_nDontComeBarBets,
     {758, 77},
     {244, 550, 0},
     kKindRules[5].accepts,
     {600, 490},
     {760, 540}},
    {kKindRules[6].key,
     "Big6",
     kKindRules[6].name,
     kKindRules[6].multiplier,
     &g_nBig6Bets,
     {761, 375},
     {245, 28, 0},
     kKindRules[6].accepts,
     {600, 300},
     {760, 250}},
    {kKindRules[7].key,
     "Big8",
     kKindRules[7].name,
     kKindRules[7].multiplier,
     &g_nBig8Bets,
     {826, 311},
     {286, 88, 0},
     kKindRules[7].accepts,
     {650, 300},
     {810, 310}},
    {kKindRules[8].key,
     "rec4",
     kKindRules[8].name,
     kKindRules[8].multiplier,
     &g_nRec4Bets,
     {236, 137},
     {-273, 554, 180},
     kKindRules[8].accepts,
     {480, 490},
     {320, 540}},
    {kKindRules[9].key,
     "rec5",
     kKindRules[9].name,
     kKindRules[9].multiplier,
     &g_nRec5Bets,
     {326, 137},
     {-187, 550, 180},
     kKindRules[9].accepts,
     {580, 490},
     {420, 540}},
    {kKindRules[10].key,
     "rec6",
     kKindRules[10].name,
     kKindRules[10].multiplier,
     &g_nRec6Bets,
     {412, 137},
     {-101, 550, 180},
     kKindRules[10].accepts,
     {660, 490},
     {500, 540}},
    {kKindRules[11].key,
     "rec8",
     kKindRules[11].name,
     kKindRules[11].multiplier,
     &g_nRec8Bets,
     {497, 137},
     {-16, 550, 180},
     kKindRules[11].accepts,
     {740, 490},
     {580, 540}},
    {kKindRules[12].key,
     "rec9",
     kKindRules[12].name,
     kKindRules[12].multiplier,
     &g_nRec9Bets,
     {585, 137},
     {70, 550, 0},
     kKindRules[12].accepts,
     {420, 490},
     {580, 540}},
    {kKindRules[13].key,
     "rec10",
     kKindRules[13].name,
     kKindRules[13].multiplier,
     &g_nRec10Bets,
     {671, 137},
     {155.5f, 550, 0},
     kKindRules[13].accepts,
     {510, 490},
     {670, 540}},
    {kKindRules[14].key,
     "7to1",
     kKindRules[14].name,
     kKindRules[14].multiplier,
     &g_n7to1Bets,
     {41, 324},
     {-467, 170, 180},
     kKindRules[14].accepts,
     {290, 290},
     {130, 310}},
    {kKindRules[15].key,
     "7to1_1",
     kKindRules[15].name,
     kKindRules[15].multiplier,
     &g_n7to1_1Bets,
     {127, 324},
     {-383.5f, 170, 180},
     kKindRules[15].accepts,
     {380, 290},
     {220, 310}},
    {kKindRules[16].key,
     "9to1",
     kKindRules[16].name,
     kKindRules[16].multiplier,
     &g_n9to1Bets,
     {41, 278},
     {-467, 269, 180},
     kKindRules[16].accepts,
     {290, 290},
     {130, 340}},
    {kKindRules[17].key,
     "9to1_1",
     kKindRules[17].name,
     kKindRules[17].multiplier,
     &g_n9to1_1Bets,
     {127, 278},
     {-383.5f, 269, 180},
     kKindRules[17].accepts,
     {380, 490},
     {220, 340}},
    {kKindRules[18].key,
     "15to1",
     kKindRules[18].name,
     kKindRules[18].multiplier,
     &g_n15to1Bets,
     {41, 421},
     {-467, -25, 180},
     kKindRules[18].accepts,
     {290, 290},
     {130, 210}},
    {kKindRules[19].key,
     "15to1_1",
     kKindRules[19].name,
     kKindRules[19].multiplier,
     &g_n15to1_1Bets,
     {127, 421},
     {-383.5f, -25, 180},
     kKindRules[19].accepts,
     {380, 290},
     {220, 210}},
    {kKindRules[20].key,
     "30to1",
     kKindRules[20].name,
     kKindRules[20].multiplier,
     &g_n30to1Bets,
     {41, 377},
     {-467, 75, 180},
     kKindRules[20].accepts,
     {290, 290},
     {130, 260}},
    {kKindRules[21].key,
     "30to1_1",
     kKindRules[21].name,
     kKindRules[21].multiplier,
     &g_n30to1_1Bets,
     {127, 377},
     {-383.5f, 75, 180},
     kKindRules[21].accepts,
     {380, 290},
     {220, 260}},
    {kKindRules[22].key,
     "Seuen",
     kKindRules[22].name,
     kKindRules[22].multiplier,
     &g_nSeuenBets,
     {78, 232},
     {-468.5f, 370, 180},
     kKindRules[22].accepts,
     {370, 290},
     {210, 390}},
    {kKindRules[23].key,
     "Craps",
     kKindRules[23].name,
     kKindRules[23].multiplier,
     &g_nCrapsBets,
     {78, 471},
     {-468.5f, -105, 180},
     kKindRules[23].accepts,
     {370, 290},
     {210, 150}},
    {kKindRules[24].key,
     "CE",
     kKindRules[24].name,
     kKindRules[24].multiplier,
     &g_nCEBets,
     {241, 468},
     {-298, -105, 180},
     kKindRules[24].accepts,
     {460, 290},
     {300, 190}},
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
