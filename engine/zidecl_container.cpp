// Finding, removing and naming the children of a container declaration,
// and the parameters and locals of a procedure declaration.
#include "engine/zidecl.h"
#include "engine/zwbi_scope.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/bisym_table.h"

ZiDecl* ZiContainerDecl::FindMember(const ZuString& name) {
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (NamesEqual(Child(i)->NameText(), name.Text())) return Child(i);
  return nullptr;
}

void* ZiContainerDecl::FindFirst(ZiDeclSearch search) {
  for (int32_t i = 0; i < ChildCount(); ++i)
    if (void* found = search(Child(i))) return found;
  return nullptr;
}

int32_t ZiContainerDecl::RemoveNamed(const ZuString& name, bool deleteMember) {
  return RemoveMember(FindMember(name), deleteMember);
}

int32_t ZiContainerDecl::RemoveMember(ZiDecl* member, bool deleteMember) {
  // A NULL member, which RemoveNamed passes on when FindMember knows no such name, gets index -1
  // and is refused like a stranger.
  const int32_t index = member ? children_.IndexOf(member) : -1;
  if (index < 0 || !IsSymbolRemovable(member->Symbol())) return -1;
  // The entry leaves the list before the delete, so ~ZiContainerDecl cannot delete the member
  // again. Without deleteMember the caller takes over ownership.
  children_.RemoveAt(index);
  if (deleteMember) delete member;
  return 0;
}

int32_t ZiContainerDecl::RemoveAll(ZuPtrArray& members, bool deleteMember) {
  int32_t result = 0;
  // Each entry leaves the given array even when RemoveMember refuses it; a refused child then
  // remains only in this container. One refusal does not stop the rest.
  for (int32_t i = members.Count() - 1; i >= 0; --i)
    if (RemoveMember(static_cast<ZiDecl*>(members.RemoveAt(i)), deleteMember) < 0) result = -1;
  return result;
}

ZuString ZiContainerDecl::UniqueName(const ZuString& base) {
  char* text = nullptr;
  if (IsModule()) {
    text = MakeNumberedName(Symbol(), base.Text(), false);
  } else if (IsProgram()) {
    // A program without modules has no symbol to offer and passes NULL.
    text = MakeNumberedName(ChildCount() ? Child(0)->Symbol() : nullptr, base.Text(), true);
  } else {
    InternalError(-1, __LINE__, "zidecl");
  }
  ZuString name(text);
  // The text belongs to this method, so it is released once the string has been made from it.
  ZuFree(text);
  return name;
}

ZiDecl* ZiContainerDecl::FindPublicMember(const ZuString& name) {
  for (int32_t i = 0; i < ChildCount(); ++i) {
    // The cast requires every child to be a container, which holds for a program's modules but not
    // for a module's members.
    auto* unit = static_cast<ZiContainerDecl*>(Child(i));
    // Only the first member of that name in each module is tested; if it is private, the search
    // goes on with the next module.
    ZiDecl* member = unit->FindMember(name);
    if (member && member->IsPublic()) return member;
  }
  return nullptr;
}

namespace {

ZiDecl* FindByName(const ZuPtrArray& declarations, const ZuString& name) {
  for (int32_t i = 0; i < declarations.Count(); ++i) {
    auto* declaration = static_cast<ZiDecl*>(declarations.GetAt(i));
    if (NamesEqual(declaration->NameText(), name.Text())) return declaration;
  }
  return nullptr;
}

BiSymbol* FindInChain(BiSymbol* chain, const ZuString& name) {
  for (BiSymbol* s = chain; s; s = s->sibling)
    if (NamesEqual(s->name, name.Text())) return s;
  return nullptr;
}

}  // namespace

// Makes a declaration on demand for a symbol in the chain. FindMember calls it only after both
// arrays have failed to give the name, so repeated lookups return the same object.
ZiVariableDecl* ZiProcedureDecl::FindOrMakeVariable(ZuPtrArray& declarations, BiSymbol* chain,
                                                    const ZuString& name) {
  BiSymbol* symbol = FindInChain(chain, name);
  if (!symbol) return nullptr;
  auto* variable = new ZiVariableDecl(ZuString(symbol->name), this);
  variable->SetSymbol(symbol);
  symbol->decl = variable;
  // The array owns the new declaration, and ~ZiProcedureDecl deletes it from there.
  declarations.Append(variable);
  return variable;
}

ZiDecl* ZiProcedureDecl::FindMember(const ZuString& name) {
  if (ZiDecl* found = FindByName(parameters_, name)) return found;
  if (ZiDecl* found = FindByName(locals_, name)) return found;
  BiSymbol* procedure = Symbol();
  // Without a symbol there are no chains to search, so only declarations made earlier can be
  // found.
  if (!procedure) return nullptr;
  // Word 0 is the parameter list of every procedure kind; only BASIC
  // procedures have locals.
  if (ZiDecl* found = FindOrMakeVariable(parameters_, procedure->kindWords.procedure.parameters, name))
    return found;
  if (procedure->kind != kSymbolProcedure) return nullptr;
  return FindOrMakeVariable(locals_, procedure->kindWords.procedure.locals, name);
}
