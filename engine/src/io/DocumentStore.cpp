// DocumentStore.cpp - reading one document file, moving a damaged one aside, the writer thread.
#include "engine/DocumentStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace {
// A browser build without threads writes on the caller's thread, when a snapshot is handed over.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

std::atomic<int> g_allWrites{0};
std::atomic<int> g_unsaved{0};  // stores whose last write failed, closed ones included

// Damaged copies kept beside a file: "<file>.bad" ... "<file>.bad.9"; the oldest goes first.
constexpr int kDamagedCopies = 9;
std::string damagedName(const std::string& target, int i) {
  return target + ".bad" + (i == 1 ? std::string() : "." + std::to_string(i));
}
}  // namespace

DocumentStore::DocumentStore(std::string name, size_t maxBytes) : m_name(std::move(name)), m_maxBytes(maxBytes) {}

DocumentStore::~DocumentStore() { close(); }

int DocumentStore::writesOfAllStores() { return g_allWrites.load(); }

int DocumentStore::unsavedStores() { return g_unsaved.load(); }

// The first free name of the damaged copies; when every name is taken by an earlier copy, the
// copy set aside longest ago (the oldest change time: a rename sets it) is dropped for the new one.
bool DocumentStore::moveAside(const std::string& path) {
  const std::string target = Files::resolveLinks(path);
  const std::string damaged = path + (m_damage.empty() ? std::string() : " (" + m_damage + ")");
  std::string oldest;
  struct timespec oldestTime {};
  for (int i = 1; i <= kDamagedCopies && !target.empty(); ++i) {
    const std::string aside = damagedName(target, i);
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0) {
      const bool older = oldest.empty() || st.st_ctim.tv_sec < oldestTime.tv_sec ||
                         (st.st_ctim.tv_sec == oldestTime.tv_sec && st.st_ctim.tv_nsec < oldestTime.tv_nsec);
      if (S_ISREG(st.st_mode) && older) {
        oldest = aside;
        oldestTime = st.st_ctim;
      }
      continue;
    }
    if (errno != ENOENT) continue;
    if (::rename(target.c_str(), aside.c_str()) != 0) break;
    logDebug("%s: %s is damaged; kept as %s, starting as on a first start", m_name.c_str(), damaged.c_str(),
             aside.c_str());
    m_setAside = aside;
    return true;
  }
  // Renaming over the oldest copy replaces it in one step.
  if (!oldest.empty() && ::rename(target.c_str(), oldest.c_str()) == 0) {
    logDebug("%s: %s is damaged; kept as %s in place of the oldest damaged copy, starting as on a first start",
             m_name.c_str(), damaged.c_str(), oldest.c_str());
    m_setAside = oldest;
    return true;
  }
  logDebug("%s: %s is damaged and cannot be moved aside; left as it is, %s kept in memory this run", m_name.c_str(),
           damaged.c_str(), m_name.c_str());
  return false;
}

DocumentStore::Opened DocumentStore::open(const std::string& path, const Reader& read) {
  close();
  m_path = path;
  m_setAside.clear();
  m_leftAlone.clear();
  m_damage.clear();
  m_opened = Opened::InMemory;
  if (path.empty()) return m_opened;
  const char* name = m_name.c_str();
  // Another running game writes this folder: its files are read, and nothing is written here.
  const std::string resolved = Files::resolveLinks(path);
  if (Files::lockFolder(Files::folderOf(resolved.empty() ? path : resolved), m_lockKey) ==
      Files::FolderLock::Elsewhere) {
    m_lockKey.clear();
    m_lockedElsewhere = true;
    logDebug("%s: another running game writes the folder of %s; %s kept in memory this run", name, path.c_str(), name);
  } else {
    m_lockHeld = true;
  }
  std::vector<char> bytes;
  int error = 0;
  Opened found = Opened::Fresh;
  switch (Files::readRegularFile(path, bytes, m_maxBytes, &error)) {
    case Files::ReadResult::Missing:
      break;  // a first start
    case Files::ReadResult::Ok:
      found = Opened::Loaded;
      if (!read(bytes.data(), bytes.size())) {
        if (m_lockedElsewhere) return m_opened;
        if (!moveAside(path)) {
          m_leftAlone = "damaged, and it cannot be moved aside";
          return m_opened;
        }
        found = Opened::SetAside;
      }
      break;
    case Files::ReadResult::NotRegular:
      logDebug("%s: %s is not a regular file; left as it is, %s kept in memory this run", name, path.c_str(), name);
      if (!m_lockedElsewhere) m_leftAlone = "not a regular file";
      return m_opened;
    case Files::ReadResult::TooLarge:
      logDebug("%s: %s is larger than %zu bytes; left as it is, %s kept in memory this run", name, path.c_str(),
               m_maxBytes, name);
      if (!m_lockedElsewhere) m_leftAlone = "too large";
      return m_opened;
    case Files::ReadResult::Failed:
      logDebug("%s: cannot read %s (%s); left as it is, %s kept in memory this run", name, path.c_str(),
               std::strerror(error), name);
      if (!m_lockedElsewhere) m_leftAlone = std::strerror(error);
      return m_opened;
  }
  if (m_lockedElsewhere) {
    m_opened = found;  // what is there, read; nothing written
    return m_opened;
  }
  // Holding the folder's lock, no live process owns a temporary file here: they are leftovers.
  if (const int removed = Files::removeTemporaryFiles(path))
    logDebug("%s: removed %d temporary file(s) of interrupted writes beside %s", name, removed, path.c_str());
  m_opened = found;
  startWriter();
  return m_opened;
}

