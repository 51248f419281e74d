// Notifications.h - named engine events and the observers that want them.
//
// Render thread only, like the rest of the engine. Observers run in the order they were added;
// one removed while a notification is being posted is not called afterwards, one added while it
// is being posted waits for the next.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Posted when the host brings the engine back after its drawing surface was re-created: the
/// graphics state, shaders and textures have just been reloaded.
inline constexpr const char* kComeToForeground = "engine.come_to_foreground";

class Notifications {
 public:
  using Handler = std::function<void()>;
  static Notifications& shared();

  /// Calls `handler` whenever `name` is posted, until `owner` is removed.
  void addObserver(const std::string& name, const void* owner, Handler handler);
  /// Forgets every observer `owner` added.
  void removeObserver(const void* owner);
  void post(const std::string& name);

 private:
  struct Observer {
    std::string name;
    const void* owner;
    Handler handler;
    bool removed = false;
  };
  std::vector<Observer> m_observers;
  int m_posting = 0;
};

}  // namespace engine
