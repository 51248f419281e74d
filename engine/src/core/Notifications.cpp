// Notifications.cpp
#include "engine/Notifications.h"

#include <algorithm>

namespace engine {

Notifications& Notifications::shared() {
  static Notifications center;
  return center;
}

void Notifications::addObserver(const std::string& name, const void* owner, Handler handler) {
  if (handler) m_observers.push_back({name, owner, std::move(handler)});
}

void Notifications::removeObserver(const void* owner) {
  for (Observer& o : m_observers)
    if (o.owner == owner) o.removed = true;
  if (m_posting == 0)
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

void Notifications::post(const std::string& name) {
  ++m_posting;
  // By index: a handler may add observers, which grows the vector; those wait for the next post.
  const size_t count = m_observers.size();
  for (size_t i = 0; i < count; ++i) {
    if (m_observers[i].removed || m_observers[i].name != name) continue;
    Handler handler = m_observers[i].handler;  // the handler may remove itself
    handler();
  }
  if (--m_posting == 0)
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [](const Observer& o) { return o.removed; }),
        m_observers.end());
}

}  // namespace engine
