#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/zuatom.h"
#include "foundation/zurefobject.h"
#include "foundation/zustring.h"
#include "broker/zynvector.h"

class ZynAdapter;
class ZynType;
class ZynView;

// Kind categories of broker objects (the high four bits of the kind byte;
// the low four are a sub-kind of the derived class).
inline constexpr uint8_t ZynKindArgument = 0x10;
inline constexpr uint8_t ZynKindClass = 0x20;
inline constexpr uint8_t ZynKindFunction = 0x30;
inline constexpr uint8_t ZynKindProperty = 0x40;
inline constexpr uint8_t ZynKindType = 0x50;
inline constexpr uint8_t ZynKindConstant = 0x60;
inline constexpr uint8_t ZynKindAdapter = 0x80;
inline constexpr uint8_t ZynKindView = 0x90;

// Kind filters: every kind, every adapter, every view.
inline constexpr uint8_t ZynFilterAll = 0xFF;
inline constexpr uint8_t ZynFilterAdapters = 0x8F;
inline constexpr uint8_t ZynFilterViews = 0x9F;

// Whether a kind passes a filter: 0xFF takes every kind, 0xNF every kind of
// category N, any other filter exactly that kind.
constexpr bool ZynKindPasses(uint8_t filter, uint8_t kind) {
  if (filter == ZynFilterAll) return true;
  if ((filter | 0x0F) != (kind | 0x0F)) return false;
  return (filter & 0x0F) == 0x0F || (filter & 0x0F) == (kind & 0x0F);
}
constexpr bool ZynIsAdapterKind(uint8_t kind) { return kind >= 0x80 && kind <= 0x8F; }
constexpr bool ZynIsViewKind(uint8_t kind) { return (kind & 0xF0) == ZynKindView; }

// State bits of a broker object.
inline constexpr uint8_t ZynStateUnpinned = 0x01;  // held by its parent without a containment reference
inline constexpr uint8_t ZynStateWhite = 0x02;     // found live (set at creation)
inline constexpr uint8_t ZynStateScanned = 0x04;   // scanned in the current collection
inline constexpr uint8_t ZynStateDead = 0x08;      // being deleted or collected
inline constexpr uint8_t ZynStateKeep = 0x10;      // running its own shutdown: never listed for deletion
inline constexpr uint8_t ZynStateQuiet = 0x20;     // runs no lifecycle events (after shutdown)
inline constexpr uint8_t ZynStateShared = 0x80;    // never adopted as a child

// Reference kinds besides the use count of ZuRefObject.
inline constexpr int32_t ZynRefContainment = 1;
inline constexpr int32_t ZynRefLink = 2;

// Lifecycle events passed along the references an object holds.
inline constexpr int32_t ZynEventRelease = 1;
inline constexpr int32_t ZynEventTrialDecrement = 2;
inline constexpr int32_t ZynEventScan = 3;
inline constexpr int32_t ZynEventMarkLive = 4;
inline constexpr int32_t ZynEventRestore = 5;
inline constexpr int32_t ZynEventCollect = 6;

