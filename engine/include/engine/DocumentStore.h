// DocumentStore.h - one small file of the game's own (a property list) with a write-behind writer.
//
// The settings, the local high scores and the table statistics each live in one such file. The
// owner keeps its values in memory and hands the store a snapshot whenever they change; one writer
// thread shared by every open store (joined when the last one closes) serialises the snapshot and
// replaces the file through a temporary file, fsync and rename,
// so a crash at any moment leaves either the old or the new file. Only the latest snapshot is
// written when several arrive while the writer is busy. A build without threads writes on the
// caller's thread when the snapshot is handed over.
//
// What `open` finds at the path decides the run; the store never writes over data it could not read:
// - nothing there (no such file): a first start (Fresh), written from then on;
// - a file the owner's reader accepts: Loaded;
// - a file the reader rejects (damaged): renamed to "<file>.bad" (".bad.2" ... ".bad.9" when
//   taken; with all nine taken the oldest copy gives way) and logged (SetAside), then a first
//   start written from then on; when it cannot be moved the run keeps its values in memory
//   (InMemory) and the file stays as it is;
// - a file that cannot be read, is larger than the limit, or is no regular file (folder, device,
//   FIFO): logged once, left as it is, InMemory.
// A symbolic link at the path is followed: the file it names is read and replaced, the link stays.
//
// One running game per folder: the first store to open takes an advisory lock on the folder of its
// file (shared by every store of the process in that folder). When another process holds it, the
// store reads what is there and writes nothing (lockedElsewhere; nothing is set aside either).
// Holding the lock, the store removes the temporary files of killed writes when it opens: no live
// process owns them. A write that fails (full disk, I/O error, a folder made read-only) is logged
// once per cause and its snapshot kept: it is written again with the next snapshot of any store,
// and at the close. Log lines start with the store's name ("settings: ...").
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class DocumentStore {
 public:
  /// What `open` found.
  enum class Opened {
    InMemory,  // no path, or a file left alone: nothing is written this run
    Fresh,     // no file yet: written from now on
    Loaded,    // the file was read
    SetAside,  // the file was damaged and moved aside (see setAsidePath); written from now on
  };
  /// Parses the file's bytes into the owner's values; false when they are damaged.
  using Reader = std::function<bool(const char* data, size_t size)>;
  /// Makes the file's contents from a snapshot; runs on the writer thread.
  using Snapshot = std::function<std::string()>;

  /// `name` starts the store's log lines ("settings", "scores", ...).
  explicit DocumentStore(std::string name, size_t maxBytes = 1 << 20);
  ~DocumentStore();
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  /// Closes what is open, then reads `path` through `read` and writes there from now on, as
  /// described above. An empty path keeps the values in memory.
  Opened open(const std::string& path, const Reader& read);
  /// Called by a reader that rejects the file: what is damaged, for the log line that sets the
  /// file aside ("the key \"table\" appears twice").
  void noteDamage(std::string what) { m_damage = std::move(what); }
  /// Writes the snapshot handed over last (waiting for it) and stops the writer.
  void close();

  const std::string& path() const { return m_path; }
  Opened opened() const { return m_opened; }
  /// Where the damaged file went, when `opened()` is SetAside.
  const std::string& setAsidePath() const { return m_setAside; }
  /// Whether snapshots reach the file (false without a path and when `open` left the file alone).
  bool writesToFile() const { return m_writable; }
  /// Why `open` left the file at the path alone and keeps the values in memory, in a few words
  /// ("not a regular file", "too large", the system's words); empty when it did not (no path, a
  /// file read or started, or another game's lock).
  const std::string& leftAlone() const { return m_leftAlone; }

  /// Hands a snapshot to the writer and returns at once (a build without threads writes it now).
  /// Without a file it is dropped.
  void save(Snapshot snapshot);
  /// Waits until every snapshot handed over is written.
  void waitUntilWritten();
  /// Files written (or attempted) so far by this store.
  int writesCompleted() const;
  /// Whether the last write failed (logged once per cause). The failed snapshot is written again
  /// with the next snapshot any store hands over, and when the store closes.
  bool lastWriteFailed() const;
  /// errno of the last write when it failed (ENOSPC, EIO, EACCES...), else 0.
  int lastWriteError() const;
  /// Whether another running process holds the folder's lock: the file was read, and nothing is
  /// written this run.
  bool lockedElsewhere() const { return m_lockedElsewhere; }
  /// Stores whose last write failed, closed ones included (a host's exit status).
  static int unsavedStores();
  /// Files written so far by every store of the process (a host that copies the folder elsewhere
  /// after each write watches it).
  static int writesOfAllStores();

  /// A fork of a process whose stores write: call `beforeFork` just before fork() (it waits until
  /// the writer has finished the file it was writing and keeps it from taking the next snapshot,
  /// so a snapshot handed over may still be waiting), then in the process that goes on
  /// `afterForkInParent`, or in the new one `afterForkInChild`: a fork copies no thread, so the
  /// child starts a writer of its own and hands it, for every open store, the last snapshot handed
  /// over, so that the files become the child's. Tests that fork the game at a frame use it; a
  /// build without threads has nothing to do.
  static void beforeFork();
  static void afterForkInParent();
  static void afterForkInChild();

 private:
  struct Writer;
  void startWriter();
  void stopWriter();
  void write(const std::string& path, const Snapshot& snapshot);
  void retryFailed();
  bool moveAside(const std::string& path);

  const std::string m_name;
  const size_t m_maxBytes;
  std::string m_path;
  std::string m_setAside;
  std::string m_leftAlone;
  std::string m_damage;  // what the reader found damaged, during open
  Opened m_opened = Opened::InMemory;
  bool m_writable = false;
  std::string m_lockKey;  // the folder lock this store holds a use of
  bool m_lockHeld = false;
  bool m_lockedElsewhere = false;

  // Guarded by the writer's mutex.
  Snapshot m_pending;
  Snapshot m_last;    // the snapshot handed over last (written again after a fork)
  Snapshot m_failed;  // the snapshot whose write failed last, until one succeeds
  bool m_writing = false;
  int m_writes = 0;
  bool m_writeFailing = false;
  int m_writeError = 0;
};

}  // namespace engine
