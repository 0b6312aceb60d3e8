#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuevent.h"
#include "foundation/zuextensible.h"
#include "foundation/zunotifier.h"
#include "foundation/zuproperty.h"

namespace {

// Logs its attach and detach notifications as "attach <name>" and
// "detach <name>", and answers a fixed number.
class LoggingListener : public ZuListener {
public:
  LoggingListener(std::string name, std::vector<std::string>* log, int32_t answer = 0)
      : name_(std::move(name)), log_(log), answer_(answer) {}

  int32_t OnAttach(ZuNotifier* notifier) override {
    log_->push_back("attach " + name_);
    lastNotifier_ = notifier;
    return answer_;
  }
  int32_t OnDetach(ZuNotifier* notifier) override {
    log_->push_back("detach " + name_);
    lastNotifier_ = notifier;
    return answer_;
  }
  ZuNotifier* LastNotifier() const { return lastNotifier_; }

private:
  std::string name_;
  std::vector<std::string>* log_;
  int32_t answer_;
  ZuNotifier* lastNotifier_ = nullptr;
};

// An item that lists fixed linked items.
class LinkedItem : public ZuProperty {
public:
  explicit LinkedItem(int32_t kind) : ZuProperty(kind) {}

  ZuExtensible* Principal() override { return nullptr; }
  void ListLinkedItems(ZuPtrArray& items) const override {
    for (LinkedItem* item : linked) items.Append(item);
  }
  void FormatValueText(const ZuTypedValue&, ZuString& text) const override { text.AssignCStr(""); }

  std::vector<LinkedItem*> linked;
};

class TestSubject : public ZuSubject {
public:
  explicit TestSubject(std::vector<LinkedItem*> items) : items_(std::move(items)) {}

  void ListItems(ZuPtrArray& items) const override {
    for (LinkedItem* item : items_) items.Append(item);
  }

private:
  std::vector<LinkedItem*> items_;
};

// An object whose Subject mixin lists the given items; without items it has
// no Subject.
class Document : public ZuExtensible {
public:
  explicit Document(std::vector<LinkedItem*> items = {}) : items_(std::move(items)) {}

  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner, intptr_t, int32_t* owned) override {
    *owned = 0;
    if (&id != &ZuSubject::MixinId() || items_.empty()) return nullptr;
    *owned = 1;
    return new TestSubject(items_);
  }

private:
  std::vector<LinkedItem*> items_;
};

// A notifier that finds its principal by asking, and counts the questions.
class AskingNotifier : public ZuNotifier {
public:
  explicit AskingNotifier(ZuExtensible* principal) : principal_(principal) {}
  ZuExtensible* Principal() override {
    ++asked;
    return principal_;
  }
  int asked = 0;

private:
  ZuExtensible* principal_;
};

std::vector<int32_t> Kinds(const ZuPtrArray& items) {
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < items.Count(); ++i)
    kinds.push_back(static_cast<const ZuProperty*>(items.GetAt(i))->Kind());
  return kinds;
}

// Every test leaves no block behind. The Subject id's atom lives for the
// process, so it is made before the count is taken.
class NotifierTest : public testing::Test {
protected:
  void SetUp() override {
    ZuSubject::MixinId().Atom();
    liveAtStart_ = ZuLiveBlockCount();
  }
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

  std::vector<std::string> log_;

private:
  int64_t liveAtStart_ = 0;
};

TEST_F(NotifierTest, AttachAddsEachListenerOnceAndDetachRemovesIt) {
  auto* notifier = new ZuNotifier;
  ASSERT_NE(notifier, nullptr);
  LoggingListener a("a", &log_, 7), b("b", &log_, 9);

  EXPECT_EQ(notifier->Attach(&a), 7);
  EXPECT_EQ(a.LastNotifier(), notifier);
  EXPECT_EQ(notifier->Attach(&a), 0) << "already attached";
  EXPECT_EQ(notifier->Attach(nullptr), 0);
  EXPECT_EQ(notifier->Attach(&b), 9);
  EXPECT_EQ(notifier->Detach(&a), 7);
  EXPECT_EQ(notifier->Detach(&a), 0) << "already detached";
  EXPECT_EQ(notifier->Attach(&a), 7) << "attached anew";
  EXPECT_EQ(log_, (std::vector<std::string>{"attach a", "attach b", "detach a", "attach a"}));

  // Deleting the notifier detaches the rest, from the last to the first.
  log_.clear();
  delete notifier;
  EXPECT_EQ(log_, (std::vector<std::string>{"detach a", "detach b"}));
}

