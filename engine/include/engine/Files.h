// Files.h - where the game's asset files are found.
//
// Game code names files by their plain names ("click.wav", "Play_Bet-ipad.png"); hosts set the
// asset folder once at start-up and every loader resolves names through it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Files {
 public:
  /// Sets the folder that plain file names are resolved against.
  static void setAssetRoot(const std::string& folder);
  static const std::string& assetRoot();
  /// Full path of an asset (absolute paths are returned unchanged).
  static std::string fullPath(const std::string& file);
  static bool exists(const std::string& path);
  /// Reads a whole file; false when it cannot be read.
  static bool readFile(const std::string& path, std::vector<char>& bytes);
  /// Writes `data` to `path` through a temporary file, fsync and rename; false on failure.
  static bool writeFileAtomic(const std::string& path, const std::string& data);
};

}  // namespace engine