void DocumentStore::close() {
  if (m_writable) {
    waitUntilWritten();
    retryFailed();  // the last chance of a snapshot whose write failed
    waitUntilWritten();
    stopWriter();
  }
  if (m_lockHeld) Files::unlockFolder(m_lockKey);
  m_lockHeld = false;
  m_lockedElsewhere = false;
  m_lockKey.clear();
  m_writable = false;
  m_path.clear();
  m_leftAlone.clear();
  m_opened = Opened::InMemory;
}

// One writer thread serves every open store (the settings, the scores, the statistics): it runs
// while at least one store writes to a file and is joined when the last one closes.
struct DocumentStore::Writer {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<DocumentStore*> queue;     // stores with a snapshot waiting, each once
  std::vector<DocumentStore*> failing;  // open stores whose last write failed, kept for a retry
  std::vector<DocumentStore*> writing;  // the stores that write to a file
  std::thread thread;
  int users = 0;
  bool stop = false;
  bool paused = false;   // takes no new snapshot (a fork is coming)
  bool started = false;  // the thread has come into its loop

  static Writer& shared() {
    static Writer* writer = new Writer();  // never destroyed: stores may close during exit
    return *writer;
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    started = true;
    idle.notify_all();
    for (;;) {
      wake.wait(lock, [this] { return (!queue.empty() && !paused) || stop; });
      if (queue.empty()) break;  // stopping with nothing left to write
      DocumentStore* store = queue.front();
      queue.pop_front();
      Snapshot snapshot = std::move(store->m_pending);
      store->m_pending = nullptr;
      store->m_writing = true;
      const std::string path = store->m_path;
      lock.unlock();
      store->write(path, snapshot);
      lock.lock();
      store->m_writing = false;
      idle.notify_all();
    }
  }

  // Hands each failing store other than `except` its failed snapshot again (the mutex is held).
  void requeueFailing(DocumentStore* except) {
    for (DocumentStore* store : failing) {
      if (store == except || store->m_pending || !store->m_failed) continue;
      store->m_pending = store->m_failed;
      queue.push_back(store);
    }
  }
};

// A store's snapshot is written, and so is the failed snapshot of every other store: any write
// is the next chance of one that failed.
void DocumentStore::save(Snapshot snapshot) {
  if (!m_writable || !snapshot) return;
  Writer& w = Writer::shared();
  if (!kWriterThread) {
    write(m_path, snapshot);
    std::vector<DocumentStore*> retry;
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      retry = w.failing;
    }
    for (DocumentStore* store : retry)
      if (store != this && store->m_failed) store->write(store->m_path, Snapshot(store->m_failed));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!m_pending) w.queue.push_back(this);
    m_last = snapshot;
    m_pending = std::move(snapshot);  // an older snapshot not yet written is replaced
    w.requeueFailing(this);
  }
  w.wake.notify_one();
}

void DocumentStore::retryFailed() {
  Snapshot failed;
  {
    std::lock_guard<std::mutex> lock(Writer::shared().mutex);
    failed = m_failed;
  }
  if (failed) save(std::move(failed));
}

