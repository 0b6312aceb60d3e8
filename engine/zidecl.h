#pragma once
#include <cstdint>
#include <memory>

#include "engine/zideclmap.h"
#include "foundation/zuobject.h"
#include "foundation/zuptrarray.h"
#include "foundation/zustring.h"
#include "symbols/bisym.h"
#include "symbols/zilocation.h"

// The object view of what the compiler declared. Every declaration stands
// for one engine symbol, whose `decl` word points back to it; a container
// owns its children and deletes them from the last. A declaration of a
// module-level symbol destroys the symbol with it; declarations of members,
// parameters and locals only borrow theirs.
//
// Programs and modules (ZiProgramDecl, ZiModuleDecl) derive from
// ZiContainerDecl and ZiScopeDecl; their descriptors carry those names, by
// which the operations here recognise them (IsANamed).

class ZiContainerDecl;
class ZiHostHooks;

class ZiDecl : public ZuObject {
public:
  // Takes the name; the symbol is set later (SetSymbol).
  ZiDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  // Clears the symbol's back pointer when it still names this declaration.
  ~ZiDecl() override;
  ZiDecl(const ZiDecl&) = delete;
  ZiDecl& operator=(const ZiDecl&) = delete;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The first activation (flag 0, on nonzero) with a cause activates the
  // declarations of the symbol's users first and calls the activation hook;
  // the flag then becomes on, which is the result.
  virtual int32_t SetActive(ZiDecl* cause, int32_t on);
  // Switches a module-level declaration between public and private: -1
  // when the parent is no module, when going public would clash with a
  // public name of the program, or when going private would hide it from a
  // user in another module; else 0.
  virtual int32_t TogglePublic();
  // Renames the declaration and its symbol; -1 and nothing changed when the
  // name is taken or not allowed.
  virtual int32_t Rename(const ZuString& newName);
  // Whether the declaration could take the name.
  virtual bool IsNameFree(const ZuString& name);
  // Adds to the map every declaration this one uses, directly or not, once
  // per name; returns the map.
  virtual ZiDeclMap& CollectUses(ZiDeclMap& map);
  // The modules needed by this declaration, or by every declaration of its
  // module, its own module included.
  virtual std::unique_ptr<ZiDeclMap> CollectModules(bool wholeModule);
  // The declarations that use this one directly.
  virtual std::unique_ptr<ZiDeclMap> CollectUsers();
  // Not implemented: print the trace and return 0.
  virtual int32_t SaveState();
  virtual int32_t RestoreState();
  // Only programs and modules are archived: a fatal report elsewhere.
  virtual int32_t Archive(ZuPtrArray& buffers, int32_t flag);

  BiSymbol* Symbol() const { return symbol_; }
  // Replaces the symbol word; the symbol layer sets NULL when it destroys a
  // symbol whose declaration lives on.
  void SetSymbol(BiSymbol* symbol) { symbol_ = symbol; }
  ZuString Name() const { return name_; }
  const char* NameText() const { return name_.Text(); }
  ZiDecl* Parent() const { return parent_; }
  int32_t IsPublic() const { return public_; }
  void SetPublicFlag(int32_t isPublic) { public_ = isPublic; }
  int32_t IsActive() const { return active_; }
  ZiLocation& Location() { return location_; }
  const ZiLocation& Location() const { return location_; }

  // The declaration itself when includeSelf is set and it is a module, else
  // the nearest module among its parents; NULL when there is none.
  ZiContainerDecl* FindModule(bool includeSelf);
  // The nearest program among the declaration and its parents, or NULL.
  ZiContainerDecl* FindProgram();
  bool IsModule() const { return IsANamed("ZiModuleDecl"); }
  bool IsProgram() const { return IsANamed("ZiProgramDecl"); }

protected:
  void SetNameText(const ZuString& name) { name_ = name; }
  // Destroys the module-level symbol this declaration stands for, after
  // unhooking the two from each other.
  void DestroyOwnSymbol();

private:
  // Rename of a module-level or inner declaration (not a program or module).
  int32_t RenameDeclaration(const ZuString& newName);

  BiSymbol* symbol_ = nullptr;
  int32_t active_ = 0;
  ZuString name_;
  ZiDecl* parent_;
  int32_t public_;
  ZiLocation location_;
};

// The search function of ZiContainerDecl::FindFirst: non-NULL ends the
// search with that answer.
using ZiDeclSearch = void* (*)(ZiDecl* declaration);

