// DocumentStore.cpp - reading one document file, moving a damaged one aside, the writer thread.
#include "engine/DocumentStore.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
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
}  // namespace

DocumentStore::DocumentStore(std::string name, size_t maxBytes) : m_name(std::move(name)), m_maxBytes(maxBytes) {}

DocumentStore::~DocumentStore() { close(); }

int DocumentStore::writesOfAllStores() { return g_allWrites.load(); }

bool DocumentStore::moveAside(const std::string& path) {
  const std::string target = Files::resolveLinks(path);
  for (int i = 1; i <= 9 && !target.empty(); ++i) {
    const std::string aside = target + ".bad" + (i == 1 ? std::string() : "." + std::to_string(i));
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
    if (::rename(target.c_str(), aside.c_str()) != 0) break;
    logDebug("%s: %s is damaged; kept as %s, starting as on a first start", m_name.c_str(), path.c_str(),
             aside.c_str());
    m_setAside = aside;
    return true;
  }
  logDebug("%s: %s is damaged and cannot be moved aside; left as it is, %s kept in memory this run", m_name.c_str(),
           path.c_str(), m_name.c_str());
  return false;
}

DocumentStore::Opened DocumentStore::open(const std::string& path, const Reader& read) {
  close();
  m_path = path;
  m_setAside.clear();
  m_opened = Opened::InMemory;
  if (path.empty()) return m_opened;
  const char* name = m_name.c_str();
  std::vector<char> bytes;
  int error = 0;
  Opened found = Opened::Fresh;
  switch (Files::readRegularFile(path, bytes, m_maxBytes, &error)) {
    case Files::ReadResult::Missing:
      break;  // a first start
    case Files::ReadResult::Ok:
      found = Opened::Loaded;
      if (!read(bytes.data(), bytes.size())) {
        if (!moveAside(path)) return m_opened;
        found = Opened::SetAside;
      }
      break;
    case Files::ReadResult::NotRegular:
      logDebug("%s: %s is not a regular file; left as it is, %s kept in memory this run", name, path.c_str(), name);
      return m_opened;
    case Files::ReadResult::TooLarge:
      logDebug("%s: %s is larger than %zu bytes; left as it is, %s kept in memory this run", name, path.c_str(),
               m_maxBytes, name);
      return m_opened;
    case Files::ReadResult::Failed:
      logDebug("%s: cannot read %s (%s); left as it is, %s kept in memory this run", name, path.c_str(),
               std::strerror(error), name);
      return m_opened;
  }
  if (const int removed = Files::removeTemporaryFiles(path))
    logDebug("%s: removed %d temporary file(s) of interrupted writes beside %s", name, removed, path.c_str());
  m_opened = found;
  startWriter();
  return m_opened;
}

void DocumentStore::close() {
  if (m_writable) {
    waitUntilWritten();
    stopWriter();
  }
  m_writable = false;
  m_path.clear();
  m_opened = Opened::InMemory;
}

// One writer thread serves every open store (the settings, the scores, the statistics): it runs
// while at least one store writes to a file and is joined when the last one closes.
struct DocumentStore::Writer {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<DocumentStore*> queue;  // stores with a snapshot waiting, each once
  std::thread thread;
  int users = 0;
  bool stop = false;

  static Writer& shared() {
    static Writer* writer = new Writer();  // never destroyed: stores may close during exit
    return *writer;
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !queue.empty() || stop; });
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
};

void DocumentStore::save(Snapshot snapshot) {
  if (!m_writable || !snapshot) return;
  if (!kWriterThread) return write(m_path, snapshot);
  Writer& w = Writer::shared();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!m_pending) w.queue.push_back(this);
    m_pending = std::move(snapshot);  // an older snapshot not yet written is replaced
  }
  w.wake.notify_one();
}

void DocumentStore::waitUntilWritten() {
  if (!m_writable || !kWriterThread) return;
  Writer& w = Writer::shared();
  std::unique_lock<std::mutex> lock(w.mutex);
  w.idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

bool DocumentStore::idle() const {
  if (!m_writable || !kWriterThread) return true;
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return !m_pending && !m_writing;
}

int DocumentStore::writesCompleted() const {
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return m_writes;
}

bool DocumentStore::lastWriteFailed() const {
  std::lock_guard<std::mutex> lock(Writer::shared().mutex);
  return m_writeFailing;
}

void DocumentStore::startWriter() {
  m_writable = true;
  m_writeFailing = false;
  if (!kWriterThread) return;
  Writer& w = Writer::shared();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.users++ == 0) {
    w.stop = false;
    w.thread = std::thread([&w] { w.loop(); });
  }
}

void DocumentStore::stopWriter() {
  m_writable = false;
  if (!kWriterThread) return;
  Writer& w = Writer::shared();
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (--w.users > 0) return;
    w.stop = true;
    finished = std::move(w.thread);
  }
  w.wake.notify_one();
  if (finished.joinable()) finished.join();
}

// Writes one snapshot; the caller's thread in a build without threads, else the writer's.
void DocumentStore::write(const std::string& path, const Snapshot& snapshot) {
  const bool ok = Files::writeFileAtomic(path, snapshot());
  const bool logIt = !ok && !m_writeFailing;  // once per failing run
  {
    std::lock_guard<std::mutex> lock(Writer::shared().mutex);
    m_writeFailing = !ok;
    ++m_writes;
  }
  ++g_allWrites;
  if (logIt) logDebug("%s: cannot write %s", m_name.c_str(), path.c_str());
}

}  // namespace engine