void DocumentStore::waitUntilWritten() {
  if (!m_writable || !kWriterThread) return;
  Writer& w = Writer::shared();
  std::unique_lock<std::mutex> lock(w.mutex);
  w.idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

int DocumentStore::writesCompleted() const {
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return m_writes;
}

bool DocumentStore::lastWriteFailed() const {
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return m_writeFailing;
}

int DocumentStore::lastWriteError() const {
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return m_writeFailing ? m_writeError : 0;
}

void DocumentStore::startWriter() {
  m_writable = true;
  Writer& w = Writer::shared();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (m_writeFailing) --g_unsaved;  // a new run of this store: what an earlier one failed is its past
  m_writeFailing = false;
  m_writeError = 0;
  m_failed = nullptr;
  m_last = nullptr;
  if (!kWriterThread) return;
  w.writing.push_back(this);
  if (w.users++ == 0) {
    w.stop = false;
    w.thread = std::thread([&w] { w.loop(); });
  }
}

void DocumentStore::stopWriter() {
  m_writable = false;
  Writer& w = Writer::shared();
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.failing.erase(std::remove(w.failing.begin(), w.failing.end(), this), w.failing.end());
    m_failed = nullptr;
    m_last = nullptr;
    if (!kWriterThread) return;
    w.writing.erase(std::remove(w.writing.begin(), w.writing.end(), this), w.writing.end());
    if (--w.users > 0) return;
    w.stop = true;
    finished = std::move(w.thread);
  }
  w.wake.notify_one();
  if (finished.joinable()) finished.join();
}

void DocumentStore::beforeFork() {
  if (!kWriterThread) return;
  // The writer finishes the file it is writing and takes no other: a fork copies no thread, and a
  // thread in the middle of a write may hold locks of the memory allocator the child then needs.
  Writer& w = Writer::shared();
  std::unique_lock<std::mutex> lock(w.mutex);
  w.paused = true;
  w.idle.wait(lock, [&w] {
    return std::none_of(w.writing.begin(), w.writing.end(), [](DocumentStore* s) { return s->m_writing; });
  });
  lock.release();  // held across the fork
}

void DocumentStore::afterForkInParent() {
  if (!kWriterThread) return;
  Writer& w = Writer::shared();
  w.paused = false;
  w.mutex.unlock();
  w.wake.notify_one();
}

void DocumentStore::afterForkInChild() {
  if (!kWriterThread) return;
  Writer& w = Writer::shared();
  // Only the thread that forked is here: the parent's writer, and whatever it waited on, is not.
  // The mutex (locked by beforeFork) and the condition variables are made anew, the thread
  // handle forgotten (it names a thread of the parent).
  new (&w.mutex) std::mutex();
  new (&w.wake) std::condition_variable();
  new (&w.idle) std::condition_variable();
  new (&w.thread) std::thread();
  std::unique_lock<std::mutex> lock(w.mutex);
  w.queue.clear();
  for (DocumentStore* store : w.writing) {
    store->m_writing = false;
    store->m_pending = store->m_last ? store->m_last : store->m_failed;
    if (store->m_pending) w.queue.push_back(store);
  }
  w.stop = false;
  w.paused = false;
  if (w.users == 0) return;
  // Once the thread is in its loop, it is past starting up (which allocates): the next fork may
  // then come at once.
  w.started = false;
  w.thread = std::thread([&w] { w.loop(); });
  w.idle.wait(lock, [&w] { return w.started; });
}

// Writes one snapshot; the caller's thread in a build without threads, else the writer's.
// A failed snapshot is kept for the next write of any store and for the close.
void DocumentStore::write(const std::string& path, const Snapshot& snapshot) {
  int error = 0;
  const bool ok = Files::writeFileAtomic(path, snapshot(), &error);
  bool logIt = false;
  {
    Writer& w = Writer::shared();
    std::lock_guard<std::mutex> lock(w.mutex);
    logIt = !ok && (!m_writeFailing || error != m_writeError);  // once per cause
    if (ok != !m_writeFailing) g_unsaved += ok ? -1 : 1;
    const auto listed = std::find(w.failing.begin(), w.failing.end(), this);
    if (ok) {
      if (listed != w.failing.end()) w.failing.erase(listed);
      m_failed = nullptr;
    } else {
      if (listed == w.failing.end()) w.failing.push_back(this);
      if (!m_pending) m_failed = snapshot;  // a newer snapshot waiting supersedes it
    }
    m_writeFailing = !ok;
    m_writeError = ok ? 0 : error;
    ++m_writes;
  }
  ++g_allWrites;
  if (logIt) logDebug("%s: cannot write %s (%s)", m_name.c_str(), path.c_str(), std::strerror(error));
}

}  // namespace engine
