/*
 * Exercises programs, their modules, option texts, recorded errors, archived images and threads,
 * mostly on the fixture's interp_, program_ and name_. The image tests share one path: Archive
 * fills a list of buffers, RemoveProgram gives up the name, CreateProgram reads the buffers back,
 * and FreeBuffers releases them at the end. Buffers therefore outlive the program they came from.
 * A test that removes program_ sets it to null or to the program read back, so the fixture member
 * does not keep pointing at the removed one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/zidecl.h"
#include "engine/zithread.h"
#include "foundation/zualloc.h"
#include "foundation/zuproperty.h"
#include "foundation/zustrutil.h"
#include "symbols/biimage.h"
#include "symbols/bisym_scope.h"
#include "symbols/zwbi_options.h"
#include "tests/engine/interp_fixture.h"

namespace {

using ProgramTest = InterpTest;

TEST_F(ProgramTest, ASecondInterpreterIsRefusedAndLeavesTheFirstOnesModulesAlone) {
  ZiModuleDecl* module = NewModule("Kept");
  BiSymbol* symbol = module->Symbol();
  {
    // The block ends this interpreter's life before the checks below, so they cover its destructor
    // as well as its refused constructor.
    ZiInterp second;
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(second.FindProgram(ZuString("Other"), nullptr, true), nullptr);
  }
  EXPECT_EQ(ZiInterp::Instance(), interp_);
  BiSymbol* programSymbol = FindProgramSymbol(name_.c_str(), false);
  ASSERT_NE(programSymbol, nullptr);
  EXPECT_EQ(FindModuleSymbol(programSymbol, "Kept"), symbol);
  EXPECT_EQ(program_->Module(ZuString("kept"), false, 3, 0), module);
}

TEST_F(ProgramTest, ProgramsAndModulesAreFoundWithoutRegardToCase) {
  std::string upper = name_;
  // toupper is defined only for unsigned char values and EOF, so a char that may be negative is
  // cast first.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(interp_->FindProgram(ZuString(upper.c_str()), nullptr, true), program_);
  // The count stays at one, so the lookup in upper case found the existing program and added no
  // second one. ChildCount below shows the same for modules.
  EXPECT_EQ(interp_->Programs().Count(), 1);
  EXPECT_TRUE(program_->IsNameFree(ZuString("Elsewhere")));

  ZiModuleDecl* module = NewModule("Sheet");
  EXPECT_EQ(program_->Module(ZuString("SHEET"), true, 3, 0), module);
  EXPECT_EQ(program_->ChildCount(), 1);
  EXPECT_TRUE(module->IsNameFree(ZuString("sheet")));  // its own name
  ZiModuleDecl* other = NewModule("Other");
  // A name is taken only from the point of view of another module: "sheet" is free for Sheet
  // itself but not for Other.
  EXPECT_FALSE(other->IsNameFree(ZuString("sheet")));
  EXPECT_EQ(program_->Symbol(), module->Symbol()->program);
  EXPECT_EQ(program_->Symbol()->decl, program_);
  EXPECT_EQ(module->Symbol()->decl, module);
}

TEST_F(ProgramTest, OptionTextsReachOnlyModulesCreatedAfterThem) {
  ZiModuleDecl* early = NewModule("Early");
  ASSERT_NE(interp_->Options().Add(ZuString("Option Explicit"), nullptr, false), 0);
  ASSERT_NE(program_->Options().Add(ZuString("Option Base 1"), nullptr, false), 0);
  // The list accepts a text that names no known option; the flags of the late module show that it
  // sets no bit.
  ASSERT_NE(program_->Options().Add(ZuString("Option Frobnicate"), nullptr, false), 0);
  ZiModuleDecl* late = NewModule("Late");
  EXPECT_EQ(Flags(early), 0u);
  // Explicit comes from the interpreter's list and both Base bits from the program's, so a new
  // module takes up the two lists together.
  EXPECT_EQ(Flags(late), kOptionExplicit | kOptionBaseGiven | kOptionBaseOne);
}

// An option item whose values read as one fixed text.
class FixedValue : public ZuPropertyValue {
public:
  ZuExtensible* Principal() override { return nullptr; }
  void WriteTypedValue(ZuTypedValue&) const override {}
  int32_t Key() const override { return 0; }
};

class FixedProperty : public ZuProperty {
public:
  // A null text leaves the value list empty, which makes an option item without a value. Otherwise
  // the list holds the address of the member value_, so that value lives only as long as this
  // property.
  FixedProperty(int32_t kind, const char* text) : ZuProperty(kind), text_(text) {
    if (text != nullptr) Values().Append(&value_);
  }
  ZuExtensible* Principal() override { return nullptr; }
  void ListLinkedItems(ZuPtrArray&) const override {}
  void FormatValueText(const ZuTypedValue&, ZuString& text) const override { text.AssignCStr(text_); }

private:
  const char* text_;
  FixedValue value_;
};

// Ends each text with a semicolon, so one string comparison checks the number, the order and the
// exact wording of the options.
std::string OptionTexts(const ZiOptions& options) {
  std::string texts;
  for (int32_t i = 0; i < options.List().Count(); ++i)
    texts += std::string(static_cast<ZiOption*>(options.List().GetAt(i))->Text().Text()) + ";";
  return texts;
}

TEST_F(ProgramTest, OptionSetsGiveDirectivesTheParserAccepts) {
  FixedProperty option(ZuPropertyKindOption, "Explicit");
  FixedProperty compatibility(ZuPropertyKindOptionCompatibility, nullptr);
  FixedProperty compare(ZuPropertyKindOptionCompare, "Text");
  FixedProperty base(ZuPropertyKindOptionBase, "1");
  FixedProperty typeCheck(ZuPropertyKindOptionTypeCheck, "Static");
  program_->SetOptionTexts(ZuOptionSet(&option, &compatibility, &compare, &base, &typeCheck));
  // Five items go in and four texts come out, because the compatibility item has no value and
  // gives no directive.
  EXPECT_EQ(OptionTexts(program_->Options()),
            "Option Explicit;Option Compare Text;Option Base 1;Option Type Checking Static;");
  ZiModuleDecl* module = NewModule("Checked");
  // The flags show that a module understands the generated texts; the value "1" sets both
  // kOptionBaseGiven and kOptionBaseOne.
  EXPECT_EQ(Flags(module), kOptionExplicit | kOptionCompareText | kOptionBaseGiven |
                               kOptionBaseOne | kOptionTypeCheckingStatic);
}

TEST_F(ProgramTest, OptionEventsTakeTheOptionItemsOutOfTheList) {
  FixedProperty compare(ZuPropertyKindOptionCompare, "Binary");
  // This kind is not one of the option kinds, so the item has to stay in the list.
  FixedProperty unrelated(10099, "x");
  FixedProperty empty(ZuPropertyKindOptionBase, nullptr);
  ZuPtrArray items;
  items.Append(&compare);
  items.Append(&unrelated);
  items.Append(&empty);
  ZuEvent event(kOptionEventCode, &items);
  EXPECT_EQ(program_->ApplyOptionEvent(event), 0);
  // Both option items leave the list, yet only the compare item gives a text: the base item has no
  // value and is taken out all the same.
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(items.GetAt(0), &unrelated);
  EXPECT_EQ(OptionTexts(program_->Options()), "Option Compare Binary;");
  // An event built without an item list gives -1, not 0.
  ZuEvent bare(kOptionEventCode);
  EXPECT_EQ(program_->ApplyOptionEvent(bare), -1);
}

TEST(OptionListTest, InsertsAtItsReferenceAndRemovesByExactText) {
  ZiOptions options;
  ZiOption* first = new ZiOption(ZuString("Option Base 1"));
  ASSERT_NE(options.Insert(first, nullptr, false), 0);
  // With a reference, true places the new option before it and false after it: around Base 1,
  // Explicit lands in front and Compare Text behind.
  ASSERT_NE(options.Add(ZuString("Option Explicit"), first, true), 0);
  ASSERT_NE(options.Add(ZuString("Option Compare Text"), first, false), 0);
  EXPECT_EQ(OptionTexts(options), "Option Explicit;Option Base 1;Option Compare Text;");

  // Has the same text as a listed option but is another object. Insertion and Remove go by the
  // object, so neither accepts it as a match.
  ZiOption stranger(ZuString("Option Explicit"));
  EXPECT_EQ(options.Add(ZuString("Option Base 0"), &stranger, false), 0);
  EXPECT_EQ(options.Remove(&stranger), -1);
  // Unlike program and module names, option texts are compared with regard to case.
  EXPECT_EQ(options.RemoveNamed(ZuString("option explicit")), -1);
  EXPECT_EQ(options.RemoveNamed(ZuString("Option Explicit")), 0);
  EXPECT_EQ(OptionTexts(options), "Option Base 1;Option Compare Text;");
}

TEST_F(ProgramTest, EntriesSkipPrivateProceduresWhileProceduresFindThemAll) {
  ZiModuleDecl* first = NewModule("First");
  ZiModuleDecl* second = NewModule("Second");
  auto* hidden = new ZiProcedureDecl(ZuString("Main"), first);
  hidden->SetPublicFlag(0);
  first->AppendChild(hidden);
  // No public flag is set here: a new procedure counts as an entry unless it is marked otherwise.
  auto* entry = new ZiProcedureDecl(ZuString("Main"), second);
  second->AppendChild(entry);

  EXPECT_EQ(program_->FindEntry(ZuString("MAIN")), entry);
  EXPECT_EQ(program_->FindEntry(ZuString("Absent")), nullptr);
  ZiProcedureDecl* found = nullptr;
  EXPECT_TRUE(program_->FindProcedure(ZuString("main"), &found));
  // First precedes Second, so FindProcedure stops at the private Main that FindEntry passed over.
  EXPECT_EQ(found, hidden);
  EXPECT_FALSE(program_->FindProcedure(ZuString("Absent"), nullptr));
}

TEST_F(ProgramTest, TheErrorHookRecordsErrorsInTheProgramOfTheModule) {
  ZiModuleDecl* module = NewModule("Failing");
  CallErrorHook(module, 5, ZuStrDup("Bad call"), 3, 7, 2);
  // Without a module there is no program to record in, so the count below stays at one. The last
  // three numbers of the call above come back as line, column and length.
  CallErrorHook(nullptr, 6, ZuStrDup("nowhere"), 1, 1, 1);
  ASSERT_EQ(program_->Errors().Count(), 1);
  const auto* error = static_cast<const ZiError*>(program_->Errors().GetAt(0));
  EXPECT_EQ(error->Code(), 5);
  EXPECT_EQ(error->Kind(), 101);
  EXPECT_EQ(error->Location().Module(), module);
  EXPECT_EQ(error->Location().Line(), 3);
  EXPECT_EQ(error->Location().Column(), 7);
  EXPECT_EQ(error->Length(), 2);
  ZuString text;
  error->Text(&text);
  EXPECT_STREQ(text.Text(), "Bad call");

  // No text is passed, so Text supplies the message belonging to the code, here 53.
  ZiError numbered(53, nullptr, 0, 0, 0, nullptr);
  numbered.Text(&text);
  EXPECT_STREQ(text.Text(), "Cannot find file");
  EXPECT_EQ(program_->ClearErrors(), 0);
  EXPECT_EQ(program_->Errors().Count(), 0);
}

TEST_F(ProgramTest, AProgramWithoutModulesComesBackFromItsImageUnderItsStoredName) {
  ZuPtrArray buffers;
  ASSERT_EQ(program_->Archive(buffers, 0), 0);
  // With no modules, the program header is the only buffer.
  ASSERT_EQ(buffers.Count(), 1);

  ZiProgramImage image{ZuString(), nullptr, buffers};
  EXPECT_EQ(interp_->CreateProgram(image), nullptr);  // the name is taken
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  EXPECT_EQ(interp_->RemoveProgram(program_), -1);
  program_ = interp_->CreateProgram(image);
  ASSERT_NE(program_, nullptr);
  EXPECT_STREQ(program_->NameText(), name_.c_str());
  EXPECT_EQ(program_->ChildCount(), 0);

  // A name given with the image wins over the stored one, so the same buffers can be read again
  // while the first program still exists.
  ZiProgramImage renamed{ZuString("Renamed"), nullptr, buffers};
  ZiProgramDecl* copy = interp_->CreateProgram(renamed);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->NameText(), "Renamed");
  FreeBuffers(buffers);
}

TEST_F(ProgramTest, ImagesWhoseCountsDoNotMatchTheHeaderAreRefused) {
  NewModule("Counted");
  ZuPtrArray buffers;
  ASSERT_EQ(program_->Archive(buffers, 1), 0);
  ASSERT_GE(buffers.Count(), 3);
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  program_ = nullptr;

  ZuPtrArray fewer;
  // Copies all buffers but the last. The shorter and the longer list share their pointers with
  // buffers, so only buffers is freed.
  for (int32_t i = 0; i + 1 < buffers.Count(); ++i) fewer.Append(buffers.GetAt(i));
  std::string failure;
  EXPECT_EQ(interp_->CreateProgram({ZuString(), nullptr, fewer}, &failure), nullptr);
  EXPECT_EQ(failure, "the program header does not count the image's buffers");
  ZuPtrArray more;
  more.AppendArray(buffers);
  more.Append(buffers.GetAt(0));
  EXPECT_EQ(interp_->CreateProgram({ZuString(), nullptr, more}), nullptr);
  EXPECT_EQ(interp_->Programs().Count(), 0);

  // The complete list still loads after two refusals, so a failed attempt leaves neither the
  // buffers spoiled nor the name taken.
  ZiProgramDecl* program = interp_->CreateProgram({ZuString(), nullptr, buffers});
  ASSERT_NE(program, nullptr);
  ZiModuleDecl* module = program->Module(ZuString("counted"), false, 0, 0);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->Attributes(), 3);
  EXPECT_EQ(module->Symbol()->decl, module);
  EXPECT_EQ(program->Symbol(), module->Symbol()->program);
  FreeBuffers(buffers);
}

TEST_F(ProgramTest, AModuleWhoseImageCannotBeReadLeavesNothingBehind) {
  NewModule("Damaged");
  ZuPtrArray buffers;
  ASSERT_EQ(program_->Archive(buffers, 1), 0);
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  program_ = nullptr;
  // The symbol must be gone before the read, or the same check at the end could not tell what the
  // failed read left behind.
  ASSERT_EQ(FindProgramSymbol(name_.c_str(), false), nullptr);

  // The symbol part cut short after its first word.
  auto* symbols = static_cast<ZuLBuffer*>(buffers.GetAt(2));
  // Built from the old buffer's bytes, so the old one is deleted only afterwards. FreeBuffers
  // later releases this replacement in its place.
  auto* cut = new ZuLBuffer(symbols->Data(), 4, true);
  buffers.SetAt(2, cut);
  delete symbols;
  std::string failure;
  EXPECT_EQ(interp_->CreateProgram({ZuString(), nullptr, buffers}, &failure), nullptr);
  EXPECT_EQ(failure, "image data ends inside a value");
  EXPECT_EQ(interp_->Programs().Count(), 0);
  EXPECT_EQ(FindProgramSymbol(name_.c_str(), false), nullptr);
  FreeBuffers(buffers);
}

// Each refusal carries its own reason, whichever header is of another
// pointer width; none repeats an earlier one.
TEST_F(ProgramTest, ARefusedImageSaysWhy) {
  NewModule("Told");
  ZuPtrArray buffers;
  ASSERT_EQ(program_->Archive(buffers, 1), 0);
  ASSERT_EQ(interp_->RemoveProgram(program_), 0);
  program_ = nullptr;
  // The header blob's length word, then the pointer width in bits.
  const struct {
    int32_t buffer;
    const char* reason;
  } cases[] = {{0, "the program header cannot be read: "},
               {1, "the module header cannot be read: "}};
  for (const auto& c : cases) {
    auto* original = static_cast<ZuLBuffer*>(buffers.GetAt(c.buffer));
    std::string bytes(original->Data(), original->Length());
    // Index 4 is the first byte after the four-byte length word; 32 there yields the "32-bit
    // pointers" wording expected below.
    bytes[4] = 32;
    auto* narrow = new ZuLBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    buffers.SetAt(c.buffer, narrow);
    std::string failure = "an earlier reason";
    EXPECT_EQ(interp_->CreateProgram({ZuString(), nullptr, buffers}, &failure), nullptr);
    // rfind from position 0 can match only at the start, so this tests a prefix and also shows
    // that the earlier reason was replaced, not extended.
    EXPECT_EQ(failure.rfind(c.reason, 0), 0u) << failure;
    EXPECT_NE(failure.find("32-bit pointers"), std::string::npos) << failure;
    // The original goes back before the next round; otherwise the narrow program header would be
    // refused first and the module header never reached.
    buffers.SetAt(c.buffer, original);
    delete narrow;
  }
  EXPECT_EQ(interp_->Programs().Count(), 0);
  FreeBuffers(buffers);
}

TEST_F(ProgramTest, AModuleImageOfANameTheProgramHasIsRefused) {
  ZiModuleDecl* module = NewModule("Twice");
  ZuPtrArray buffers;
  ASSERT_EQ(module->Archive(buffers, 1), 0);
  std::string failure;
  // No name is given, so the stored name Twice is used and collides. "TWICE" collides too, since
  // case is ignored.
  EXPECT_EQ(program_->ReadModuleImage(ZuString(), buffers, &failure), nullptr);
  EXPECT_EQ(failure, "the program has a module named Twice");
  EXPECT_EQ(program_->ReadModuleImage(ZuString("TWICE"), buffers), nullptr);
  EXPECT_EQ(program_->ChildCount(), 1);
  // Under another name its records still claim the numbers the module
  // holds: the read fails and the half-read module is not kept.
  EXPECT_EQ(program_->ReadModuleImage(ZuString("Copy"), buffers), nullptr);
  EXPECT_EQ(program_->ChildCount(), 1);
  EXPECT_EQ(program_->Module(ZuString("Twice"), false, 0, 0), module);
  FreeBuffers(buffers);
}

TEST_F(ProgramTest, ThreadsCountUpAndGoByIdOrPointer) {
  ZiThread* first = program_->NewThread();
  ZiThread* second = program_->NewThread();
  EXPECT_EQ(second->Id(), first->Id() + 1);
  EXPECT_EQ(first->State(), kThreadNew);
  // Continue does not start a thread: one that never went through Start stays new.
  EXPECT_EQ(first->Continue(kActionRun), kThreadNew);
  // The id is copied because it is needed again after the thread has been deleted.
  int32_t firstId = first->Id();
  EXPECT_EQ(program_->DeleteThreadById(firstId), 0);
  EXPECT_EQ(program_->DeleteThreadById(firstId), -1);
  EXPECT_EQ(program_->DeleteThread(second), 0);
  EXPECT_EQ(program_->Threads().Count(), 0);
}

TEST_F(ProgramTest, AThreadThatCannotBePreparedStopsWithATypeMismatch) {
  ZiModuleDecl* module = NewModule("NoCode");
  ZiThread* thread = program_->NewThread();
  // The module has no compiled code, so Start itself reports the stop, and a later Continue cannot
  // revive the thread.
  EXPECT_EQ(thread->Start(module, nullptr, nullptr, true, nullptr), kThreadStopped);
  EXPECT_EQ(thread->Error().Code(), 13);
  EXPECT_EQ(thread->Error().Source(), thread);
  EXPECT_EQ(thread->Continue(kActionRun), kThreadStopped);
}

}  // namespace
