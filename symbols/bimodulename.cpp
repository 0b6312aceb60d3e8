/*
 * Resolves names the way module code sees them and ties procedures to the events they handle.
 * Variable lookups walk one bucket of the shared name table, filter by owner and parent, and retry
 * with a bracketed spelling. Binding works from the procedure's name to an object, from the object
 * to its class and from the class to an event; it fills in the handler names only when each step
 * succeeds, but sets the storage class in every case.
 */
#include "symbols/bimodulename.h"

#include <cstring>
#include <string>

#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "foundation/zustrutil.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

bool IsClassModule(const BiSymbol* module) {
  return module->kind == kSymbolModule && module->typeCode == kTypeObject;
}

BiSymbol* VariableOf(const BiSymbol* module, const char* name, ZuRefObject* owner) {
  const BiSymbol* moduleClass = IsClassModule(module) ? module->typeSymbol : nullptr;
  for (BiSymbol* entry = SymbolNameTables().others[NameBucket(name)]; entry; entry = entry->next) {
    if (entry->kind != kSymbolVariable || entry->registryOwner != owner) continue;
    // In a class module an entry may hang from either the module symbol or its class symbol, so
    // both parents are accepted.
    if (entry->parent != module && (moduleClass == nullptr || entry->parent != moduleClass))
      continue;
    if (NamesEqual(entry->name, name)) return entry;
  }
  return nullptr;
}

char* CopyName(const char* text) {
  char* copy = ZuStrDup(text);
  if (copy == nullptr) RaiseError(kInsufficientMemory);
  return copy;
}

// The copy is made before the old text is freed, so a failed allocation leaves the previous name
// in place.
void ReplaceName(char*& word, const char* text) {
  char* copy = CopyName(text);
  if (copy == nullptr) return;
  ZuFree(word);
  word = copy;
}

}  // namespace

BiSymbol* FindModuleVariable(const char* name, ZuRefObject* owner, BiSymbol* module) {
  if (module == nullptr) module = CurrentModule();
  if (module == nullptr) return nullptr;
  if (BiSymbol* variable = VariableOf(module, name, owner)) return variable;
  if (name[0] == '[') return nullptr;
  // The brackets change the text that is hashed, so the bucket is worked out again.
  const std::string bracketed = std::string("[") + name + "]";
  return VariableOf(module, bracketed.c_str(), owner);
}

BiSymbol* FindOwnMe() {
  BiSymbol* me = FindOrDeclareName("Me", nullptr, 0, false, false, nullptr);
  return me != nullptr && GetSymbolOrigin(me->flags) == kOriginOwn ? me : nullptr;
}

BiSymbol* FindMe() {
  BiSymbol* me = FindOwnMe();
  if (IsFormLikeValue(me)) return me;
  BiSymbol* module = CurrentModule();
  return module != nullptr ? module->kindWords.module.formVariable : nullptr;
}

void BindEventHandlerName(BiSymbol* procedure) {
  BiSymbol* module = CurrentModule();
  if (module == nullptr || !IsClassModule(module)) {
    procedure->storageClass = kStoragePublic;
    return;
  }
  procedure->storageClass = kStorageModule;
  // The first underscore splits the name: "Button1_Click" gives "Button1" and "Click", while
  // "A_B_C" gives "A" and "B_C".
  const char* underscore = std::strchr(procedure->name, '_');
  if (underscore == nullptr) return;
  const std::string objectName(procedure->name, static_cast<size_t>(underscore - procedure->name));
  const char* eventName = underscore + 1;
  // For a form procedure the prefix is not looked up, yet it is still what gets stored as the
  // handler's object name.
  BiSymbol* object = (procedure->classFlags & (kClassForm | kClassMdiForm))
                         ? module->kindWords.module.formVariable
                         : FindModuleVariable(objectName.c_str(), nullptr, nullptr);
  BiSymbol* objectClass = ClassOfValue(object);
  if (objectClass == nullptr) return;
  BiSymbol* event = FindMember(objectClass, eventName, true, false, nullptr);
  if (event == nullptr || !(event->flags & kFlagEventOrParameterList)) return;
  ProcedureWords& words = procedure->kindWords.procedure;
  ReplaceName(words.handlerObjectName, objectName.c_str());
  ReplaceName(words.handlerEventName, eventName);
  procedure->flags |= kFlagEventOrParameterList;
}
