// BetKinds.h - the list of bet kinds as an X-macro: X(Stem, code).
//
// The table screen has five argument-free members per kind (so each can be a call step of an
// action sequence): create<Stem>Bet, moveing<Stem>Bet, adding<Stem>Bet, remove<Stem>Bet and
// remove<Stem>BetWithLose. They are declared and defined from this one list.
#pragma once

#define CRAPS_BET_KINDS(X) \
  X(PassLine, 1)           \
  X(DontPass, 2)           \
  X(Field, 3)              \
  X(Come, 4)               \
  X(DontComeBar, 5)        \
  X(Big6, 6)               \
  X(Big8, 7)               \
  X(Rec4, 8)               \
  X(Rec5, 9)               \
  X(Rec6, 10)              \
  X(Rec8, 11)              \
  X(Rec9, 12)              \
  X(Rec10, 13)             \
  X(7to1, 14)              \
  X(7to1_1, 15)            \
  X(9to1, 16)              \
  X(9to1_1, 17)            \
  X(15to1, 18)             \
  X(15to1_1, 19)           \
  X(30to1, 20)             \
  X(30to1_1, 21)           \
  X(Seuen, 22)             \
  X(Craps, 23)             \
  X(CE, 24)
