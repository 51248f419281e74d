// Globals.h - the bet kinds, the bet ledger, the balance and the dialog request flags.
//
// All of these are plain globals shared by the table screen and the bet dialog; everything runs
// on the engine's single thread, so nothing is locked.
#pragma once

#include "BetKinds.h"
#include "TableLayout.h"

/// The balance (bankroll) in coins.
extern int g_nYourCoin;
/// Code of the kind the dialog or a placement addresses; 0 for none.
extern int g_betType;

// Coins staked on each kind.
extern int g_nPassLineBets;
extern int g_nDontPassBets;
extern int g_nFieldBets;
extern int g_nComeBets;
extern int g_nDontComeBarBets;
extern int g_nBig6Bets;
extern int g_nBig8Bets;
extern int g_nRec4Bets;
extern int g_nRec5Bets;
extern int g_nRec6Bets;
extern int g_nRec8Bets;
extern int g_nRec9Bets;
extern int g_nRec10Bets;
extern int g_n7to1Bets;
extern int g_n7to1_1Bets;
extern int g_n9to1Bets;
extern int g_n9to1_1Bets;
extern int g_n15to1Bets;
extern int g_n15to1_1Bets;
extern int g_n30to1Bets;
extern int g_n30to1_1Bets;
extern int g_nSeuenBets;
extern int g_nCrapsBets;
extern int g_nCEBets;

/// Requests from the bet dialog's buttons, served and cleared by the table's frame step.
extern bool g_bClickDlgBet;
extern bool g_bClickDlgRemoveBet;

/// Everything the game knows of one bet kind, in one row: its rules (from kKindRules) and its
/// ledger counter (where its pictures go: kindPlaces).
struct BetKindInfo {
  const char* key;   // the kind's name stem in scene dumps, e.g. "PassLine"
  const char* name;  // the name the player reads, e.g. "PASS LINE"
  int multiplier;    // a win credits counter x multiplier
  int* counter;      // the ledger counter
  BetAccepts accepts;
};

static_assert(table_layout::kKindCount == kBetKindCount, "TableLayout.json lists every kind");

/// Where kind `code`'s pictures go: its art stem, stack spot, highlight and dialog places
/// (TableLayout.json); the empty entry for a code outside 1..24.
inline const table_layout::KindPlaces& kindPlaces(int code) {
  return table_layout::kKindPlaces[code >= 1 && code <= kBetKindCount ? code : 0];
}

/// The table of kinds, indexed by code 1..24 (entry 0 is empty).
const BetKindInfo& betKind(int code);
/// The ledger counter of a kind; null for a code outside 1..24.
int* betCounter(int code);
/// The number kind (Rec4 ... Rec10) whose spot shows point number `n`: the puck, a come stack;
/// 0 for a number without one (12).
int numberKind(int n);
/// Sets every ledger counter to 0.
void clearBetLedger();
/// a + b, or the largest int when the sum would overflow (amounts never wrap).
int addCoinsCapped(int a, int b);
/// a * b for non-negative a and b, capped at the largest int.
int multiplyCoinsCapped(int a, int b);
