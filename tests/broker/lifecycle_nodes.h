/*
 * Objects adopted by a node are listed by reference kind, and a lifecycle event that the base lets
 * through travels along both lists.
 */
#pragma once
#include <string>
#include <vector>

#include "broker/zynbase.h"

// A broker object that links others (kind 2), as types link the types and
// classes they name, and records its deletion.
class LinkNode : public ZynToplevel {
public:
  LinkNode(const char* name, std::vector<std::string>* deleted)
      : ZynToplevel(ZuIntern(name), ZynKindType, 0), deleted_(deleted) {}
  ~LinkNode() override { deleted_->push_back(Name()->Text()); }

  // Linking the same object twice adopts it twice and passes it each event twice.
  void Link(ZynBase* other) {
    links_.push_back(other);
    Adopt(this, other, ZynRefLink);
  }
  void Contain(ZynBase* other) {
    contained_.push_back(other);
    Adopt(this, other, ZynRefContainment);
  }

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override {
    const int32_t passed = ZynBase::HandleLifecycle(event, kind, deletions);
    // A 0 from the base stops here; otherwise its answer, not the incoming event, goes on.
    if (passed == 0) return passed;
    for (ZynBase* other : links_) PassOn(passed, other, ZynRefLink, deletions);
    for (ZynBase* other : contained_) PassOn(passed, other, ZynRefContainment, deletions);
    return passed;
  }

private:
  // Not owned: it must outlive the node, whose destructor appends to it.
  std::vector<std::string>* deleted_;
  std::vector<ZynBase*> links_;
  std::vector<ZynBase*> contained_;
};
