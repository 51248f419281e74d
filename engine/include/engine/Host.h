// Host.h - what the host provides the game: the application delegate and platform services.
//
// The application delegate receives launch, background and foreground. The message box is a
// narrow service with a real backend per host (SDL on the desktop) and a recording one headless.
// A message box may carry what to do once the player has dismissed it: every backend calls it
// once, when its box goes (the recording one at once; a box that is never dismissed, for example
// because its screen was left, never calls it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The game's application delegate: one per process.
class Application {
 public:
  Application();
  virtual ~Application();
  static Application* shared();
  /// Called once when the host is ready; returns false if the game cannot start.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  /// Calls the launch handler.
  bool run();
};

/// Called once when a message box has been dismissed; may be empty.
using Dismissed = std::function<void()>;

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  virtual void show(const std::string& title, const std::string& text, Dismissed onDismiss) = 0;
  /// A notice the game draws itself (no box of the host's): a host that logs or records its
  /// message boxes does the same with it here; the rest show nothing.
  virtual void noteShownByGame(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
  }
};

/// Records every message instead of showing it; each is dismissed at once.
class RecordingMessageBox : public MessageBoxBackend {
 public:
  struct Message {
    std::string title, text;
  };
  void show(const std::string& title, const std::string& text, Dismissed onDismiss) override {
    record(title, text);
    if (onDismiss) onDismiss();
  }
  void noteShownByGame(const std::string& title, const std::string& text) override { record(title, text); }
  void record(const std::string& title, const std::string& text) { m_messages.push_back({title, text}); }
  const std::vector<Message>& messages() const { return m_messages; }
  void clear() { m_messages.clear(); }

 private:
  std::vector<Message> m_messages;
};

/// Installs the message box backend (the engine owns it); null installs a recording one.
void setMessageBoxBackend(std::unique_ptr<MessageBoxBackend> backend);
MessageBoxBackend& messageBoxBackend();
/// Shows a modal message box with a title and a text; `onDismiss` runs once it is dismissed.
void messageBox(const std::string& title, const std::string& text, Dismissed onDismiss = {});

}  // namespace engine
