/*
 * Checks how a word in source code becomes a symbol, and what the lookup leaves behind. The tests
 * build a scope by hand, look a name up through the resolver and compare the answer with the
 * symbol they declared. Many also read the uses and usedBy lists, which a lookup fills as a side
 * effect depending on the open procedure and the shared resolution state. Two derived fixtures add
 * a class with an open procedure and a fake class registry. The later tests turn to event handler
 * names, late-bound members, labels and the line found for a code position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classes_fixture.h"
#include "foundation/zualloc.h"
#include "foundation/zurefobject.h"
#include "foundation/zustrutil.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/bilabel.h"
#include "symbols/bimodulename.h"
#include "symbols/biobjectref.h"
#include "symbols/biprocdecl.h"
#include "symbols/biregistryconst.h"
#include "symbols/biresolve.h"
#include "symbols/biresolvetype.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/zwbi_hooks.h"

namespace {

using ResolveTest = ClassTablesTest;

// These have to agree with the token numbers in the keyword table, since tests compare them with
// symbols taken from there.
constexpr int32_t kTokenNew = 288;
constexpr int32_t kTokenPrint = 352;

// The scanner's plain use of a word, and its use where a type is expected.
BiSymbol* Resolve(const char* name, BiSymbol** object = nullptr) {
  // In the order of the flags, the tests below use them to skip keywords, to leave out class
  // members, to record no dependency, to expect a type and to admit a namespace. The last argument
  // receives the object through which a member is reached.
  return ResolveIdentifier(name, nullptr, 0, false, false, false, false, false, object);
}
BiSymbol* ResolveType(const char* name) {
  return ResolveIdentifier(name, nullptr, 0, false, false, false, true, false, nullptr);
}

// Frees a symbol that no table or list holds.
void FreeSymbol(BiSymbol* symbol) {
  // The name is a separate allocation and goes first, while the symbol can still be read.
  ZuFree(symbol->name);
  ZuFree(symbol);
}

// Compares by identity, not by name. An empty list is a null pointer and gives false.
bool OnList(const SymbolLink* list, const BiSymbol* symbol) {
  for (const SymbolLink* link = list; link; link = link->next)
    if (link->symbol == symbol) return true;
  return false;
}

TEST_F(ResolveTest, AWordIsAKeywordOrATypeNameByContext) {
  BiSymbol* print = Resolve("print");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->kind, kSymbolKeyword);
  // New keeps its keyword meaning even where a type is expected, while Print in the same place
  // becomes a class.
  BiSymbol* newKeyword = ResolveType("New");
  ASSERT_NE(newKeyword, nullptr);
  EXPECT_EQ(newKeyword->kindWords.keyword.tokenNumber, kTokenNew);
  EXPECT_EQ(ResolveType("integer"), PredefinedTypeSymbol(kTypeInteger));
  BiSymbol* printType = ResolveType("Print");
  ASSERT_NE(printType, nullptr);
  EXPECT_EQ(printType->kind, kSymbolType) << "a keyword other than New names a class here";
  EXPECT_EQ(Resolve("Print"), print) << "and stays a keyword elsewhere";
  EXPECT_EQ(ResolveIdentifier("Print", nullptr, 0, true, false, false, false, false, nullptr),
            nullptr)
      << "skip";
  // Until now an unknown type name was answered with a new class. Under static checking it is
  // answered with null, so Gizmo must not have been named earlier.
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  EXPECT_EQ(ResolveType("Gizmo"), nullptr);
}

TEST_F(ResolveTest, ALocalHidesAModuleNameWhileItsProcedureIsOpen) {
  BiSymbol* total = Declare("Total", kSymbolVariable, kStorageModule);
  BiSymbol* run = EnterProcedure("Run");
  BiSymbol* local = Declare("Total", kSymbolVariable, kStorageFrame);
  EXPECT_EQ(Resolve("TOTAL"), local);
  EXPECT_FALSE(OnList(run->uses, local)) << "locals are no dependencies";
  // With the local out of the name table, the module variable of the same name shows again. No
  // table owns the local from here on, so the test frees it at the end.
  UnlinkName(local);
  EXPECT_EQ(Resolve("total"), total);
  // A dependency is entered on both sides: the procedure lists what it uses, and the variable
  // lists who uses it.
  EXPECT_TRUE(OnList(run->uses, total));
  EXPECT_TRUE(OnList(total->usedBy, run));
  EXPECT_TRUE(IsUsedInProcedure("TOTAL"));
  EXPECT_FALSE(IsUsedInProcedure("Other"));
  FreeSymbol(local);
}

TEST_F(ResolveTest, NamesMetWithDependenciesOffOrOutsideProceduresRecordNothing) {
  BiSymbol* total = Declare("Total", kSymbolVariable, kStorageModule);
  BiSymbol* run = EnterProcedure("Run");
  // There are two separate ways to record nothing, the shared state and the third flag. The state
  // is switched back before the second lookup so that each is tried alone.
  ResolutionState().dependenciesOff = true;
  EXPECT_EQ(Resolve("Total"), total);
  ResolutionState().dependenciesOff = false;
  EXPECT_EQ(ResolveIdentifier("Total", nullptr, 0, false, false, true, false, false, nullptr),
            total);
  // Checked once after both lookups, so an entry made by either of them would show.
  EXPECT_EQ(run->uses, nullptr);
  EXPECT_EQ(total->usedBy, nullptr);
}

TEST_F(ResolveTest, ConstantsInAConstantValueBecomeItsDependencies) {
  BiSymbol* width = Declare("Width", kSymbolConstant, kStorageModule);
  BiSymbol* area = Declare("Area", kSymbolConstant, kStorageModule);
  NameResolutionState& state = ResolutionState();
  EXPECT_EQ(Resolve("Width"), width);
  // Nothing is being read as a constant's value yet, so the constant that was met becomes the
  // current one.
  EXPECT_EQ(state.currentConstant, width) << "a constant met outside a definition";
  state.currentConstant = area;
  // From here on a constant that is met belongs to the value of Area. It is entered as a
  // dependency and must not replace Area as the current constant.
  state.readingConstantValue = true;
  EXPECT_EQ(Resolve("width"), width);
  EXPECT_TRUE(OnList(area->uses, width));
  EXPECT_TRUE(OnList(width->usedBy, area));
  EXPECT_EQ(state.currentConstant, area);
}

TEST_F(ResolveTest, TypesNamedInAProcedureOrAClassHeaderAreDependencies) {
  BiSymbol* run = EnterProcedure("Run");
  // No such class exists, so the lookup itself makes one, and the open procedure is entered as its
  // user right away.
  BiSymbol* widget = ResolveType("Widget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->kind, kSymbolType);
  EXPECT_TRUE(OnList(run->uses, widget));
  EXPECT_TRUE(OnList(widget->usedBy, run));

  // Leaves the procedure. Otherwise Run, not the class being declared, would be the likely user of
  // Base.
  EnterDeclarationScope(module_, kScopeModule);
  BiSymbol* base = MakeClass("Base");
  BiSymbol* derived = MakeClass("Derived");
  ResolutionState().declarationState = kDeclaringClassHeader;
  EXPECT_EQ(ResolveType("Base"), base);
  EXPECT_TRUE(OnList(derived->uses, base)) << "the class the header declares uses its base";
  EXPECT_FALSE(OnList(module_->uses, base));
}

// Counter is a class module with the member variable Count, the private
// Secret of its base Tally, and the event Changed; Increment is one of its
// procedures.
class ClassProcedureTest : public ResolveTest {
protected:
  void SetUp() override {
    // The order counts: the class module has to exist before Increment is entered, since that is
    // what gives the procedure the class as its parent instead of the module.
    ResolveTest::SetUp();
    counter_ = MakeClassModule();
    tally_ = MakeClass("Tally");
    AddBaseClass(counter_, tally_, true, nullptr);
    TypeWords& words = counter_->kindWords.type;
    count_ = AddMember(words.memberVariables, "Count", kSymbolVariable, counter_);
    count_->storageClass = kStorageMember;
    secret_ = AddMember(tally_->kindWords.type.memberVariables, "Secret", kSymbolVariable, tally_);
    secret_->storageClass = kStorageMember;
    secret_->marks = kAccessPrivate;
    changed_ = AddMember(words.events, "Changed", kSymbolProperty, counter_);
    // Events are kept as property symbols, and this flag is what marks one as an event.
    changed_->flags |= kFlagEventOrParameterList;
    increment_ = EnterProcedure("Increment");
  }

  // Not part of SetUp, because other tests need a class procedure without Me to see what takes its
  // place.
  BiSymbol* DeclareMe() {
    BiSymbol* me = Declare("Me", kSymbolVariable, kStorageFrame);
    me->flags |= kFlagMe;
    me->typeCode = kTypeObject;
    me->typeSymbol = counter_;
    return me;
  }

  BiSymbol *counter_, *tally_, *count_, *secret_, *changed_, *increment_;
};

TEST_F(ClassProcedureTest, MembersOfTheClassAreReachedThroughMe) {
  ASSERT_EQ(increment_->parent, counter_);
  BiSymbol* me = DeclareMe();
  // Receives the object the member belongs to. In code that writes Count alone, this is how the
  // implied Me is found.
  BiSymbol* object = nullptr;
  EXPECT_EQ(Resolve("COUNT", &object), count_);
  EXPECT_EQ(object, me);
  EXPECT_EQ(ResolveIdentifier("Count", nullptr, 0, false, true, false, false, false, nullptr),
            nullptr)
      << "noMembers";
  EXPECT_EQ(Resolve("Changed"), nullptr) << "events are not reached by plain name";
}

TEST_F(ClassProcedureTest, WithoutMeTheModulesFormVariableHoldsTheObject) {
  // No Me is declared in this test, so the implied object has to come from the module's form
  // variable.
  BiSymbol* holder = NewSymbol("Counter1", kSymbolVariable);
  module_->kindWords.module.formVariable = holder;
  BiSymbol* object = nullptr;
  EXPECT_EQ(Resolve("Count", &object), count_);
  EXPECT_EQ(object, holder);
}

TEST_F(ClassProcedureTest, PrivateMemberOfABaseIsReachedFromADerivedClassNotFromAModule) {
  // Found although it is private and belongs to Tally, because Counter derives from Tally.
  EXPECT_EQ(Resolve("secret"), secret_);
  EXPECT_TRUE(InheritsFromName(secret_->parent->name, counter_))
      << "the access check admits a class derived from the member's class";

  // A procedure of a standard module has the module as its parent and no class, so there is no
  // path to the private member and the name stays unknown.
  EnterModule("Standard");
  BiSymbol* procedure = EnterProcedure("Main");
  EXPECT_EQ(procedure->parent, CurrentModule());
  EXPECT_EQ(Resolve("Secret"), nullptr);
  EXPECT_FALSE(InheritsFromName(secret_->parent->name, CurrentModule()->typeSymbol));
}

TEST_F(ClassProcedureTest, MemberVariablesInTheTableAreDependenciesUnlessPrivate) {
  // The two variables must be declared in the module's scope to land in its name table. The
  // procedure is opened again afterwards, so that the lookups have a user to record.
  EnterDeclarationScope(module_, kScopeModule);
  BiSymbol* shown = Declare("Shown", kSymbolVariable, kStorageMember);
  BiSymbol* hidden = Declare("Hidden", kSymbolVariable, kStorageMember);
  hidden->marks = kAccessPrivate;
  EnterDeclarationScope(increment_, kScopeProcedure);
  EXPECT_EQ(Resolve("Shown"), shown);
  // The private variable is found like the other. The difference lies in the dependency lists
  // alone.
  EXPECT_EQ(Resolve("Hidden"), hidden);
  EXPECT_TRUE(OnList(increment_->uses, shown));
  EXPECT_FALSE(OnList(increment_->uses, hidden));
}

TEST_F(ResolveTest, FormModuleCodeReachesTheFormsMembersUnlessAPredefinedNameAnswers) {
  BiSymbol* form = MakeClassModule();
  // A class module counts as a form when its base type is the class named Form, and the assertion
  // makes sure of that before the lookups.
  form->typeSymbol = MakeClass("Form");
  ASSERT_TRUE(IsFormClass(form));
  BiSymbol* caption = AddMember(form->kindWords.type.properties, "Caption", kSymbolProperty, form);
  // Shares its name with a keyword. The last expectation shows that the keyword wins over the
  // form's method.
  AddMember(form->kindWords.type.methods, "Print", kSymbolNative, form);
  BiSymbol* formVariable = NewSymbol("Main", kSymbolVariable);
  module_->kindWords.module.formVariable = formVariable;
  BiSymbol* object = nullptr;
  EXPECT_EQ(Resolve("caption", &object), caption);
  EXPECT_EQ(object, formVariable);
  EXPECT_EQ(Resolve("Print")->kind, kSymbolKeyword);
}

TEST_F(ResolveTest, ProgramWideProceduresAnswerACall) {
  BiSymbol* beep = ResolveProcedure("beep", nullptr);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->kind, kSymbolRoutine);
  Declare("Helper", kSymbolProcedure, kStoragePublic);
  // Public storage is not enough: Helper was declared inside the module, and this lookup answers
  // with procedures that belong to the program as a whole.
  EXPECT_EQ(ResolveProcedure("Helper", nullptr), nullptr) << "a module's own procedure";
  EXPECT_EQ(ResolveProcedure("Print", nullptr), nullptr) << "the keyword is no procedure";
  EXPECT_EQ(ResolveProcedure("Nowhere", nullptr), nullptr);
  // The lookups above must leave the declaration hook switched on again, including those that
  // found nothing.
  EXPECT_FALSE(DeclarationHookSuppressed());
}

TEST_F(ResolveTest, NamespacesAnswerWhereANamespaceMayStand) {
  // Static, so that it still exists when the fixture is torn down after the body of the test.
  static ZuRefObject library;
  BiSymbol* excel = DefineNamespaceName("Excel", &library, nullptr);
  EXPECT_EQ(ResolveIdentifier("EXCEL", nullptr, 0, false, false, false, false, true, nullptr),
            excel);
  EXPECT_EQ(Resolve("Excel"), nullptr) << "only where a namespace may stand";
}

// A class registry with the function Shout, a Print method, the constants
// vbRed (Long) and Logo (an object of class Picture, also named by the
// variable Banner), and the adapter Word at the path "/Word".
class RegistryResolveTest : public ResolveTest {
protected:
  void SetUp() override {
    ResolveTest::SetUp();
    UseRegistry(&Registry());
    // The services in force are read, two of them are replaced and the set is installed again,
    // which leaves the others as the base fixture had them.
    ZuEngineServices services = ZuGetEngineServices();
    services.constantAdapter = [](ZiDecl*, const char* name) -> ZuRefObject* {
      const std::string constant = name;
      return constant == "vbRed" || constant == "Logo" ? &Adapter() : nullptr;
    };
    // One static reference serves every request and takes on the handle and class of the latest,
    // so a test can read back what was asked for. The count is left alone.
    services.findOrCreateObjectRef = [](uintptr_t handle, BiSymbol* classDeclaration) {
      Picture().handle = handle;
      Picture().classDeclaration = classDeclaration;
      return &Picture();
    };
    ZuSetEngineServices(services);
    // The reference is shared by all tests of the fixture, so the handle, class and count of the
    // previous one are wiped.
    Picture() = {};
  }

  static ZuRefObject& Adapter() {
    static ZuRefObject adapter;
    return adapter;
  }
  static ObjectRef& Picture() {
    static ObjectRef reference;
    return reference;
  }
  static int32_t& Red() {
    static int32_t red = 255;
    return red;
  }

  // Built on first use and kept for the rest of the run, since its address is handed to
  // UseRegistry.
  static const ZbiRegistryServices& Registry() {
    static const ZbiRegistryServices registry = [] {
      ZbiRegistryServices services{};
      // An import reports back through the two callbacks: first the procedure, then its parameter,
      // which is attached to the symbol the first callback returned. An unknown name gives -1
      // before anything is declared.
      services.importFunction = [](const char* name, ZiDecl*, RegistryProcedureDeclarer procedure,
                                   RegistryParameterDeclarer parameter) {
        const std::string function = name;
        if (function != "Shout" && function != "print") return -1;
        BiSymbol* declared =
            procedure(name, kTypeNone, "void", nullptr, nullptr, 1, 0, 0, nullptr);
        parameter("Text", kTypeString, "String", 0, 0, 0, 0, nullptr, declared);
        return 0;
      };
      // The value is passed by address, which is why both values are static. If the callback
      // declares nothing, the import counts as failed and gives -1.
      services.importConstant = [](const char* name, ZiDecl*, RegistryConstantDeclarer constant,
                                   BiSymbol* symbol) {
        static uintptr_t logo = 0x1234;
        const std::string wanted = name;
        if (wanted == "vbRed")
          return constant(name, kTypeLong, "Long", &Adapter(), &Red(), 0, symbol) ? 0 : -1;
        // The registry hands over a bare address with the type name Picture. Turning it into an
        // object of that class is left to the resolver.
        if (wanted == "Logo")
          return constant(name, kTypeAddress, "Picture", &Adapter(), &logo, 0, symbol) ? 0 : -1;
        return -1;
      };
      // Fills in the class name and handle and returns 0 for Banner. For any other variable it
      // returns -1 and leaves both outputs untouched.
      services.objectConstant = [](BiSymbol* variable, const char** className,
                                   uintptr_t* handle) {
        if (std::string(variable->name) != "Banner") return -1;
        *className = "Picture";
        *handle = 0x5678;
        return 0;
      };
      services.lookupAdapter = [](const char* name, const char* path, ZiDecl*,
                                  RegistryNamespaceDeclarer visit) -> ZuRefObject* {
        // The resolver is expected to put a slash before the plain name, so looking up Word asks
        // for "/Word".
        if (std::string(path) != "/Word") return nullptr;
        visit(name, &Adapter(), &Adapter());
        return &Adapter();
      };
      services.ownerContainer = [](ZuRefObject* owner) { return owner; };
      return services;
    }();
    return registry;
  }
};

TEST_F(RegistryResolveTest, ImportedFunctionsAreProgramWideAndPrintIsAStatementMethod) {
  // The hook is a lambda without captures, so the list must be static, and it is emptied in case
  // the test runs more than once.
  static std::vector<std::string> announced;
  announced.clear();
  SetDeclarationHooks([](const char* name, BiSymbol*) { announced.push_back(name); }, nullptr);
  BiSymbol* shout = Resolve("Shout");
  // Removed before the first assertion, since a failed ASSERT leaves the test at once and would
  // keep the hook installed.
  SetDeclarationHooks(nullptr, nullptr);
  ASSERT_NE(shout, nullptr);
  EXPECT_EQ(shout->kind, kSymbolNative);
  EXPECT_EQ(shout->parent, nullptr);
  EXPECT_EQ(shout->module, nullptr);
  EXPECT_TRUE(announced.empty()) << "the import is not announced";
  EXPECT_FALSE(DeclarationHookSuppressed());
  // The name was imported as Shout and the registry compares case exactly, so this spelling can
  // only be answered by the symbol declared before.
  EXPECT_EQ(ResolveProcedure("SHOUT", nullptr), shout) << "found program-wide from now on";

  // Without a registry the same lookup gives null, because the keyword is no procedure. Here the
  // registry's method answers and carries the keyword's token number as its value.
  BiSymbol* print = ResolveProcedure("print", nullptr);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->value, kTokenPrint);
  EXPECT_EQ(print->flags & (kFlagVariadic | kFlagStatementMethod),
            kFlagVariadic | kFlagStatementMethod);
  EXPECT_EQ(print->parent, print->module);
}

TEST_F(RegistryResolveTest, RegistryConstantsBecomeExternalModuleVariables) {
  BiSymbol* red = ResolveProcedure("vbRed", nullptr);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->kind, kSymbolVariable);
  EXPECT_EQ(red->storageClass, kStorageModule);
  EXPECT_EQ(red->flags & (kFlagDefined | kFlagExternal), kFlagDefined | kFlagExternal);
  EXPECT_EQ(red->typeCode, kTypeLong);
  EXPECT_EQ(red->size, TypeSize(kTypeLong));
  // The variable points straight at the registry's integer rather than at a copy, and its storage
  // number leads back to the same address.
  EXPECT_EQ(red->kindWords.variable.storage, &Red()) << "the registry's value is the storage";
  EXPECT_EQ(ObjectStorage(static_cast<int32_t>(red->kindWords.variable.storageNumber)), &Red());
  EXPECT_EQ(red->registryOwner, &Adapter());
  EXPECT_EQ(red->parent, nullptr);

  // Starting from 0 uses, the count of 1 at the end is the use taken by the variable Logo.
  Picture().count = 0;
  // The class has to exist before Logo is looked up, since the type name is what turns the
  // declared kTypeAddress into kTypeObject.
  MakeClass("Picture");
  BiSymbol* logo = ResolveProcedure("Logo", nullptr);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->typeCode, kTypeObject) << "the class of the type name gives the type";
  EXPECT_STREQ(logo->typeSymbol->name, "Picture");
  EXPECT_EQ(logo->size, kPointerLayout.size);
  // Unlike vbRed, whose storage is the value itself, an object constant has a slot that holds a
  // pointer to the reference.
  auto* slot = static_cast<ObjectRef**>(logo->kindWords.variable.storage);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, &Picture());
  // The handle 0x1234 went from the registry's static variable through the object service into the
  // reference.
  EXPECT_EQ(Picture().handle, 0x1234u);
  EXPECT_EQ(Picture().count & ObjectRefUseMask, 1u);
}

TEST_F(RegistryResolveTest, AVariableNamedLikeAnObjectConstantHoldsItsObject) {
  BiSymbol* banner = Declare("Banner", kSymbolVariable, kStorageModule);
  // The declared variable is matched with the registry by name. True means that it was bound to an
  // object, and Other below gives false because the registry does not know it.
  EXPECT_TRUE(ResolveDeclaredSymbol(banner));
  EXPECT_TRUE(banner->flags & kFlagRegistryObjectConstant);
  auto* slot = static_cast<ObjectRef**>(banner->kindWords.variable.storage);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, &Picture());
  EXPECT_EQ(Picture().handle, 0x5678u);
  EXPECT_STREQ(Picture().classDeclaration->name, "Picture");
  EXPECT_FALSE(ResolveDeclaredSymbol(Declare("Other", kSymbolVariable, kStorageModule)));
}

TEST_F(RegistryResolveTest, AnAdapterPathNamesANamespaceUnlessPathsAreForbidden) {
  auto resolve = [] {
    return ResolveIdentifier("Word", nullptr, 0, false, false, false, false, true, nullptr);
  };
  // The refused lookup comes first, because a successful one declares the name, which might then
  // be found without asking for a path.
  ResolutionState().adapterPathsForbidden = true;
  EXPECT_EQ(resolve(), nullptr);
  ResolutionState().adapterPathsForbidden = false;
  BiSymbol* word = resolve();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->kind, kSymbolNamespace);
  EXPECT_EQ(word->kindWords.namespaceName.classLibrary, &Adapter());
}

TEST_F(ResolveTest, ModuleVariablesAreFoundByPlainAndBracketedNames) {
  BiSymbol* sheet = Declare("[Sheet 1]", kSymbolVariable, kStorageModule);
  BiSymbol* plain = Declare("Total", kSymbolVariable, kStorageModule);
  // A plain name also finds a variable declared in brackets. The reverse does not hold: "[Total]"
  // below does not find the plain Total.
  EXPECT_EQ(FindModuleVariable("sheet 1", nullptr, nullptr), sheet);
  EXPECT_EQ(FindModuleVariable("[SHEET 1]", nullptr, module_), sheet);
  EXPECT_EQ(FindModuleVariable("total", nullptr, nullptr), plain);
  EXPECT_EQ(FindModuleVariable("[Total]", nullptr, nullptr), nullptr);
  static ZuRefObject owner;
  // An owner narrows the search. Total was declared without this one, so it does not match.
  EXPECT_EQ(FindModuleVariable("Total", &owner, nullptr), nullptr);
  BiSymbol* other = EnterModule("Other");
  // A null module stands for the current one, which has just changed to Other. Total is found
  // again once its own module is named.
  EXPECT_EQ(FindModuleVariable("Total", nullptr, nullptr), nullptr);
  EXPECT_EQ(FindModuleVariable("Total", nullptr, module_), plain);
  EXPECT_NE(other, module_);
}

TEST_F(ResolveTest, TypeNamesResolveToControlsOrToClassesDerivedFromControl) {
  BiSymbol* control = Declare("Sheet1", kSymbolVariable, kStorageModule);
  // An existing variable is returned as the answer itself, whatever the case of the letters.
  EXPECT_EQ(ResolveTypeName("sheet1", true), control);
  // No symbol has this name, so a class is made for it, with Component as its base type.
  BiSymbol* gauge = ResolveTypeNameOrControl("Gauge", true);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->kind, kSymbolType);
  ASSERT_NE(gauge->typeSymbol, nullptr);
  EXPECT_STREQ(gauge->typeSymbol->name, "Component");
  // The same kind of unknown name given to the other function yields a class based on the object
  // type instead.
  BiSymbol* dial = ResolveTypeName("Dial", true);
  EXPECT_TRUE(IsObjectType(dial->typeSymbol));
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  // Static checking stops new classes from being made, while Gauge, made earlier, is still found.
  EXPECT_EQ(ResolveTypeName("Meter", true), nullptr);
  EXPECT_EQ(ResolveTypeName("Gauge", true), gauge);
}

TEST_F(ResolveTest, MeIsTheImplicitObjectOnlyForAForm) {
  EXPECT_EQ(FindMe(), nullptr);
  BiSymbol* formVariable = NewSymbol("Main", kSymbolVariable);
  module_->kindWords.module.formVariable = formVariable;
  BiSymbol* dialog = MakeClassModule();
  EnterProcedure("Show");
  BiSymbol* me = Declare("Me", kSymbolVariable, kStorageFrame);
  me->typeSymbol = dialog;
  // Me is declared and in scope, but its class has no form as its base yet, so the module's form
  // variable is preferred. Two lines on, the same Me is returned once the base is set.
  EXPECT_EQ(FindMe(), formVariable) << "Me of a class that is not a form";
  dialog->typeSymbol = MakeClass("Form");
  EXPECT_EQ(FindMe(), me);
  // With no module, context or procedure left there is nothing to search, and the answer must be
  // null rather than a failure.
  SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  EXPECT_EQ(FindMe(), nullptr);
}

TEST_F(ResolveTest, ProceduresNamedAfterAnObjectAndItsEventHandleIt) {
  // The name before the underscore has to be an object variable and the rest an event of its
  // class. Click is an event and Paint a method, so Command1_Paint is an ordinary procedure.
  BiSymbol* button = MakeClass("CommandButton");
  AddMember(button->kindWords.type.events, "Click", kSymbolProperty, button)->flags |=
      kFlagEventOrParameterList;
  AddMember(button->kindWords.type.methods, "Paint", kSymbolNative, button);
  MakeClassModule();
  ObjectVariable("Command1", button);
  const struct {
    const char* name;
    bool handler;
  } cases[] = {
      {"Command1_Click", true},
      {"Refresh", false},
      {"Command1_Paint", false},  // a method, not an event
      {"Command2_Click", false},  // no such object
  };
  for (const auto& c : cases) {
    // Declared without a storage class, because the binding is also expected to supply one: module
    // storage in a class module, public storage in a standard one.
    BiSymbol* procedure = Declare(c.name, kSymbolProcedure, kStorageNone);
    BindEventHandlerName(procedure);
    EXPECT_EQ(procedure->storageClass, kStorageModule) << c.name;
    EXPECT_EQ((procedure->flags & kFlagEventOrParameterList) != 0, c.handler) << c.name;
    // The parts are stored separately, so the procedure must still carry its full name after the
    // split.
    EXPECT_STREQ(procedure->name, c.name);
    const ProcedureWords& words = procedure->kindWords.procedure;
    if (c.handler) {
      EXPECT_STREQ(words.handlerObjectName, "Command1");
      EXPECT_STREQ(words.handlerEventName, "Click");
    } else {
      EXPECT_EQ(words.handlerObjectName, nullptr) << c.name;
    }
  }
  // Neither the procedure's name nor the button class has changed. The same name in a standard
  // module is simply a public procedure.
  EnterModule("Standard");
  BiSymbol* standard = Declare("Command1_Click", kSymbolProcedure, kStorageNone);
  BindEventHandlerName(standard);
  EXPECT_EQ(standard->storageClass, kStoragePublic);
  EXPECT_FALSE(standard->flags & kFlagEventOrParameterList);
}

TEST_F(ResolveTest, LateBoundMembersAreDeclaredOnceOnTheirOwnClass) {
  BiSymbol* refresh = DeclareLateBoundMember("Refresh");
  ASSERT_NE(refresh, nullptr);
  // Members that are known by name alone are gathered on one class kept for them, which is why the
  // second request, in other letters, gives the same symbol.
  EXPECT_STREQ(refresh->parent->name, "$VariantTmpClass");
  EXPECT_TRUE(refresh->flags & kFlagDeclaredOnly);
  EXPECT_EQ(DeclareLateBoundMember("REFRESH"), refresh);
  // Static checking refuses members not met before. Refresh is already declared and is still
  // returned.
  ASSERT_TRUE(ParseOptionDirective(module_, "Option Type Checking Static"));
  EXPECT_EQ(DeclareLateBoundMember("Update"), nullptr);
  EXPECT_EQ(DeclareLateBoundMember("Refresh"), refresh);
}

// A label takes over the name it is made with, so each call needs its own heap copy. The caller
// frees the copy when no label was made.
char* LabelName(const char* text) { return ZuStrDup(text); }

TEST_F(ResolveTest, LabelsAreFoundByNameAndFreedSlotsAreReused) {
  LabelRecord* created = nullptr;
  char* absent = LabelName("Start");
  EXPECT_EQ(FindOrAddLabel(absent, false, &created), nullptr);
  ZuFree(absent);  // a name is adopted only by the label made with it
  LabelRecord* start = FindOrAddLabel(LabelName("Start"), true, &created);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(created, start);
  EXPECT_EQ(start->scope, module_);
  char* again = LabelName("START");
  // Start already exists, so nothing is created: the out parameter is set to null and the copy
  // stays with the test.
  EXPECT_EQ(FindOrAddLabel(again, true, &created), start);
  EXPECT_EQ(created, nullptr);
  ZuFree(again);

  ModuleWords& words = module_->kindWords.module;
  std::vector<LabelRecord*> labels;
  for (int i = 0; i < 20; ++i)
    labels.push_back(FindOrAddLabel(LabelName(("L" + std::to_string(i)).c_str()), true, nullptr));
  // Start and L0 to L19 make 21 labels.
  EXPECT_EQ(words.labelsInUse, 21);
  EXPECT_EQ(words.labelCapacity, 32) << "the table doubles from 16 slots";

  // A removed label keeps its slot. L3 sits in slot 4, after Start in 0 and L0 to L2, and its
  // replacement goes to the end, which is slot 21.
  labels[3]->removed = 1;
  char* removed = LabelName("L3");
  LabelRecord* replacement = FindOrAddLabel(removed, true, nullptr);
  EXPECT_NE(replacement, labels[3]) << "a removed label is not found";
  EXPECT_EQ(words.labels[21], replacement);

  // Slot 5 holds L4. The record and its name are freed by hand and the pointer is cleared, which
  // is what marks the slot as free.
  ZuFree(words.labels[5]->name);
  ZuFree(words.labels[5]);
  words.labels[5] = nullptr;
  // New labels take the end while the table has room, then a free slot.
  while (words.labelsInUse < words.labelCapacity)
    FindOrAddLabel(LabelName(("M" + std::to_string(words.labelsInUse)).c_str()), true, nullptr);
  LabelRecord* reused = FindOrAddLabel(LabelName("Again"), true, nullptr);
  EXPECT_EQ(words.labels[5], reused);
  // Filling the hole does not raise the count, and the table did not have to grow.
  EXPECT_EQ(words.labelsInUse, 32);
  char* upper = LabelName("AGAIN");
  EXPECT_EQ(FindOrAddLabel(upper, true, nullptr), reused);
  ZuFree(upper);
}

TEST_F(ResolveTest, FindLineEntryGivesTheLineOfTheStatementHoldingTheCode) {
  LineRecord lines[] = {{10, 0, 2, 0}, {11, 0, 5, 0}, {13, 0, 9, 0}};
  CodeBlock code{};
  code.wordCount = 12;
  code.lines = lines;
  code.lineCount = 3;
  BiSymbol* procedure = NewSymbol("Run", kSymbolProcedure);
  procedure->kindWords.procedure.code = &code;
  const struct {
    int32_t index;
    int32_t line;
  } cases[] = {{0, -1}, {2, 10}, {4, 10}, {5, 11}, {8, 11}, {9, 13}, {11, 13}, {12, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindLineEntry(procedure, c.index), c.line) << c.index;
  code.lineCount = 0;
  EXPECT_EQ(FindLineEntry(procedure, 3), -1);
  BiSymbol* block = NewSymbol("$StmtExpr1", kSymbolCodeBlock);
  EXPECT_EQ(FindLineEntry(block, 3), -1) << "a code block without code";
  BiSymbol* variable = NewSymbol("X", kSymbolVariable);
  // A symbol that is neither a procedure nor a code block gives 0, not the -1 that stands for a
  // position without a line.
  EXPECT_EQ(FindLineEntry(variable, 3), 0);
  // The code block and its line records are locals. FreeSymbol releases just the name and the
  // symbol, so they are left alone.
  for (BiSymbol* symbol : {procedure, block, variable}) FreeSymbol(symbol);
}

}  // namespace
