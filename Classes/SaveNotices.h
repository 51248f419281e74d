// SaveNotices.h - tells the player, in the game's notice, when progress is not being saved.
//
// Watched every frame (the director's frame observer, set at launch): the settings, the high
// scores, the statistics and the table's file. Two causes are told, each once a run:
// - another running game holds the folder of the stored files: this one plays on and saves nothing;
// - a write failed (a full disk, an I/O error, a folder made read-only): once per kind of failure;
//   the store writes the same values again at the next change and at exit;
// - a stored file could not be used at launch (a folder, a FIFO or device in its place, too large,
//   unreadable): once per file; that store keeps its values in memory this run.
// A notice waits while another notice is open or a scene fade runs, and is shown again on the new
// scene when the scene it was on went before OK was pressed.
#pragma once

#include <string>
#include <vector>

namespace engine {
class DocumentStore;
}

class SaveNotices {
 public:
  static SaveNotices& shared();
  /// Starts watching (the director's frame observer) with nothing told yet.
  void start();
  /// Stops watching; notices not yet shown are dropped.
  void stop();
  /// One look at the stores; shows the first waiting notice when the scene is free for it.
  void check();

  /// Title and text of the notice for a write failure with errno `error`.
  static std::string failureText(int error);
  /// Text of the notice for a stored file left alone at launch (`why`: DocumentStore::leftAlone).
  static std::string leftAloneText(const std::string& path, const std::string& why);
  static const char* const kTitleElsewhere;
  static const char* const kTitleNotSaved;

 private:
  struct Waiting {
    std::string title, text;
  };
  void look(const engine::DocumentStore& store);

  bool m_toldElsewhere = false;
  std::vector<int> m_toldErrors;
  std::vector<std::string> m_toldLeftAlone;  // paths
  std::vector<Waiting> m_waiting;
  bool m_showing = false;
};
