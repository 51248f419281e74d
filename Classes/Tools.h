// Tools.h - screen metrics, art file names, and the two small global services.
//
// Every position in the game is written in a 1024 x 768 landscape design space: horizontal values
// are multiplied by g_rX, vertical ones by g_rY, and sprites are scaled by g_rSMin. The metrics
// are computed once, when the loading screen is created.
#pragma once

#include <string>

#include "engine/Geometry.h"

/// The game's layout box in points: the largest centred 4:3 box of the window (every host lays
/// the game out for it and frames it with a border), so g_rX, g_rY and g_rSMin are one ratio.
extern engine::Size g_winSize;
/// Width / 1024.
extern float g_rX;
/// Height / 768.
extern float g_rY;
/// The smaller of g_rX and g_rY: the uniform sprite scale.
extern float g_rSMin;
/// Asset-class flags: only the tablet art set exists, so these never change.
extern bool isIpad;
extern bool m_fHighRes;
extern bool g_fIsIPhoneFive;

/// Computes g_winSize, g_rX, g_rY and g_rSMin from the director's window size.
void computeScreenMetrics();

class Tools {
 public:
  /// The picture file of an art name: "Main_bg0" -> "Main_bg0-ipad.png".
  static std::string imageName(const std::string& artName);
  /// The shape name inside a shape file: "passline" -> "passline-ipad".
  static std::string imageShapeName(const std::string& artName);
};

/// Plays a sound effect if the stored sound switch is on; null means "click.wav".
void play_effect(const char* file);
/// Writes a line to the platform log at debug priority with the tag "game".
void GLog(const char* text);
