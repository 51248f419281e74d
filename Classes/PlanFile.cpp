// PlanFile.cpp
#include "PlanFile.h"

#include "engine/PropertyList.h"

using engine::PlistValue;

// Keeps the plans in memory and hands the whole list to the store as one property list after each
// save() or matching remove(). open() drops the previous list, then lets the store load through
// deserialize().
PlanFile* PlanFile::shared() {
  static PlanFile* instance = new PlanFile();
  return instance;
}

void PlanFile::open(const std::string& path) {
  close();
  m_store.open(path, [this](const char* data, size_t size) { return deserialize(data, size, m_plans); });
}

void PlanFile::close() {
  m_store.close();
  m_plans.clear();
}

void PlanFile::flush() { m_store.waitUntilWritten(); }

void PlanFile::save(const Plan& plan) {
  for (Plan& kept : m_plans)
    if (kept.name == plan.name) {
      // Overwriting in place keeps the plan's position in the list.
      kept = plan;
      write();
      return;
    }
  m_plans.push_back(plan);
  write();
}

void PlanFile::remove(const std::string& name) {
  for (size_t i = 0; i < m_plans.size(); ++i)
    if (m_plans[i].name == name) {
      m_plans.erase(m_plans.begin() + static_cast<long>(i));
      write();
      return;
    }
}

void PlanFile::write() {
  // The text is built here, not when the store runs the callback, so later changes to m_plans
  // cannot reach this write.
  m_store.save([text = serialize(m_plans)] { return text; });
}

std::string PlanFile::serialize(const std::vector<Plan>& plans) {
  PlistValue root = PlistValue::makeDict();
  PlistValue list = PlistValue::makeArray();
  for (const Plan& p : plans) list.push(PlistValue::makeString(formatPlan(p)));
  root.set("plans", std::move(list));
  return engine::writePlist(root);
}

bool PlanFile::deserialize(const char* data, size_t size, std::vector<Plan>& out) {
  const PlistValue root = engine::parsePlist(data, size);
  if (!root.isDict()) return false;
  // Cleared only once the root proves to be a dictionary, so rejected data leaves `out` as it was.
  out.clear();
  const PlistValue* list = root.find("plans");
  // A dictionary without a plans array still loads, as an empty list.
  if (!list || !list->isArray()) return true;
  for (const PlistValue& v : list->elements()) {
    if (v.type() != PlistValue::Type::String) continue;
    Plan plan;
    PlanError error;
    if (parsePlan(v.asString(), plan, error)) out.push_back(std::move(plan));
  }
  return true;
}
