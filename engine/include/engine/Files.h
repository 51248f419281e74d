// Files.h - where the game's asset files are found, and whole-file reads and atomic writes.
//
// Game code names files by their plain names ("click.wav", "Play_Bet-ipad.png"); hosts set the
// asset folder once at start-up and every loader resolves names through it. Reads take only regular
// files and never block on a FIFO or a device; writes go through a temporary file in the target's
// folder and a rename, following a symbolic link at the path so the link stays.
#pragma once

#include <cstddef>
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

  /// What a read found at the path.
  enum class ReadResult {
    Ok,          // a regular file, read whole
    Missing,     // nothing there (no such file)
    NotRegular,  // a folder, device, FIFO, socket...: not opened for reading
    TooLarge,    // a regular file above the size limit: not read
    Failed,      // there is something, but it cannot be read (permissions, I/O error, not a folder)
  };
  /// Reads a whole regular file of at most `maxBytes`; `error` receives errno when it fails.
  static ReadResult readRegularFile(const std::string& path, std::vector<char>& bytes, size_t maxBytes,
                                    int* error = nullptr);
  /// Reads a whole regular file; false when it cannot be read.
  static bool readFile(const std::string& path, std::vector<char>& bytes);

  /// Writes `data` to `path` through a temporary file, fsync and rename; false on failure. A
  /// symbolic link at `path` is followed (the file it names is replaced, the link stays); anything
  /// at the target other than a regular file is left alone (false). The file's mode is kept.
  /// `error` receives errno when it fails (EISDIR when something other than a file is there).
  static bool writeFileAtomic(const std::string& path, const std::string& data, int* error = nullptr);
  /// The path with symbolic links at its end followed; the path itself when it is not a link, and
  /// empty for a loop of links.
  static std::string resolveLinks(const std::string& path);
  /// Removes the temporary files that writes to `path` left behind when killed, in the target's
  /// folder; returns how many.
  static int removeTemporaryFiles(const std::string& path);

  /// Test hook: reads of exactly `path` fail with `error` as if the system refused them (0 clears).
  static void setReadFault(const std::string& path, int error);
  /// Test hook: writes of exactly `path` fail with `error` (ENOSPC, EIO...) before anything is
  /// created, as a full or failing disk does (0 clears).
  static void setWriteFault(const std::string& path, int error);

  /// Folder locks: one running game per folder of stored files. The lock is an advisory lock on
  /// the folder itself (flock), so it covers every file in it and ends with the process however
  /// it ends. Stores of one process share it: it is taken by the first and dropped by the last.
  enum class FolderLock {
    Held,       // this process holds it (or the folder cannot be locked at all: nothing to share)
    Elsewhere,  // another running process holds it
  };
  /// Takes (or shares) the lock of `folder` ("" is the working folder); `key` receives what
  /// unlockFolder takes (the folder's real path).
  static FolderLock lockFolder(const std::string& folder, std::string& key);
  /// Drops one use of a lock that lockFolder found Held.
  static void unlockFolder(const std::string& key);
  /// "dir/" for "dir/name", "" for a bare name.
  static std::string folderOf(const std::string& path);
};

}  // namespace engine
