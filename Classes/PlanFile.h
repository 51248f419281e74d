// PlanFile.h - the player's own betting plans, kept beside the settings as "plans.plist".
//
// A DocumentStore like the statistics (write-behind, atomic replace, a damaged file set aside).
// The file is one dictionary whose "plans" entry is an array of plan texts, as a plan file
// would hold them; a text that no longer reads as a plan is left out when the file is loaded.
#pragma once

#include <string>
#include <vector>

#include "StrategyPlan.h"
#include "engine/DocumentStore.h"

class PlanFile {
 public:
  static PlanFile* shared();

  /// Loads the file at `path` (empty: kept in memory).
  void open(const std::string& path);
  void close();
  void flush();

  /// The plans kept, in the order they were first saved.
  const std::vector<Plan>& plans() const { return m_plans; }
  /// Keeps `plan`, in place of a kept plan of the same name.
  void save(const Plan& plan);
  /// Forgets the kept plan of that name.
  void remove(const std::string& name);

  const engine::DocumentStore& store() const { return m_store; }

  /// The file's contents and their reader (a dictionary; anything else is damaged).
  static bool deserialize(const char* data, size_t size, std::vector<Plan>& out);
  static std::string serialize(const std::vector<Plan>& plans);

 private:
  PlanFile() : m_store("plans", 256 * 1024) {}
  void write();
  std::vector<Plan> m_plans;
  engine::DocumentStore m_store;
};
