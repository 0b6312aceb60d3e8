/*
 * Checks the system layer of the engine: path names, search lists, shared libraries, the extension
 * registry, message boxes, console dialogs and the ways to end the process. The tests work on real
 * directories, environment variables, libraries and pseudo-terminals, and small scoped helpers put
 * back what they change. The library and extension tests need the test library in the program's
 * own directory, where the loader finds it. Reference counts are followed through the returned
 * numbers, so the order of the calls within a test matters. What the user would see is read back
 * from a captured stream or from the captured standard error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/zuexcept.h"
#include "foundation/zuextension.h"
#include "foundation/zulibrary.h"
#include "foundation/zumsgbox.h"
#include "foundation/zupath.h"
#include "platform/console_dialog.h"
#include "tests/platform/captured_stream.h"
#include "tests/platform/engine_locale.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with NULL, unsets) an environment variable for one scope.
class ScopedVariable {
public:
  // The name is kept as a pointer, not copied, so it must outlive the object; the callers pass
  // literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because the text returned by getenv may not
    // survive a setenv.
    if (const char* old = getenv(name)) old_ = old, hadOld_ = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { hadOld_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty text from one that was not set at all; only the
  // latter is unset again.
  bool hadOld_ = false;
};

// A fresh directory, removed with everything in it at the end of the scope.
class TempDirectory {
public:
  TempDirectory() {
    // mkdtemp writes the unique name over the six X's, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "zusystem-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDirectory() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }
  std::string File(const char* name, const std::string& content = "x") const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path_ / name) << content;
    return (path_ / name).string();
  }

private:
  fs::path path_;
};

// Runs the body with the current directory set to dir, then goes back.
template <class Body>
void InDirectory(const fs::path& dir, Body body) {
  // The current directory belongs to the whole process. A failed ASSERT inside a lambda body only
  // returns from the lambda, so the way back below is still taken.
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  body();
  fs::current_path(previous);
}

// --- Paths ---------------------------------------------------------------

struct ExpansionCase {
  const char* text;
  const char* expected;
};

// The variables are set before each test body and put back after it. ZUT_UNSET is removed
// explicitly, so that a value from the surrounding environment cannot change the results.
class PathExpansionTest : public testing::TestWithParam<ExpansionCase> {
protected:
  ScopedVariable dir_{"ZUT_DIR", "/opt/tq5"};
  ScopedVariable list_{"ZUT_LIST", "a;b;"};
  ScopedVariable digit_{"1ZUT", "one"};
  ScopedVariable unset_{"ZUT_UNSET", nullptr};
};

TEST_P(PathExpansionTest, ExpandsVariablesAndReadsBackslashAsSlash) {
  EXPECT_STREQ(ZuPathName(GetParam().text).Text(), GetParam().expected);
}

// A bare name ends at a character such as '.' or '/', while parentheses let text follow directly,
// as in "$(ZUT_DIR)lib". A missing ')' ends the name at the slash. An unset variable, "$()" and a
// '$' at the end all become nothing. The ';' at the end of a variable's value is dropped, so
// "a;b;" gives "a;b".
INSTANTIATE_TEST_SUITE_P(
    Texts, PathExpansionTest,
    testing::Values(ExpansionCase{"plain/text", "plain/text"},
                    ExpansionCase{"$ZUT_DIR/lib", "/opt/tq5/lib"},
                    ExpansionCase{"$(ZUT_DIR)lib", "/opt/tq5lib"},
                    ExpansionCase{"x$ZUT_DIR.y", "x/opt/tq5.y"},
                    ExpansionCase{"$(ZUT_UNSET)/a", "/a"},
                    ExpansionCase{"$ZUT_UNSET/a", "/a"},
                    ExpansionCase{"abc$", "abc"},
                    ExpansionCase{"$()x", "x"},
                    ExpansionCase{"$(ZUT_DIR/x", "/opt/tq5/x"},
                    ExpansionCase{"$1ZUT/x", "one/x"},
                    ExpansionCase{"$ZUT_LIST", "a;b"},
                    ExpansionCase{"$ZUT_DIR$ZUT_DIR", "/opt/tq5/opt/tq5"},
                    ExpansionCase{"c:\\dir\\file.txt", "c:/dir/file.txt"}));

TEST(PathName, VerbatimExpandsNothingButReadsBackslashAsSlash) {
  // The variable is set on purpose, so that an expansion would show in the result.
  ScopedVariable home("ZUT_DIR", "/opt/tq5");
  EXPECT_STREQ(ZuPathName::Verbatim("$ZUT_DIR\\x$(ZUT_DIR)").Text(), "$ZUT_DIR/x$(ZUT_DIR)");
  EXPECT_TRUE(ZuPathName::Verbatim(nullptr).IsEmpty());
}

TEST(PathName, CopiesAndAssignedPathsAreNotExpandedAgain) {
  ScopedVariable dir("ZUT_DIR", "/opt/tq5");
  ZuPathName verbatim = ZuPathName::Verbatim("$ZUT_DIR");
  // The copied text still contains "$ZUT_DIR", so a copy made by way of the text constructor would
  // expand it.
  ZuPathName copy(verbatim);
  ZuPathName assigned;
  assigned.AssignPath(verbatim);
  EXPECT_STREQ(copy.Text(), "$ZUT_DIR");
  EXPECT_STREQ(assigned.Text(), "$ZUT_DIR");
  assigned.AssignCStr("$ZUT_DIR");  // from a text: expanded
  EXPECT_STREQ(assigned.Text(), "/opt/tq5");
}

TEST(PathName, DoubleByteTrailByteIsNeverTakenForABackslash) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(GbkLocale);
  // 0x81 0x5C is one GBK character whose trail byte is the code of '\'.
  EXPECT_STREQ(ZuPathName("a\\\x81\x5C\\b").Text(), "a/\x81\x5C/b");
  ZuPathName path("\x81\x5C");
  // The path ends in the byte 5C, but as part of a character, so a separator still has to be
  // added.
  EXPECT_STREQ(path.AppendCStr("b").Text(), "\x81\x5C/b");
}

struct NamePartsCase {
  const char* path;
  const char* fileName;
  const char* extension;
};

class PathNamePartsTest : public testing::TestWithParam<NamePartsCase> {};

TEST_P(PathNamePartsTest, FileNameAndExtension) {
  ZuPathName path(GetParam().path);
  EXPECT_STREQ(path.FileName().Text(), GetParam().fileName);
  EXPECT_STREQ(path.Extension().Text(), GetParam().extension);
}

// Only the last dot of the last component starts an extension: the dot in "dir.d/file" does not
// count, and "a.tar.gz" gives "gz". In "file." the dot stays in the name and the extension is
// empty.
INSTANTIATE_TEST_SUITE_P(Paths, PathNamePartsTest,
                         testing::Values(NamePartsCase{"", "", ""},
                                         NamePartsCase{"file", "file", ""},
                                         NamePartsCase{"dir.d/file", "file", ""},
                                         NamePartsCase{"dir/file.", "file.", ""},
                                         NamePartsCase{"dir/a.tar.gz", "a.tar.gz", "gz"},
                                         NamePartsCase{"dir\\x.bas", "x.bas", "bas"},
                                         NamePartsCase{"dir/", "", ""}));

struct AppendCase {
  const char* path;
  const char* component;
  const char* expected;
};

class PathAppendTest : public testing::TestWithParam<AppendCase> {};

TEST_P(PathAppendTest, PutsOneSeparatorBetween) {
  ZuPathName path(GetParam().path);
  EXPECT_STREQ(path.AppendCStr(GetParam().component).Text(), GetParam().expected);
}

// A separator at the end of the path or at the start of the component is not doubled. An empty
// path gets none, so "b" stays relative, and an empty or NULL component changes nothing.
INSTANTIATE_TEST_SUITE_P(Components, PathAppendTest,
                         testing::Values(AppendCase{"a", "b", "a/b"},
                                         AppendCase{"a/", "b", "a/b"},
                                         AppendCase{"a\\", "b", "a/b"},
                                         AppendCase{"", "b", "b"},
                                         AppendCase{"a", "/b", "a/b"},
                                         AppendCase{"a", "\\b", "a/b"},
                                         AppendCase{"a", "", "a"},
                                         AppendCase{"a", nullptr, "a"},
                                         AppendCase{"a", "b\\c/d", "a/b/c/d"}));

TEST(PathName, AbsoluteOnlyFromTheRoot) {
  EXPECT_TRUE(ZuPathName("/etc").IsAbsolute());
  // The backslash is already a slash when the path is examined, so this one counts as starting at
  // the root.
  EXPECT_TRUE(ZuPathName("\\etc").IsAbsolute());
  EXPECT_FALSE(ZuPathName("etc/x").IsAbsolute());
  EXPECT_FALSE(ZuPathName("").IsAbsolute());
}

// --- Search lists ------------------------------------------------------------

std::vector<std::string> Entries(const ZuSearchPath& path) {
  std::vector<std::string> entries;
  // The entries come out in search order, with index 0 looked at first.
  for (int32_t i = 0; i < path.Count(); ++i) entries.emplace_back(path.At(i).Text());
  return entries;
}

TEST(SearchPath, EachAddGoesInFrontKeepingItsOwnOrder) {
  ScopedVariable list("ZUT_LIST", "/x;/y;");
  ZuSearchPath path;
  path.Add("/c");
  // The two entries go in front of "/c" as a group, giving "/a", "/b", "/c"; the next call puts
  // "/x" and "/y" before them.
  path.Add("/a;/b");
  path.Add("$ZUT_LIST");  // the value's trailing ';' adds no empty entry
  EXPECT_EQ(Entries(path), (std::vector<std::string>{"/x", "/y", "/a", "/b", "/c"}));
  // An empty entry between two separators is kept, at index 1 here, unlike the one after a
  // trailing separator in a variable's value.
  path.Add("/p;;/q");
  EXPECT_EQ(Entries(path)[1], "");
  // An index equal to the count appends; one beyond it or below 0 is refused with -1.
  EXPECT_EQ(path.InsertAt(ZuPathName("/end"), path.Count()), 0);
  EXPECT_EQ(Entries(path).back(), "/end");
  EXPECT_EQ(path.InsertAt(ZuPathName("/bad"), path.Count() + 1), -1);
  EXPECT_EQ(path.InsertAt(ZuPathName("/bad"), -1), -1);
}

TEST(SearchPath, FindsTheFileInTheFirstDirectoryThatHoldsIt) {
  // The first directory stays empty and the other two hold the file, so the result shows both that
  // a miss moves on and that the earlier hit wins.
  TempDirectory first, second, third;
  std::string inSecond = second.File("x.ini");
  third.File("x.ini");
  ZuSearchPath path;
  path.Add((first.Path().string() + ";" + second.Path().string() + ";" + third.Path().string())
               .c_str());
  EXPECT_EQ(path.Find(ZuPathName("x.ini")).Text(), inSecond);
  EXPECT_TRUE(path.Find(ZuPathName("missing.ini")).IsEmpty());
  EXPECT_TRUE(path.Find(ZuPathName("")).IsEmpty());
  // An absolute name is taken as it stands or not at all.
  EXPECT_EQ(path.Find(ZuPathName(inSecond.c_str())).Text(), inSecond);
  // The list does hold an x.ini, but the search does not fall back to the last component of an
  // absolute name.
  EXPECT_TRUE(path.Find(ZuPathName("/zut-missing/x.ini")).IsEmpty());
}

TEST(SearchPath, FindInDirectoriesNeverLooksInTheCurrentDirectory) {
  TempDirectory here, listed;
  here.File("only-here.ini");
  ZuSearchPath path;
  path.Add((";" + listed.Path().string()).c_str());  // an empty entry, too
  InDirectory(here.Path(), [&] {
    // Find accepts the file in the current directory. FindInDirectories must not, although the
    // empty entry joined with the name gives the same relative path.
    EXPECT_STREQ(path.Find(ZuPathName("only-here.ini")).Text(), "only-here.ini");
    EXPECT_TRUE(path.FindInDirectories(ZuPathName("only-here.ini")).IsEmpty());
  });
}

// --- Libraries ---------------------------------------------------------------

using IntEntry = int32_t (*)();

TEST(LibraryLoader, SystemDirectoryIsTheProgramsOwn) {
  // On Linux /proc/self/exe links to the running program; canonical resolves it to the real file.
  EXPECT_EQ(fs::path(ZuSystemDirectory().Text()), fs::canonical("/proc/self/exe").parent_path());
}

TEST(LibraryLoader, SearchListStartsWithTheWindowsDirectory) {
  ScopedVariable windir("WINDIR", "/zut-windows");
  // PATH is set to recognizable directories to show that they do not enter the list.
  ScopedVariable pathVariable("PATH", "/zut-path1;/zut-path2");
  ZuLibraryLoader loader;
  EXPECT_EQ(Entries(loader.SearchPath()), (std::vector<std::string>{"/zut-windows"}));
}

TEST(LibraryLoader, LoadsByDllNameAndUnloadsByCount) {
  ZuLibraryLoader loader;
  // The name is translated for the platform: "name.dll" is looked for as "libname.so".
  ZuLibrary* library = loader.Load("zutestlib.dll");
  ASSERT_NE(library, nullptr);
  auto answer = reinterpret_cast<IntEntry>(library->GetProc("ZuTestLibAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Exported only with a leading "_".
  auto hidden = reinterpret_cast<IntEntry>(library->GetProc("ZuTestLibHidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden(), 7);
  EXPECT_EQ(library->GetProc("ZuTestLibNoSuchExport"), nullptr);

  // Each successful Load and Find adds a reference. The first Load, this one and the Find make
  // three, so the Unload after them returns 2, the direct Release 1 and the last Unload 0.
  EXPECT_EQ(loader.Load("zutestlib.dll"), library);
  EXPECT_EQ(loader.Find("zutestlib.dll"), library);
  EXPECT_EQ(loader.Unload("zutestlib.dll"), 2);
  EXPECT_EQ(library->Release(), 1);  // through the loader
  EXPECT_EQ(loader.Unload("zutestlib.dll"), 0);
  EXPECT_EQ(loader.Find("zutestlib.dll"), nullptr);
  // An unknown name also gives 0, so this result does not tell a library just freed from one never
  // loaded.
  EXPECT_EQ(loader.Unload("zutestlib.dll"), 0);
}

TEST(LibraryLoader, NameWithoutExtensionIsTriedAsDll) {
  ZuLibraryLoader loader;
  ZuLibrary* library = loader.Load("zutestlib");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(loader.Find("zutestlib"), library);  // cached under the name asked for
  // Load and Find each took a reference, so one is left here and the loader frees the library when
  // it is destroyed.
  EXPECT_EQ(loader.Unload("zutestlib"), 1);
}

TEST(LibraryLoader, MissingOrBrokenLibraryFailsCleanly) {
  TempDirectory dir;
  // The name is right but the content is not, so the search succeeds and opening the file fails.
  dir.File("libzutbroken.so", "not a library");
  ZuLibraryLoader loader;
  loader.SearchPath().Add(dir.Path().c_str());
  EXPECT_EQ(loader.Load("zut-no-such-library.dll"), nullptr);
  EXPECT_EQ(loader.Load("zutbroken.dll"), nullptr);
  // A failed load must leave no entry behind under that name.
  EXPECT_EQ(loader.Find("zutbroken.dll"), nullptr);
  EXPECT_EQ(loader.Load(nullptr), nullptr);
  EXPECT_EQ(ZuDll::Open("/zut-missing/libx.so", nullptr), nullptr);
}

TEST(LibraryLoader, LooksInConfiguredDirectoriesButNeverTheCurrentOne) {
  TempDirectory dir;
  // The copy gets a name that is not in the program's directory, so whether it loads depends only
  // on the directories searched.
  fs::copy_file(fs::path(ZuSystemDirectory().Text()) / "libzutestlib.so",
                dir.Path() / "libzutcopy.so");
  InDirectory(dir.Path(), [] {
    ZuLibraryLoader loader;
    EXPECT_EQ(loader.Load("zutcopy.dll"), nullptr);
    // Naming the current directory explicitly does not help either: the relative path is refused
    // although the file is there.
    EXPECT_EQ(loader.Load("./libzutcopy.so"), nullptr);
  });
  ZuLibraryLoader loader;
  loader.SearchPath().Add(dir.Path().c_str());
  ZuLibrary* library = loader.Load("zutcopy.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->GetProc("ZuTestLibAnswer"), nullptr);
  // The name is the full path of the file that was opened, not the name the caller asked for.
  EXPECT_EQ(std::string(library->Name()), (dir.Path() / "libzutcopy.so").string());
}

TEST(LibraryLoader, DestroyingTheLoaderFreesLibrariesWhateverTheirCount) {
  // Created with new so that its destruction is a step of the test, while two references are still
  // outstanding.
  ZuLibraryLoader* loader = new ZuLibraryLoader;
  ASSERT_NE(loader->Load("zutestlib.dll"), nullptr);
  ASSERT_NE(loader->Load("zutestlib.dll"), nullptr);
  delete loader;  // a sanitizer build reports a leak otherwise
}

TEST(Library, OpenedWithoutLoaderIsFreedByItsLastRelease) {
  std::string file = (fs::path(ZuSystemDirectory().Text()) / "zutestlib.dll").string();
  // Without a loader the library is managed by its own count alone. It starts at 1, so AddRef
  // gives 2 and the second Release gives 0, after which the pointer must not be used.
  ZuDll* library = ZuDll::Open(file.c_str(), nullptr);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->AddRef(), 2);
  EXPECT_EQ(library->Release(), 1);
  EXPECT_EQ(library->Release(), 0);
}

// --- Extension registry -------------------------------------------------------

// The test library, opened on its own so that its counters can be read after
// the registry has let it go.
class ExtensionRegistryTest : public testing::Test {
protected:
  ExtensionRegistryTest() {
    std::string file = (fs::path(ZuSystemDirectory().Text()) / "zutestlib.dll").string();
    // This reference keeps the library mapped for the whole test, so the function pointers below
    // stay valid after the registry has released its own.
    library_ = ZuDll::Open(file.c_str(), nullptr);
    refuse_ = reinterpret_cast<void (*)(int32_t)>(library_->GetProc("ZuTestLibRefuseExtension"));
    destroyed_ = reinterpret_cast<IntEntry>(library_->GetProc("ZuTestLibDestroyedExtensions"));
  }
  ~ExtensionRegistryTest() override {
    // The refusal is a setting inside the library and is cleared for the next test. It must come
    // before the Release, which may unmap the function being called.
    refuse_(0);
    library_->Release();
  }

  ZuDll* library_;
  void (*refuse_)(int32_t);
  // Tests compare this count with an earlier reading instead of expecting an absolute number, so
  // extensions destroyed by other tests do not matter.
  IntEntry destroyed_;
};

// The user pointer comes back untyped from Enumerate, so the caller must have passed a vector of
// exactly this type.
void CollectAnswer(void* user, intptr_t answer) {
  static_cast<std::vector<intptr_t>*>(user)->push_back(answer);
}

TEST_F(ExtensionRegistryTest, LoadsOnceAndFindsTheExtensionWhateverTheCase) {
  // Created with new and never deleted here: the registry counts its references and ends with the
  // last Release.
  auto* registry = new ZuExtensionRegistry;
  ZuExtension* extension = registry->Get("zutestlib.dll");
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->Query(7), 70);
  // A second Get returns the same object but adds a reference, which is why two Unload calls are
  // needed further down.
  EXPECT_EQ(registry->Get("ZUTESTLIB.DLL"), extension);

  EXPECT_EQ(registry->QueryFirst(7), 70);
  EXPECT_EQ(registry->QueryFirst(8), 0);
  std::vector<intptr_t> answers;
  EXPECT_TRUE(registry->Enumerate(7, CollectAnswer, &answers));
  // Enumerate reports whether there was an answer at all. For 8 there is none, so the callback is
  // not called and the vector keeps its single 70.
  EXPECT_FALSE(registry->Enumerate(8, CollectAnswer, &answers));
  EXPECT_EQ(answers, std::vector<intptr_t>{70});

  // An answer may be the address of a routine of the library: it arrives
  // whole, however high the library is mapped.
  auto routine = reinterpret_cast<int32_t (*)()>(registry->QueryFirst(9));
  ASSERT_NE(routine, nullptr);
  EXPECT_EQ(routine(), 42);
  answers.clear();
  EXPECT_TRUE(registry->Enumerate(9, CollectAnswer, &answers));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(reinterpret_cast<int32_t (*)()>(answers[0])(), 42);

  int32_t destroyedBefore = destroyed_();
  registry->Unload(extension);  // one of two references
  EXPECT_EQ(destroyed_(), destroyedBefore);
  registry->Unload(extension);
  EXPECT_EQ(destroyed_(), destroyedBefore + 1);
  registry->Unload(extension);  // no longer known: nothing happens
  EXPECT_EQ(registry->QueryFirst(7), 0);
  EXPECT_EQ(registry->Release(), 0);
}

TEST_F(ExtensionRegistryTest, MissingLibraryOrRefusedExtensionGivesNull) {
  auto* registry = new ZuExtensionRegistry;
  EXPECT_EQ(registry->Get(nullptr), nullptr);
  EXPECT_EQ(registry->Get("zut-no-such-extension.dll"), nullptr);
  // Makes the library decline to hand out an extension, so that Get fails after the library itself
  // has loaded.
  refuse_(1);
  EXPECT_EQ(registry->Get("zutestlib.dll"), nullptr);  // the library is released again
  EXPECT_EQ(registry->Release(), 0);
}

TEST_F(ExtensionRegistryTest, LastReleaseDestroysTheRemainingExtensions) {
  auto* registry = new ZuExtensionRegistry;
  EXPECT_EQ(registry->AddRef(), 2);
  ASSERT_NE(registry->Get("zutestlib.dll"), nullptr);
  int32_t destroyedBefore = destroyed_();
  // One reference to the registry is left, so the extension must still be alive.
  EXPECT_EQ(registry->Release(), 1);
  EXPECT_EQ(destroyed_(), destroyedBefore);
  EXPECT_EQ(registry->Release(), 0);
  EXPECT_EQ(destroyed_(), destroyedBefore + 1);
}

// --- Message boxes and exits ---------------------------------------------------

TEST(MessageBox, RefusesStandardInput) {
  // Standard input cannot take the box, and -1 reports that nothing was shown.
  EXPECT_EQ(ZuMessageBoxPrintf(stdin, "text"), -1);
}

TEST(MessageBox, ShowsCaptionTextAndButtonWithControlsEscaped) {
  CapturedStream out;
  // 17 is the length of the formatted text before escaping: ten bytes up to the '5', the line
  // break, "next", the carriage return and the bell. Line breaks pass through unchanged, other
  // control characters are shown as escapes.
  EXPECT_EQ(ZuMessageBoxPrintf(out.Stream(), "red \x1b[31m%d\nnext\r\x07", 5), 17);
  EXPECT_EQ(out.Text(), "(i) Information\nred \\x1B[31m5\nnext\\x0D\\x07\n[OK]\n");
}

TEST(MessageBox, Utf8ControlCharactersAreEscapedToo) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  CapturedStream out;
  // C2 9B is one control character in UTF-8, so it is escaped by its code point and not byte by
  // byte. The euro sign is printable and passes through.
  ZuMessageBoxPrintf(out.Stream(), "a\xC2\x9B" "b \xE2\x82\xAC");  // U+009B, then a euro sign
  EXPECT_NE(out.Text().find("a\\u009Bb \xE2\x82\xAC\n"), std::string::npos);
}

TEST(MessageBox, LongTextIsCutAtACharacter) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  // Counting the terminator, this leaves one byte for the three bytes of the euro sign, so the cut
  // falls before the whole character.
  std::string text(ZuMessageBoxBufferSize - 2, 'x');
  text += "\xE2\x82\xAC";  // a three-byte character that does not fit
  CapturedStream out;
  EXPECT_EQ(ZuMessageBoxPrintf(out.Stream(), "%s", text.c_str()), ZuMessageBoxBufferSize - 2);
  EXPECT_EQ(out.Text().find('\xE2'), std::string::npos);
}

// The position in this array is the number that ConsoleDialogShow returns: 0 for Yes, 1 for No.
const char* const kYesNo[] = {"Yes", "No"};

TEST(ConsoleDialog, WithoutATerminalTheDefaultIsTaken) {
  FILE* notATerminal = fopen("/dev/null", "r");
  ASSERT_NE(notATerminal, nullptr);
  CapturedStream out;
  // The last field is the index of the default button, which the output marks with brackets.
  ConsoleDialog dialog{"Save?", "Keep \x1b changes", ConsoleDialogIcon::Question, kYesNo, 1};
  EXPECT_EQ(ConsoleDialogShow(dialog, notATerminal, out.Stream()), 1);
  EXPECT_EQ(out.Text(), "(?) Save?\nKeep \\x1B changes\n Yes   [No]\n");
  fclose(notATerminal);
}

// The answer typed at a terminal: a pseudo-terminal stands in for the user.
class TerminalAnswer : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(TerminalAnswer, ChoosesTheNamedOrNumberedButton) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // Access must be granted and the pair unlocked before the slave side can be opened.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDONLY | O_NOCTTY);
  ASSERT_GE(slave, 0);
  FILE* terminal = fdopen(slave, "r");
  ASSERT_NE(terminal, nullptr);
  std::string typed = GetParam().first;
  // The answer is written before the dialog runs; the terminal holds the finished line until it is
  // read, so no second thread is needed.
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  CapturedStream out;
  ConsoleDialog dialog{"Save?", "Keep changes", ConsoleDialogIcon::Question, kYesNo, 1};
  EXPECT_EQ(ConsoleDialogShow(dialog, terminal, out.Stream()), GetParam().second);
  // Closing the stream also closes the slave descriptor it was made from, so only the master is
  // closed separately.
  fclose(terminal);
  close(master);
}

// A name matches without regard to case or surrounding blanks, and a number counts from 1, so "2"
// gives index 1. An empty line takes the default. "maybe" matches no button, so the next line is
// read and its "1" gives index 0.
INSTANTIATE_TEST_SUITE_P(Answers, TerminalAnswer,
                         testing::Values(std::make_pair("yes\n", 0), std::make_pair("2\n", 1),
                                         std::make_pair("\n", 1), std::make_pair(" NO \n", 1),
                                         std::make_pair("maybe\n1\n", 0)));

// The input form: without a terminal OK is taken with the default text.
TEST(ConsoleInput, WithoutATerminalTheDefaultTextIsTaken) {
  FILE* notATerminal = fopen("/dev/null", "r");
  ASSERT_NE(notATerminal, nullptr);
  CapturedStream out;
  // Holds another text beforehand, so that the result must have been written by the call.
  std::string answer = "old";
  EXPECT_TRUE(ConsoleInputShow({"Ask", "Your \x1b name?", "Bob", 254}, notATerminal,
                               out.Stream(), &answer));
  EXPECT_EQ(answer, "Bob");
  EXPECT_EQ(out.Text(), "Ask\nYour \\x1B name?\n> Bob\n[OK]   Cancel \n");
  fclose(notATerminal);
}

// An empty typed text stands for the end of input, not for an empty line, which is "\n".
struct TypedInput {
  const char* typed;  // what the user types at the terminal
  bool ok;
  const char* answer;
};

class ConsoleInputTerminal : public testing::TestWithParam<TypedInput> {};

// An empty line keeps the default, a line replaces it, the end of input
// cancels; the answer keeps whole characters within the limit of bytes.
TEST_P(ConsoleInputTerminal, ReadsTheAnswerFromTheTerminal) {
  RestoreEngineLocale restore;
  SELECT_LOCALE_OR_SKIP(Utf8Locale);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDONLY | O_NOCTTY);
  ASSERT_GE(slave, 0);
  FILE* terminal = fdopen(slave, "r");
  ASSERT_NE(terminal, nullptr);
  std::string typed = GetParam().typed;
  // Character 4 is the terminal's usual end-of-file key; on an empty line it makes the read report
  // the end of the input.
  if (!typed.empty())
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  else
    ASSERT_EQ(write(master, "\x04", 1), 1);  // end of input at the terminal

  CapturedStream out;
  std::string answer = "old";
  // The last field limits the answer to six bytes.
  EXPECT_EQ(ConsoleInputShow({"Ask", "Name?", "Bob", 6}, terminal, out.Stream(), &answer),
            GetParam().ok);
  EXPECT_EQ(answer, GetParam().answer);
  fclose(terminal);
  close(master);
}

// Blanks are kept, as "  abc " shows. The euro sign and "abc" fill the six bytes exactly. After
// "abcd" the euro sign would need seven, so the answer ends there and the 'x' behind it is not
// taken either. Cancelling clears the answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsoleInputTerminal,
    testing::Values(TypedInput{"\n", true, "Bob"}, TypedInput{"  abc \n", true, "  abc "},
                    TypedInput{"", false, ""},
                    TypedInput{"\xE2\x82\xAC" "abcdefg\n", true, "\xE2\x82\xAC" "abc"},
                    TypedInput{"abcd\xE2\x82\xAC" "x\n", true, "abcd"}));

TEST(MessageBox, InputBoxIsUnavailable) {
  char answer[] = "old";
  testing::internal::CaptureStderr();
  // The call gives NULL and also empties the caller's buffer, so an old text cannot be mistaken
  // for an answer.
  EXPECT_EQ(ZuAskInput(1, answer), nullptr);
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(answer, "");
  EXPECT_EQ(shown, "(x) Error\nUnable to display input box\n[OK]\n");
}

TEST(Exit, DefaultExitEndsTheProcessWithTheCode) {
  // EXPECT_EXIT runs the statement in a child process, so the test program itself goes on.
  EXPECT_EXIT(ZuExit(5), testing::ExitedWithCode(5), "");
  EXPECT_EXIT(ZuReportFatal("broken %s", "state"), testing::ExitedWithCode(ZuFatalExitCode),
              "Fatal Error:\nbroken state");
}

// A hook must not return to its caller; throwing satisfies that and carries the code up to the
// catch below.
[[noreturn]] void EndTheCall(int32_t code) { throw ZuEndOfCall{code}; }

TEST(Exit, InstalledHookEndsTheCallInstead) {
  ZuFatalExitHook previous = ZuSetFatalExitHook(EndTheCall);
  testing::internal::CaptureStderr();
  int32_t code = 0;
  try {
    ZuReportFatal("lost %d", 7);
  } catch (const ZuEndOfCall& end) {
    code = end.code;
  }
  // Ends the capture that was started before the call, and must be reached after the exception
  // too, so the throw is caught first.
  std::string shown = testing::internal::GetCapturedStderr();
  // Puts the earlier hook back for later tests. The returned hook is the one replaced, which shows
  // that EndTheCall was installed.
  EXPECT_EQ(ZuSetFatalExitHook(previous), EndTheCall);
  EXPECT_EQ(code, ZuFatalExitCode);
  // The hook leaves by an exception, so the box must have been written before the hook was called.
  EXPECT_EQ(shown, "(i) Information\nFatal Error:\nlost 7\n[OK]\n");
}

TEST(Exit, ReportErrorShowsAndReturns) {
  testing::internal::CaptureStderr();
  // Unlike ZuReportFatal, this call comes back without a hook being installed, so the next line is
  // reached.
  ZuReportError("disk %s", "full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "(i) Information\nError:\ndisk full\n[OK]\n");
}

}  // namespace