class ZiContainerDecl : public ZiDecl {
public:
  ZiContainerDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  // Deletes the children, the last first.
  ~ZiContainerDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The first child of that name (case ignored), or NULL.
  virtual ZiDecl* FindMember(const ZuString& name);
  // The first non-NULL answer of the function over the children, in order.
  virtual void* FindFirst(ZiDeclSearch search);
  // RemoveMember(FindMember(name), deleteMember).
  virtual int32_t RemoveNamed(const ZuString& name, bool deleteMember);
  // Takes a child whose symbol is removable out of the children, deleting
  // it when asked: 0. -1 when nothing was removed (NULL, not a child, or a
  // symbol that still has a live instance; such a child stays).
  virtual int32_t RemoveMember(ZiDecl* member, bool deleteMember);
  // Empties the array from its last entry through RemoveMember: -1 when
  // any of these gave -1, else 0.
  virtual int32_t RemoveAll(ZuPtrArray& members, bool deleteMember);
  // A name made of the base and a number that no visible symbol has: a
  // member name in a module, a module name in a program. Any other
  // container is an internal error.
  virtual ZuString UniqueName(const ZuString& base);
  // The hook words of a program (types 1 to 3 of GetHook); NULL elsewhere.
  virtual ZiHostHooks* HostHooks() { return nullptr; }

  int32_t ChildCount() const { return children_.Count(); }
  ZiDecl* Child(int32_t i) const { return static_cast<ZiDecl*>(children_.GetAt(i)); }
  const ZuPtrArray& Children() const { return children_; }
  // Takes ownership of the child.
  void AppendChild(ZiDecl* child) { children_.Append(child); }

  // Over the children (a program's modules): the first member of that name
  // whose public flag is set, in child order; NULL when there is none.
  // ZiProgramDecl::FindEntry answers with it.
  ZiDecl* FindPublicMember(const ZuString& name);

  // Turns the pending declarations into children of this container, each
  // also appended to the out list: at the reference's position (behind it
  // unless before is set), or at the end without a reference. The pending
  // list is emptied. A symbol kind without a declaration class is an
  // internal error.
  void AdoptPendingDeclarations(ZiDecl* reference, bool before, ZuPtrArray& adopted);

protected:
  // Unhooks each declaration from its symbol (member, parameter and local
  // declarations borrow their symbols from their owner's symbol).
  static void DetachSymbols(const ZuPtrArray& declarations);
  // Deletes the declarations of the array, the last first, and empties it.
  static void DeleteAll(ZuPtrArray& declarations);

private:
  ZuPtrArray children_;
};

class ZiScopeDecl : public ZiContainerDecl {
public:
  ZiScopeDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  // Deletes the scope's own declarations, the last first.
  ~ZiScopeDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Declarations the scope owns beside its children.
  ZuPtrArray& ScopeDeclarations() { return scopeDeclarations_; }

private:
  ZuPtrArray scopeDeclarations_;
};

// A user Type or class; its children stand for members.
class ZiTypeDecl : public ZiScopeDecl {
public:
  ZiTypeDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  // Detaches the members, then destroys the symbol.
  ~ZiTypeDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

class ZiClassDecl : public ZiTypeDecl {
public:
  ZiClassDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  ~ZiClassDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // Objects the class declaration owns; deleted with it.
  ZuPtrArray& OwnedObjects() { return ownedObjects_; }

private:
  ZuPtrArray ownedObjects_;
};

class ZiVariableDecl;

// A Sub, Function, Declare'd routine or native procedure. Public unless its
// parent is a class module.
class ZiProcedureDecl : public ZiContainerDecl {
public:
  ZiProcedureDecl(ZuString name, ZiDecl* parent);
  // Detaches and deletes the parameter and local declarations, then
  // destroys the symbol.
  ~ZiProcedureDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // A parameter, then a local, of that name (case ignored): its existing
  // declaration, else a new one made for the symbol; NULL when the
  // procedure has neither of that name.
  ZiDecl* FindMember(const ZuString& name) override;

  const ZuPtrArray& Parameters() const { return parameters_; }
  const ZuPtrArray& Locals() const { return locals_; }

private:
  ZiVariableDecl* FindOrMakeVariable(ZuPtrArray& declarations, BiSymbol* chain,
                                     const ZuString& name);

  ZuPtrArray parameters_;
  ZuPtrArray locals_;
};

// The leaf declarations: each destroys its symbol when it goes, unless the
// symbol was detached first.
class ZiPropertyDecl : public ZiDecl {
public:
  ZiPropertyDecl(ZuString name, ZiDecl* parent);
  ~ZiPropertyDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

class ZiVariableDecl : public ZiDecl {
public:
  ZiVariableDecl(ZuString name, ZiDecl* parent);
  ~ZiVariableDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

class ZiConstantDecl : public ZiDecl {
public:
  ZiConstantDecl(ZuString name, ZiDecl* parent, int32_t isPublic);
  ~ZiConstantDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

// A directive record (a code block without result type).
class ZiDirectiveDecl : public ZiDecl {
public:
  ZiDirectiveDecl(ZuString name, ZiDecl* parent);
  ~ZiDirectiveDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;
};

// A code block with a result (a compiled initializer or debugger
// statement); the result type is the interpreter's type code, a String
// counted as _CString.
class ZiCodeDecl : public ZiDecl {
public:
  ZiCodeDecl(ZuString name, ZiDecl* parent, int32_t resultType);
  ~ZiCodeDecl() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t ResultType() const { return resultType_; }

private:
  int32_t resultType_;
};

// For the engine-services table (detachDeclaration): the declaration
// forgets its symbol.
void DetachDeclarationSymbol(ZiDecl* declaration);
