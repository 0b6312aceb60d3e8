// Events raised by BASIC code and by the evaluator: the handler found by
// name or given, the arguments matched against the event's parameter list,
// and the run of the handler.
#include <cstring>
#include <string>

#include "engine/zievent.h"
#include "engine/zievent_internal.h"
#include "engine/zwbi_run.h"
#include "engine/zwbi_scope.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biobjectholder.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_table.h"

namespace {

// NULL means the default, so setting NULL brings DispatchEvent back.
EventDispatcher g_dispatcher = nullptr;

bool IsPlainModule(const BiSymbol* symbol) {
  return symbol && symbol->kind == kSymbolModule && symbol->typeCode != kTypeObject;
}

// A variable that may hold any object: its handler is a member of the
// object's class.
bool HoldsAnyObject(const BiSymbol* holder) {
  // For an array the element type decides: an array of Variant counts as generic, an array of a
  // specific class does not.
  const auto generic = [](int32_t code) { return code == kTypeVariant || code == kTypeObject; };
  if (generic(holder->typeCode)) return true;
  return holder->typeCode == kTypeArray && holder->typeSymbol &&
         generic(holder->typeSymbol->typeCode);
}

// Counts what the caller must supply. With one hidden and two visible parameters this gives 2,
// while ParameterCount, which sizes the arrays, gives at least 3.
int32_t CountDeclared(const BiSymbol* event) {
  int32_t count = 0;
  for (const BiSymbol* p = FirstParameter(event); p; p = p->sibling)
    if (!IsHiddenParameter(p)) ++count;
  return count;
}

// Passes the caller's cell for the event parameter as argument k of the
// handler parameter.
bool PassArgument(const BiSymbol* eventParameter, const BiSymbol* handlerParameter,
                  ValueCell& cell, int32_t k, EventArguments& out, const BiSymbol* handler) {
  const int32_t type = ParameterTypeCode(eventParameter);
  const bool byRef = IsByRefParameter(eventParameter);
  // The handler works directly on the caller's variable here, so nothing has to be written back.
  // Texts and objects go on to the branches below, which need cells.
  if (byRef && type != kTypeCString && type != kTypeObject) {
    out.SetPointer(k, cell.address);
    return true;
  }
  if (IsPassedInPlace(type)) {
    // The handler reads the caller's own cell, so the span must stay alive until the handler has
    // returned.
    out.SetPointer(k, &cell);
    return true;
  }
  if (type == kTypeCString) {
    auto* slot = byRef ? static_cast<char**>(cell.address) : nullptr;
    // A by-reference text without a slot is passed as empty text; its write-back target is then
    // NULL, which Release skips.
    if (!out.MakeTextCell(k, byRef ? (slot ? *slot : nullptr) : cell.cString)) return false;
    if (byRef) {
      out.SetWriteBack(k, slot);
      // By reference the handler gets the address of the entry that points at the cell, one level
      // more than the cell address MakeTextCell had set.
      out.SetPointer(k, out.CellSlot(k));
    }
    return true;
  }
  if (type == kTypeObject) {
    ObjectRef* object = cell.object;
    if (object) {
      uint32_t ownerWord = 0;
      BiSymbol* classDeclaration = nullptr;
      // The search takes the object by address and may replace it, so the use and the cell below
      // are made from its result.
      FindObjectHolder(&object, &ownerWord, &classDeclaration, kHolderAny);
      if (IsByRefParameter(handlerParameter)) out.AddUse(object);
    }
    return out.MakeObjectCell(k, object);
  }
  ReportEventError(kInvalidArgument, handler);
  return false;
}

// Only the low five bits of the type codes are compared. The one allowed difference runs one way:
// a _CString of the event fits a String parameter, but a String does not fit a _CString parameter.
bool TypesMatch(const BiSymbol* eventParameter, const BiSymbol* handlerParameter) {
  const int32_t event = ParameterTypeCode(eventParameter);
  const int32_t handler = ParameterTypeCode(handlerParameter);
  return event == handler || (event == kTypeCString && handler == kTypeString);
}

// The arguments of the handler for the event: the object, the index of a
// control array's element, then the event's parameters pairwise with the
// handler's.
int32_t BuildCall(ObjectRef* object, const BiSymbol* holder, uint32_t index, BiSymbol* handler,
                  BiSymbol* event, std::span<ValueCell> arguments, EventArguments& out) {
  // Each refusal below just returns -1: without the closing SetCount, the release of the arguments
  // takes back whatever was built so far.
  if (!out.Allocate(ParameterCount(event))) return -1;
  out.SetHandler(handler);
  BiSymbol* handlerParameter = FirstParameter(handler);
  int32_t k = 0;
  // The object goes to the handler's "Me", or to the first parameter of a
  // handler in a plain module, which copies it from the cell.
  if (handlerParameter && ((handlerParameter->flags & kFlagMe) ||
                           (ParameterTypeCode(handlerParameter) == kTypeObject &&
                            IsPlainModule(handler->parent)))) {
    // k numbers the handler's entries separately from the event's list. With an object and an
    // index, the event's first visible argument lands in entry 2; with neither, in entry 0.
    if (!out.MakeObjectCell(k++, object)) return -1;
    handlerParameter = handlerParameter->sibling;
  }
  BiSymbol* eventParameter = FirstParameter(event);
  if (eventParameter && IsHiddenParameter(eventParameter)) eventParameter = eventParameter->sibling;
  // BuildHandlerArguments passes no holder, so its calls never get an index argument.
  if (holder && (holder->flags & kFlagGlue28)) {
    // The index is stored in a 16-bit cell, so the handler must declare an Integer to receive it.
    if (!handlerParameter || ParameterTypeCode(handlerParameter) != kTypeInteger) {
      ReportEventError(
          handlerParameter ? kMessageWrongArgumentType : kMessageWrongArgumentCount, handler);
      return -1;
    }
    auto* cell = static_cast<int16_t*>(out.MakeCell(k++, sizeof(int16_t)));
    if (!cell) return -1;
    *cell = static_cast<int16_t>(index);
    handlerParameter = handlerParameter->sibling;
  }
  // Unlike BuildEventArguments, which reports this and carries on, this path refuses the call.
  if (handler->typeCode != kTypeNone) {
    ReportHandlerNotSub(handler);
    return -1;
  }
  // Checked before the loop because the loop takes one cell for each visible event parameter and
  // reads the span without a bounds check.
  if (static_cast<size_t>(CountDeclared(event)) != arguments.size()) {
    ReportEventError(kWrongArgumentCount, handler);
    return -1;
  }
  size_t next = 0;
  for (; eventParameter; eventParameter = eventParameter->sibling) {
    if (IsHiddenParameter(eventParameter)) continue;
    if (!handlerParameter) {
      ReportEventError(kMessageWrongArgumentCount, handler);
      return -1;
    }
    if (!TypesMatch(eventParameter, handlerParameter)) {
      ReportEventError(kMessageWrongArgumentType, handler);
      return -1;
    }
    if (!PassArgument(eventParameter, handlerParameter, arguments[next++], k++, out, handler))
      return -1;
    handlerParameter = handlerParameter->sibling;
  }
  // Handler parameters left over would have no argument to read, so the lists must end together.
  if (handlerParameter) {
    ReportEventError(kMessageWrongArgumentCount, handler);
    return -1;
  }
  // Has to stay the last step: it marks the build complete, after which the release writes texts
  // back instead of undoing the call.
  out.SetCount(ParameterCount(event));
  return 0;
}

// The name the handler's name begins with: "Form" or "MDIForm" for forms,
// else the holding variable's name without enclosing brackets.
std::string ObjectName(const BiSymbol* objectClass, const BiSymbol* holder) {
  // The MDI test comes first, so a class that passes both tests is named "MDIForm".
  if (IsMdiFormClass(objectClass)) return "MDIForm";
  if (IsFormClass(objectClass)) return "Form";
  std::string name = holder->name;
  // A variable named "[My Button]" gives "My Button". The size test keeps a name of a single
  // bracket unchanged.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  return name;
}

// The result is 0 whatever happens in the handler; -1 is left to the builders.
int32_t RunHandler(EventArguments& arguments) {
  RunProcedure(arguments.Handler(), arguments.Pointers(), nullptr, nullptr);
  return 0;
}

}  // namespace