// The root of every object the broker publishes or hands out. Besides the
// use count it counts containment references (from the object that contains
// it) and link references (from types that name it, which may close
// cycles). It is deleted when no use and no containment reference remains
// and no link keeps it; an object that only links keep is collected by
// trial deletion when nothing outside its cycle reaches it.
class ZynBase : public ZuRefObject {
public:
  ZynBase(ZuAtom* name, uint8_t kind, uint32_t flags);
  // Asks the parent to forget an unpinned member.
  ~ZynBase() override;
  // Asks the parent to forget the object when it is an unpinned member.
  void LeaveParentIfUnpinned();

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The mixin context of the broker that the object's adapter names; 0
  // without an adapter.
  intptr_t MixinContext() override;
  // Creates the mixin in the context (the broker's default mixin) for the
  // owner word or, when it is 0, the object's qualified name; the object
  // owns what it gets.
  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner owner, intptr_t context,
                       int32_t* owned) override;

  // Lifecycle release, once no use reference is left.
  int32_t Destroy() override;
  // The object's type; none here.
  virtual ZynType* Type();
  // The nearest ancestor that is an adapter, with a new use reference.
  virtual ZynAdapter* Adapter();
  // A container forgets a member; no effect here.
  virtual void RemoveChild(ZynBase* child);
  // "/name" below nothing, "parent/name" below an adapter, "parent.name"
  // below anything else, the name escaped; interned.
  virtual ZuAtom* QualifiedName();
  // Runs the event's step on this object, which holds the reference of the
  // kind through which the event came (0: the object asks itself); answers
  // the event to pass on along the references it holds, or 0. A derived
  // class calls its base and passes a non-zero answer on.
  virtual int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions);

  void AddReference(int32_t kind);
  // Drops a containment or link reference; with no use and no containment
  // reference left the object is deleted or collected.
  void ReleaseReference(int32_t kind);
  // Drops what the object holds while it is still referenced and leaves it
  // quiet; 1 when that deleted it.
  int32_t Shutdown();
  void SetParent(ZynBase* parent) { parent_ = parent; }
  // The outermost container when it is an adapter, else none (no reference).
  ZynBase* RootAdapter();

  // The container takes (or drops) a containment or link reference on the
  // child, becoming (or ceasing to be) its parent when it may: never when
  // that would close a ring of parents (two types that link each other).
  static void Adopt(ZynBase* container, ZynBase* child, int32_t kind);
  static void Disown(ZynBase* container, ZynBase* child, int32_t kind);

  // Whether this object is the object or lies above it.
  bool IsAncestorOf(const ZynBase* object) const;

  ZuAtom* Name() const { return name_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint8_t Kind() const { return kind_; }
  uint8_t State() const { return state_; }
  bool HasState(uint8_t bits) const { return (state_ & bits) != 0; }
  void SetState(uint8_t bits) { state_ |= bits; }
  void ClearState(uint8_t bits) { state_ &= static_cast<uint8_t>(~bits); }
  int32_t Containments() const { return containments_.load(std::memory_order_acquire); }
  int32_t Links() const { return links_.load(std::memory_order_acquire); }
  ZynBase* Parent() const { return parent_; }
  bool IsAdapter() const { return ZynIsAdapterKind(kind_); }
  bool IsView() const { return ZynIsViewKind(kind_); }

protected:
  // Passes an event on to an object this one holds by a reference of the
  // kind.
  void PassOn(int32_t event, ZynBase* held, int32_t kind, ZynVector* deletions);

private:
  // Steps 3 and 4 of the lifecycle release: delete, or collect a cycle.
  void ReleaseUnreferenced();
  void Collect();

  ZuAtom* name_;
  uint32_t flags_;
  uint8_t state_ = ZynStateWhite;
  uint8_t kind_;
  std::atomic<int32_t> containments_{0};
  std::atomic<int32_t> links_{0};
  ZynBase* parent_ = nullptr;
};

// A named object that views import: it records the views that hold it,
// the object system it belongs to, and its name in that system.
class ZynToplevel : public ZynBase {
public:
  ZynToplevel(ZuAtom* name, uint8_t kind, uint32_t flags) : ZynBase(name, kind, flags) {}
  // An unpinned member leaves its parent's tables here, while it still
  // answers as a top-level object.
  ~ZynToplevel() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The cached name; else "/root adapter:external name" when there is an
  // external name, else the ZynBase form.
  ZuAtom* QualifiedName() override;

  virtual int32_t MajorVersion() { return 0; }
  virtual int32_t MinorVersion() { return 0; }
  // The member of a base class that this one replaces (flag 0x1 of a class
  // member), or none. The base holds it as long as the class holds the base.
  virtual ZynToplevel* Overridden() { return overridden_; }
  void SetOverridden(ZynToplevel* member) { overridden_ = member; }
  virtual ZuWString ExternalName() { return externalName_; }
  virtual int32_t SortOrder() { return 0; }

  void AddView(ZynView* view);
  void RemoveView(ZynView* view);
  // Whether one of the recorded views belongs to the view's family.
  bool IsVisibleIn(ZynView* view);
  // The recorded view of the view's family, or none.
  ZynView* ViewInFamily(ZynView* view);

  uint16_t SystemId() const { return systemId_; }
  void SetSystemId(uint16_t id) { systemId_ = id; }
  void SetExternalName(const ZuWString& name) { externalName_ = name; }

private:
  ZynVector views_{false};
  uint16_t systemId_ = 0;
  ZuAtom* qualifiedName_ = nullptr;
  ZuWString externalName_;
  ZynToplevel* overridden_ = nullptr;
};

// Releases a use reference of a broker object; none is ignored.
inline void ZynRelease(ZynBase* object) {
  if (object) object->Release();
}
