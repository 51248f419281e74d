// Files.cpp - asset paths, whole-file reads of regular files, atomic writes through a temporary file.
#include "engine/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>

namespace engine {

namespace {
// Turns asset names into paths, reads whole regular files, replaces files through a temporary one,
// and takes advisory locks on folders. Writing and cleanup first resolve links to the same final
// target, so the temporary names made by one are recognised by the other. Failures are passed back
// as return values and errno codes. The asset root, the injected faults and the table of held
// folders are process-wide state; a mutex guards the faults and the table but not the root. A
// folder lock is taken first and later released with the key it returned.
std::string& root() {
  static std::string r;
  return r;
}

// Holds one injected error at a time; setting another replaces it, and error 0 turns it off. The
// path is compared as plain text before links are resolved, so a different spelling of the same
// file does not trigger it.
struct Fault {
  std::mutex mutex;
  std::string path;
  int error = 0;

  void set(const std::string& p, int e) {
    std::lock_guard<std::mutex> lock(mutex);
    path = p;
    error = e;
  }
  int injected(const std::string& p) {
    std::lock_guard<std::mutex> lock(mutex);
    return error != 0 && path == p ? error : 0;
  }
};
// Never destroyed: stores may write during exit.
Fault& readFault() {
  static Fault* fault = new Fault();
  return *fault;
}
Fault& writeFault() {
  static Fault* fault = new Fault();
  return *fault;
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files are "<name>.tmp-XXXXXX" beside the target; older builds used "<name>.tmp".
const char kTempMark[] = ".tmp-";
// Leaves out the terminating zero, which gives 5.
constexpr size_t kTempMarkLength = sizeof kTempMark - 1;
constexpr size_t kTempSuffixLength = 6;
const char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// For the name "a.png", a match has 5 + 5 + 6 = 16 characters, as in "a.png.tmp-Ab3xY9". The
// length test comes first so that the later compares and the suffix loop stay within the entry.
bool isTemporaryName(const std::string& entry, const std::string& name) {
  if (entry == name + ".tmp") return true;
  if (entry.size() != name.size() + kTempMarkLength + kTempSuffixLength) return false;
  if (entry.compare(0, name.size(), name) != 0) return false;
  if (entry.compare(name.size(), kTempMarkLength, kTempMark) != 0) return false;
  for (size_t i = entry.size() - kTempSuffixLength; i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Creates a new temporary file for `target` (never an existing one, never through a link).
int createTemporary(const std::string& target, std::string& tmp) {
  // Shared by all threads, so two calls in the same clock tick still mix different values.
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t x = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                 counter.fetch_add(1) * 0xBF58476D1CE4E5B9ull ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Folds high bits into the low ones, since the suffix digits come from repeated division by
    // 62.
    x ^= x >> 31;
    tmp = target + kTempMark;
    for (size_t i = 0; i < kTempSuffixLength; ++i, x /= 62) tmp += kTempAlphabet[x % 62];
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Just a name collision is worth another try; other errors go back at once with errno intact
    // for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
}  // namespace

void Files::setAssetRoot(const std::string& folder) {
  root() = folder;
  // An empty root stays empty, so names remain relative to the working directory instead of
  // turning into "/name".
  if (!root().empty() && root().back() != '/') root() += '/';
}

const std::string& Files::assetRoot() { return root(); }

std::string Files::fullPath(const std::string& file) {
  if (file.empty() || file[0] == '/') return file;
  return root() + file;
}

bool Files::exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Keeps the trailing slash, so a name can be appended directly: "a/b.txt" gives "a/". Without a
// slash the result is empty, which callers that open the folder replace with ".".
std::string Files::folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void Files::setReadFault(const std::string& path, int error) { readFault().set(path, error); }

void Files::setWriteFault(const std::string& path, int error) { writeFault().set(path, error); }

// On any result but Ok, `bytes` ends up empty. `error` is written just for Missing and Failed, so
// callers should not read it after NotRegular or TooLarge.
Files::ReadResult Files::readRegularFile(const std::string& path, std::vector<char>& bytes, size_t maxBytes,
                                         int* error) {
  bytes.clear();
  auto failed = [&](int err) {
    if (error) *error = err;
    return err == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  };
  if (const int err = readFault().injected(path)) return failed(err);
  // Look before opening: opening some devices has effects of its own.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
  // Without blocking, in case a FIFO took the file's place since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  ReadResult result = ReadResult::Ok;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
    result = ReadResult::Failed;
  } else if (!S_ISREG(st.st_mode)) {
    result = ReadResult::NotRegular;
  } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    result = ReadResult::TooLarge;
  } else {
    // The size is a hint only: the file may grow or shrink while it is read.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    // The buffer starts one byte larger than the reported size, so an unchanged file leaves room
    // for the read that returns 0 and confirms the end.
    size_t done = 0;
    for (;;) {
      if (done == bytes.size()) {
        if (done > maxBytes) {
          result = ReadResult::TooLarge;
          break;
        }
        // Roughly doubles the buffer but stops one byte past the limit, enough to detect an
        // oversized file. With done = 101 and maxBytes = 150 it adds min(102, 50) = 50, giving
        // 151.
        bytes.resize(done + std::min<size_t>(done + 1, maxBytes - done + 1));
      }
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
        result = ReadResult::Failed;
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    if (done > maxBytes) result = ReadResult::TooLarge;
  }
  ::close(fd);
  if (result != ReadResult::Ok) bytes.clear();
  if (result == ReadResult::Failed) return failed(err);
  return result;
}

bool Files::readFile(const std::string& path, std::vector<char>& bytes) {
  // One below the maximum, because the reader computes maxBytes - done + 1, which would wrap to 0
  // for the full maximum when done is 0.
  return readRegularFile(path, bytes, std::numeric_limits<size_t>::max() - 1) == ReadResult::Ok;
}

std::string Files::resolveLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // A missing path is returned as it stands, so a dangling link resolves to the absent file it
    // names, and a write creates that file.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
    // readlink adds no terminator and cuts silently, so a full buffer may hold a truncated target.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return p;
    const std::string link(buf, static_cast<size_t>(n));
    // A relative link counts from the folder holding it: "a/b" pointing to "c" becomes "a/c".
    p = link[0] == '/' ? link : folderOf(p) + link;
  }
  // Too many hops, as in a loop; callers take the empty string as failure.
  return std::string();
}

// The temporary file sits beside the target because rename can't cross file systems. Readers
// therefore find either the old content or the complete new one.
bool Files::writeFileAtomic(const std::string& path, const std::string& data, int* error) {
  auto failed = [error](int err) {
    if (error) *error = err;
    return false;
  };
  if (const int err = writeFault().injected(path)) return failed(err);
  const std::string target = resolveLinks(path);
  if (target.empty()) return failed(ELOOP);
  struct stat st;
  bool keepMode = false;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return failed(EISDIR);  // never replace a folder, device or FIFO with a file
    keepMode = true;
  } else if (errno != ENOENT) {
    return failed(errno);
  }
  std::string tmp;
  const int fd = createTemporary(target, tmp);
  if (fd < 0) return failed(errno);
  int err = 0;
  // Keeps the first error, so a later failure during cleanup can't hide the cause.
  auto check = [&err](bool ok) {
    if (!ok && err == 0) err = errno != 0 ? errno : EIO;
    return ok;
  };
  // Carries over the old permissions: a 0600 file stays 0600 rather than taking the mode of the
  // new temporary file.
  bool ok = !keepMode || check(::fchmod(fd, st.st_mode & 07777) == 0);
  for (size_t done = 0; ok && done < data.size();) {
    // A write returning 0 sets no errno; clearing it first makes `check` report EIO instead of a
    // stale code.
    errno = 0;
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = check(false);
    else
      done += static_cast<size_t>(n);
  }
  // Data must reach the disk before the rename, or a crash could leave the new name on incomplete
  // content. `check` stands left of && so that sync and close run even after a failed write.
  ok = check(::fsync(fd) == 0) && ok;
  ok = check(::close(fd) == 0) && ok;
  if (ok) ok = check(::rename(tmp.c_str(), target.c_str()) == 0);
  if (!ok) {
    ::unlink(tmp.c_str());
    return failed(err);
  }
  // Make the rename itself durable.
  const std::string dir = folderOf(target);
  // Failures from here on are ignored, as the target has already been replaced.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Call it when no write to this target is running: it would delete that write's temporary file,
// and the rename would then fail.
int Files::removeTemporaryFiles(const std::string& path) {
  const std::string target = resolveLinks(path);
  if (target.empty()) return 0;
  const std::string dir = folderOf(target), name = nameOf(target);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!isTemporaryName(e->d_name, name)) continue;
    const std::string file = dir + e->d_name;
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

namespace {
#if !defined(__EMSCRIPTEN__)
// `fd` is -1 while the folder counts as held without a system lock.
struct HeldFolder {
  int fd = -1;
  int users = 0;
};
struct FolderLocks {
  std::mutex mutex;
  std::map<std::string, HeldFolder> held;  // by the folder's real path
};
FolderLocks& folderLocks() {
  static FolderLocks* locks = new FolderLocks();  // never destroyed: stores may close during exit
  return *locks;
}
#endif
// The folder's real path, so that two spellings of one folder share one lock.
std::string lockKey(const std::string& folder) {
  char buf[PATH_MAX];
  const char* name = folder.empty() ? "." : folder.c_str();
  return ::realpath(name, buf) ? std::string(buf) : std::string(name);
}
}  // namespace

// Pass `key` unchanged to unlockFolder, once for each Held result.
Files::FolderLock Files::lockFolder(const std::string& folder, std::string& key) {
  key = lockKey(folder);
#if defined(__EMSCRIPTEN__)
  return FolderLock::Held;  // one page's memory: the page locks its storage across tabs
#else
  FolderLocks& locks = folderLocks();
  std::lock_guard<std::mutex> lock(locks.mutex);
  HeldFolder& h = locks.held[key];
  // Further holders in this process are just counted; a second flock through a new descriptor
  // would conflict with our own.
  if (h.users > 0) {
    ++h.users;
    return FolderLock::Held;
  }
  const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      // Removes the entry that operator[] has just created, so the table lists held folders only.
      locks.held.erase(key);
      return FolderLock::Elsewhere;
    }
    h.fd = -1;  // a file system without locks: go on unlocked
  } else {
    h.fd = fd;
  }
  h.users = 1;
  return FolderLock::Held;
#endif
}

void Files::unlockFolder(const std::string& key) {
#if !defined(__EMSCRIPTEN__)
  FolderLocks& locks = folderLocks();
  std::lock_guard<std::mutex> lock(locks.mutex);
  auto it = locks.held.find(key);
  // With two holders the first release lowers the count to 1 and returns; the second reaches 0 and
  // closes. An unknown key is ignored.
  if (it == locks.held.end() || --it->second.users > 0) return;
  if (it->second.fd >= 0) ::close(it->second.fd);  // closing drops the lock
  locks.held.erase(it);
#else
  (void)key;
#endif
}

}  // namespace engine
