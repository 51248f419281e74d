// GB2ShapeCache.h - physics shapes read from shape files, kept for the life of the process.
//
// A shape file is a property list with named bodies; each body is a list of fixtures (convex
// polygons or circles, in points relative to the body sprite's anchor point) and that anchor
// point. Polygons are converted to world units and scaled by g_rSMin, so that a body built from
// them matches its sprite drawn at scale g_rSMin; circles are converted but not scaled. Bad files
// are reported through the engine's assertion log and register nothing.
#pragma once

#include <box2d/box2d.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"

/// One fixture of a body; owns its shape and the rest of the list behind it.
class FixtureDef {
 public:
  FixtureDef() = default;
  ~FixtureDef();
  FixtureDef(const FixtureDef&) = delete;
  FixtureDef& operator=(const FixtureDef&) = delete;

  FixtureDef* next = nullptr;
  b2FixtureDef fixture;
};

/// One named body: its fixtures in file order and its sprite's anchor point.
class BodyDef {
 public:
  BodyDef() = default;
  ~BodyDef() { delete fixtures; }
  BodyDef(const BodyDef&) = delete;
  BodyDef& operator=(const BodyDef&) = delete;

  FixtureDef* fixtures = nullptr;
  engine::Point anchorPoint;
};

class GB2ShapeCache {
 public:
  static GB2ShapeCache* sharedGB2ShapeCache();

  /// Reads a shape file (relative to the assets) and registers (or replaces) every body in it.
  /// A file added before is not read again while its bodies are the ones it registered and the
  /// scales it was converted with hold (the files are assets: they do not change while the game
  /// runs; `reset` forgets them).
  void addShapesWithFile(const std::string& plist);
  /// Creates the named body's fixtures on `body`, in list order; nothing for an unknown name.
  void addFixturesToBody(b2Body* body, const std::string& shape);
  /// The named body's anchor point; (0, 0) for an unknown name.
  engine::Point anchorPointForShape(const std::string& shape);
  /// Deletes every definition.
  void reset();

  /// The definition registered under `shape`, or null.
  const BodyDef* bodyDef(const std::string& shape) const;

 private:
  GB2ShapeCache() = default;
  std::map<std::string, BodyDef*> bodies;
  float ptmRatio = 32.f;
  // What each file registered, at which scales, and the file each body came from last.
  struct Added {
    float spriteScale = 1.f, contentScale = 1.f;
    float ptmRatio = 32.f;
    std::vector<std::string> bodies;
  };
  std::map<std::string, Added> added;
  std::map<std::string, std::string> bodyFile;
};
