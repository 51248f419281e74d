// DocumentStore.cpp - reading one document file, moving a damaged one aside, the writer thread.
#include "engine/DocumentStore.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

void DocumentStore::save(Snapshot snapshot) {
  if (!m_writable || !snapshot) return;
  if (!kWriterThread) return write(m_path, snapshot);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = std::move(snapshot);  // an older snapshot not yet written is replaced
  }
  m_wake.notify_one();
}

void DocumentStore::waitUntilWritten() {
  if (!m_writable || !kWriterThread) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

int DocumentStore::writesCompleted() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writes;
}

bool DocumentStore::lastWriteFailed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writeFailing;
}

void DocumentStore::startWriter() {
  m_writable = true;
  m_stop = false;
  m_writeFailing = false;
  if (kWriterThread) m_writer = std::thread([this] { writerLoop(); });
}

void DocumentStore::stopWriter() {
  m_writable = false;
  if (!m_writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  m_writer.join();
}

// Writes one snapshot; the caller's thread in a build without threads, else the writer's.
void DocumentStore::write(const std::string& path, const Snapshot& snapshot) {
  const bool ok = Files::writeFileAtomic(path, snapshot());
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!ok && !m_writeFailing) logDebug("%s: cannot write %s", m_name.c_str(), path.c_str());  // once per failing run
  m_writeFailing = !ok;
  ++m_writes;
  ++g_allWrites;
}

void DocumentStore::writerLoop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return static_cast<bool>(m_pending) || m_stop; });
    if (!m_pending) break;  // stopping with nothing left to write
    Snapshot snapshot = std::move(m_pending);
    m_pending = nullptr;
    m_writing = true;
    const std::string path = m_path;
    lock.unlock();
    write(path, snapshot);
    lock.lock();
    m_writing = false;
    m_idle.notify_all();
  }
}

}  // namespace engine
