// Tools.cpp
#include "Tools.h"

#include "GameSetting.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/String.h"

// Holds the layout scale that computeScreenMetrics() derives from the director's window, and wraps
// art names, sound effects and logging for the game.
engine::Size g_winSize(0.f, 0.f);
float g_rX = 1.0f;
float g_rY = 1.0f;
// Stays 0 until computeScreenMetrics() runs; a sprite scaled by it earlier would have no size.
float g_rSMin = 0.0f;
bool isIpad = true;
bool m_fHighRes = false;
bool g_fIsIPhoneFive = false;

void computeScreenMetrics() {
  g_winSize = engine::Director::shared().getWinSize();
  g_rX = g_winSize.width * 0.0009765625f;  // exactly 1/1024
  g_rY = g_winSize.height / 768.0f;
  if (g_rX < g_rY)
    g_rSMin = g_rX;
  else
    g_rSMin = g_rY;
}

std::string Tools::imageName(const std::string& artName) { return engine::format("%s-ipad.png", artName.c_str()); }

std::string Tools::imageShapeName(const std::string& artName) { return engine::format("%s-ipad", artName.c_str()); }

void play_effect(const char* file) {
  // The switch is read at each call, so a change applies from the next effect.
  if (!GameSetting::shared()->isEnableSound()) return;
  engine::Audio::shared().playEffect(file ? file : "click.wav");
}

void GLog(const char* text) { engine::logPlatform(3, "game", text); }
