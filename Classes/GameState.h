// GameState.h - the table's play states: what the table screen is doing, and what its record keeps.
#pragma once

/// Play states, held in PlayLayer::m_nState and in the table's record.
enum GameState {
  kGameStateBet = 0,
  kGameStateRoll = 1,
  kGameStateResult = 2,
};