int32_t BuildHandlerArguments(ObjectRef* object, BiSymbol* handler, const char* eventName,
                              std::span<ValueCell> arguments, EventArguments& out) {
  if (!object || !handler || !eventName) return -1;
  // The scope is entered before the event is looked up; if the lookup fails, releasing the
  // arguments restores it.
  if (BiSymbol* module = EnclosingModule(handler)) out.EnterScope(module);
  BiSymbol* event = FindMemberThroughDefault(object->classDeclaration, eventName, true, nullptr);
  if (!event) return -1;
  return BuildCall(object, nullptr, 0, handler, event, arguments, out);
}

int32_t BuildDispatchArguments(ObjectRef* object, const char* eventName,
                               std::span<ValueCell> arguments, EventArguments& out) {
  if (!object || !eventName) return -1;
  int32_t mode = kHolderAutoFormOnly;
  // The "%" is stripped here, so it takes no part in the names built below.
  if (*eventName == '%') {
    ++eventName;
    mode = kHolderAny;
  }
  // The handler lives in the class of the object that holds the source
  // (a form holding a control), the event in the source's own class.
  BiSymbol* sourceClass = object->classDeclaration;
  // The search starts from the source and replaces this with the object that holds it. The
  // container becomes argument 0, while the event is still looked up in the source's class.
  ObjectRef* container = object;
  uint32_t index = 0;
  BiSymbol* containerClass = nullptr;
  BiSymbol* holder = FindObjectHolder(&container, &index, &containerClass, mode);
  if (!holder || !container) return -1;
  if (BiSymbol* module = EnclosingModule(holder)) out.EnterScope(module);

  const std::string objectName = ObjectName(sourceClass, holder);
  const char* dollar = std::strchr(eventName, '$');
  const std::string eventPart = dollar ? std::string(dollar + 1) : std::string(eventName);
  // For a source held by the variable Button1, "Click" gives the handler "Button1_Click" and the
  // event "Click". "Proc$Click" gives the handler "Proc" and the event "Click", without the
  // variable's name.
  const std::string handlerName =
      dollar ? std::string(eventName, dollar) : objectName + "_" + eventName;
  // Done before the handler is looked up, so a form with a holder is marked even when it has no
  // load or unload procedure.
  if (IsFormClass(sourceClass) &&
      (NamesEqual(eventPart.c_str(), "load") || NamesEqual(eventPart.c_str(), "unload")))
    object->count = (object->count | ObjectRefLoaded) & ~ObjectRefUnloaded;

  BiSymbol* handler = nullptr;
  if (HoldsAnyObject(holder)) {
    BiSymbol* handlerClass = container->classDeclaration;
    // With a generic holder the variable's type names no class, so the container's class is
    // searched first and its module second. Any other holder is searched in its own module only.
    handler = FindMemberThroughDefault(handlerClass, handlerName.c_str(), true, nullptr);
    if (!handler && handlerClass && handlerClass->module)
      handler = FindNameInModule(handlerClass->module, handlerName.c_str());
  } else {
    handler = FindNameInModule(EnclosingModule(holder), handlerName.c_str());
  }
  // An external procedure is treated like a missing handler: -1 without a report.
  if (!handler || (handler->flags & kFlagExternal)) return -1;
  BiSymbol* event = FindEvent(sourceClass, eventPart.c_str(), true);
  if (!event) return -1;
  return BuildCall(container, holder, index, handler, event, arguments, out);
}

int32_t DispatchEvent(ObjectRef* object, const char* eventName, std::span<ValueCell> arguments) {
  // The arguments live in this frame, so their release, with the text write-back and the restored
  // scope, comes after the handler has returned.
  EventArguments built;
  if (BuildDispatchArguments(object, eventName, arguments, built) != 0) return -1;
  return RunHandler(built);
}

int32_t DispatchHandlerEvent(ObjectRef* object, BiSymbol* handler, const char* eventName,
                             std::span<ValueCell> arguments) {
  EventArguments built;
  if (BuildHandlerArguments(object, handler, eventName, arguments, built) != 0) return -1;
  return RunHandler(built);
}

void DispatchDeleteEvent(ObjectRef* object, BiSymbol* destructor) {
  // The empty span passes only if "Delete" has no visible parameters. The result is dropped, so a
  // class without that event simply runs nothing.
  DispatchHandlerEvent(object, destructor, "Delete", {});
}

EventDispatcher GetEventDispatcher() { return g_dispatcher ? g_dispatcher : DispatchEvent; }

void SetEventDispatcher(EventDispatcher dispatcher) { g_dispatcher = dispatcher; }
