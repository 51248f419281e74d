// Host.cpp - the application delegate registry and the message box service.
#include "engine/Host.h"

#include <utility>

namespace engine {

namespace {
// Keeps the current application and the message box backend, which records messages until a host
// installs another.
Application* g_application = nullptr;
std::unique_ptr<MessageBoxBackend>& messageBoxes() {
  // Built on first use, so it is ready even for calls made during static initialization.
  static std::unique_ptr<MessageBoxBackend> backend(new RecordingMessageBox());
  return backend;
}
}  // namespace

Application::Application() { g_application = this; }
Application::~Application() {
  // Destroying an older application must not unregister a newer one.
  if (g_application == this) g_application = nullptr;
}
Application* Application::shared() { return g_application; }
bool Application::run() { return applicationDidFinishLaunching(); }

void setMessageBoxBackend(std::unique_ptr<MessageBoxBackend> backend) {
  // Null restores the recording backend, so the pointer stays valid to dereference.
  messageBoxes() = backend ? std::move(backend) : std::unique_ptr<MessageBoxBackend>(new RecordingMessageBox());
}
MessageBoxBackend& messageBoxBackend() { return *messageBoxes(); }
void messageBox(const std::string& title, const std::string& text, Dismissed onDismiss) {
  messageBoxes()->show(title, text, std::move(onDismiss));
}

}  // namespace engine
