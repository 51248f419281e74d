// SaveNotices.cpp
#include "SaveNotices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "HighScores.h"
#include "NoticeLayer.h"
#include "TableFile.h"
#include "TableStats.h"
#include "engine/Director.h"
#include "engine/DocumentStore.h"
#include "engine/Settings.h"

// Polls four stores once a frame and turns each new trouble into a notice. look() compares a
// store's state with what was already told and adds new causes to m_waiting; check() shows the
// front one once a scene runs without a transition and no other notice is open. An entry shown
// leaves the queue only when its OK is pressed, which is how a notice lost with its scene comes
// back.
const char* const SaveNotices::kTitleElsewhere = "Open in another window";
const char* const SaveNotices::kTitleNotSaved = "Progress not saved";

// Never destroyed: a host's render thread may still run a frame while the process exits.
SaveNotices& SaveNotices::shared() {
  static SaveNotices* notices = new SaveNotices();
  return *notices;
}

void SaveNotices::start() {
  // stop() has to come first: it clears the frame observer too, and after the next line it would
  // undo it.
  stop();
  engine::Director::shared().setFrameObserver([this] { check(); });
}

void SaveNotices::stop() {
  engine::Director::shared().setFrameObserver({});
  m_toldElsewhere = false;
  m_toldErrors.clear();
  m_toldLeftAlone.clear();
  m_waiting.clear();
  m_showing = false;
}

std::string SaveNotices::failureText(int error) {
  std::string why;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      why = "the disk is full";
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      why = "the folder of the saved game cannot be written";
      break;
    default:
      why = std::string("the system said \"") + std::strerror(error) + "\"";
  }
  return "Your progress could not be saved:\n" + why + ".\nThe game keeps it and tries again at the next change.";
}

std::string SaveNotices::leftAloneText(const std::string& path, const std::string& why) {
  // "saves/table.json" gives "table.json"; a path without a slash is used whole.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "Your progress could not be saved:\n" + name + " cannot be used (" + why +
         ").\nIt is kept only until the game stops.";
}

void SaveNotices::look(const engine::DocumentStore& store) {
  const std::string& why = store.leftAlone();
  // This runs every frame, so a cause is marked as told when it is queued, not when it is shown;
  // otherwise it would be queued again each frame.
  if (!why.empty() &&
      std::find(m_toldLeftAlone.begin(), m_toldLeftAlone.end(), store.path()) == m_toldLeftAlone.end()) {
    m_toldLeftAlone.push_back(store.path());
    m_waiting.push_back({kTitleNotSaved, leftAloneText(store.path(), why)});
  }
  if (store.lockedElsewhere() && !m_toldElsewhere) {
    m_toldElsewhere = true;
    m_waiting.push_back({kTitleElsewhere,
                         "The game is already running in another window\nwith the same saved game. This one plays on,\n"
                         "but nothing it does here is saved."});
  }
  const int error = store.lastWriteError();
  // Remembered by errno, not by store: ENOSPC from two stores gives one notice, a later EACCES a
  // second.
  if (error != 0 && std::find(m_toldErrors.begin(), m_toldErrors.end(), error) == m_toldErrors.end()) {
    m_toldErrors.push_back(error);
    m_waiting.push_back({kTitleNotSaved, failureText(error)});
  }
}

void SaveNotices::check() {
  look(engine::Settings::shared().store());
  look(HighScores::shared()->store());
  look(TableStats::shared()->store());
  look(TableFile::shared()->store());
  if (m_waiting.empty()) return;
  engine::Director& director = engine::Director::shared();
  if (!director.getRunningScene() || director.isInTransition()) return;
  if (m_showing && NoticeLayer::current()) return;   // ours, still open
  if (!m_showing && NoticeLayer::current()) return;  // another notice first
  // Not shown yet, or its scene went before OK: shown (again) over the running scene.
  const Waiting next = m_waiting.front();
  // A false result leaves the entry in front, to be tried again next frame.
  m_showing = NoticeLayer::show(next.title, next.text, [this] {
    m_showing = false;
    if (!m_waiting.empty()) m_waiting.erase(m_waiting.begin());
  });
}