TEST_F(NotifierTest, DetachNullDetachesEveryListenerFromTheLast) {
  ZuNotifier notifier;
  LoggingListener first("first", &log_), second("second", &log_), third("third", &log_);
  for (LoggingListener* l : {&first, &second, &third}) notifier.Attach(l);
  log_.clear();

  EXPECT_EQ(notifier.Detach(nullptr), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"detach third", "detach second", "detach first"}));

  // The list is empty afterwards: nothing is detached twice.
  log_.clear();
  EXPECT_EQ(notifier.Detach(&second), 0);
  EXPECT_EQ(notifier.Detach(nullptr), 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(NotifierTest, CollectGathersTheSubjectsItemsAndTheirLinkedItemsOncePerChange) {
  // The subject lists a, b and a again; b links d and c, a links c and b,
  // c links e. Linked items are asked from the subject's items only, the
  // last first, and no item appears twice.
  LinkedItem a(1), b(2), c(3), d(4), e(5);
  b.linked = {&d, &c};
  a.linked = {&c, &b};
  c.linked = {&e};
  Document document({&a, &b, &a});
  ZuNotifier notifier;
  notifier.SetPrincipal(&document);

  ZuPtrArray out;
  out.Append(&e);
  notifier.Collect(out);
  EXPECT_EQ(Kinds(out), (std::vector<int32_t>{1, 2, 4, 3}));

  // The flag is cleared: the next collection is empty until SetChanged.
  notifier.Collect(out);
  EXPECT_EQ(out.Count(), 0);
  EXPECT_EQ(notifier.SetChanged(), 0);
  notifier.Collect(out);
  EXPECT_EQ(Kinds(out), (std::vector<int32_t>{1, 2, 4, 3}));
}

TEST_F(NotifierTest, CollectAsksForThePrincipalOnceAndNeedsASubject) {
  // No principal at all: empty, and the change is used up.
  AskingNotifier orphan(nullptr);
  ZuPtrArray out;
  orphan.Collect(out);
  EXPECT_EQ(out.Count(), 0);
  EXPECT_EQ(orphan.asked, 1);

  // A principal without a Subject mixin: empty.
  Document plain;
  AskingNotifier withoutSubject(&plain);
  withoutSubject.Collect(out);
  EXPECT_EQ(out.Count(), 0);

  // The principal's answer is stored and not asked for again.
  LinkedItem a(1);
  Document document({&a});
  AskingNotifier asking(&document);
  asking.Collect(out);
  asking.SetChanged();
  asking.Collect(out);
  EXPECT_EQ(Kinds(out), (std::vector<int32_t>{1}));
  EXPECT_EQ(asking.asked, 1);
  EXPECT_EQ(asking.StoredPrincipal(), &document);
}

// A notifier that takes the items of events with code 35 out of their list,
// as an option listener does.
class TakingNotifier : public ZuNotifier {
public:
  int32_t OnEvent(ZuEvent& event) override {
    if (event.Code() != 35) return ZuNotifier::OnEvent(event);
    ZuPtrArray* items = event.Payload()->Items();
    if (!items) return -1;
    items->RemoveAll();
    return 0;
  }
};

TEST_F(NotifierTest, EventsCarryACodeAndTheItemsOfTheirRecord) {
  LinkedItem item(10031);
  ZuPtrArray items;
  items.Append(&item);

  ZuEvent withRecord(35, &items);
  EXPECT_EQ(withRecord.Code(), 35);
  EXPECT_EQ(withRecord.Payload()->Items(), &items);
  ZuEvent withoutRecord(35);
  EXPECT_EQ(withoutRecord.Payload()->Items(), nullptr);

  ZuNotifier plain;
  EXPECT_EQ(plain.OnEvent(withRecord), 0);
  EXPECT_EQ(items.Count(), 1) << "the default ignores events";

  TakingNotifier taking;
  ZuNotifier& notifier = taking;
  EXPECT_EQ(notifier.OnEvent(withoutRecord), -1);
  ZuEvent other(12, &items);
  EXPECT_EQ(notifier.OnEvent(other), 0);
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(notifier.OnEvent(withRecord), 0);
  EXPECT_EQ(items.Count(), 0) << "the receiver changes the sender's list";
}

}  // namespace
