/*
 * Runs the statements that list, delete, rename, copy and describe files and directories, and
 * checks both the errors raised and what is left on disk. Three pieces of state outlive a single
 * call: the Dir$ search, the open file numbers and the process's current directory. Several tests
 * are about how these meet: an open file stops Kill and Name, Reset ends a search, and
 * EndFilesOfRun puts the directory back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "runtime/bifile_install.h"
#include "runtime/bifilematch.h"
#include "symbols/builtin_slots.h"
#include "values/bidate.h"
#include "values/bistringvalue.h"

namespace {

class FileSystemTest : public FileTest {
protected:
  static BiString Text(const std::string& text) { return TemporaryStringOf(text); }

  // Dir$ with a pattern, then its continuations to the end.
  std::vector<std::string> DirAll(const std::string& pattern, int16_t attributes) {
    std::vector<std::string> names;
    // The last argument is 0 to start a search and 1 to continue it. The empty text cannot tell
    // the two apart, since an empty pattern also starts a search. An empty name marks the end.
    for (BiString name = ZbiBuiltIn_Dir_(Text(pattern), attributes, 0);;
         name = ZbiBuiltIn_Dir_(Text(""), 0, 1)) {
      std::string text = TextOf(name);
      FreeTemporaryString(name.text, name.length);
      if (text.empty()) return names;
      names.push_back(text);
    }
  }

  // Takes one step of the search in progress; without one it raises 5.
  static std::string DirNext() {
    BiString name = ZbiBuiltIn_Dir_(Text(""), 0, 1);
    std::string text = TextOf(name);
    FreeTemporaryString(name.text, name.length);
    return text;
  }
};

using Names = std::vector<std::string>;

TEST_F(FileSystemTest, WildcardMatching) {
  struct Case {
    // A final dot asks for a name without an extension, so "*." takes plain but not a.txt, while
    // "*.*" takes names with no dot as well. Case counts. "*ab?" fails on aabab because the first
    // ab leaves a b over and the second leaves nothing for the question mark.
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "plain", true},   {"*.*", ".hidden", true}, {"*.txt", "a.txt", true},
      {"*.txt", "a.TXT", false}, {"a?c", "abc", true},    {"a?c", "ac", false},
      {"*.", "plain", true},    {"*.", "a.txt", false},  {"abc.", "abc", true},
      {"*b*", "abc", true},     {"*", "", true},         {"a*", "b", false},
      {"*a*b", "aaab", true},   {"*a*b", "aaba", false}, {"a*b*c", "abbbc", true},
      {"a**?", "ab", true},     {"*?c", "c", false},     {"*ab?", "aabab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileNameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(FileSystemTest, WildcardMatchingOfManyStarsEndsOnLongNames) {
  // Backtracking into every star would take years here.
  const std::string name(200, 'a');
  // The name has no b, so no placing of the stars can succeed, which is the costliest case for
  // backtracking. The second pattern differs in its last letter and has to match.
  EXPECT_FALSE(FileNameMatches("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(FileNameMatches("*a*a*a*a*a*a*a*a*a*a*a*a*a", name));
}

TEST_F(FileSystemTest, DirListsSortedMatchesThenEnds) {
  for (const char* name : {"b.txt", "a.txt", "c.dat", ".hidden", "noext"}) WriteFile(name, "x");
  std::filesystem::create_directory(In("sub"));
  // A path ending in a slash lists the whole directory. Attribute 0 includes dot files but leaves
  // out sub.
  EXPECT_EQ(DirAll(dir_ + "/", 0), (Names{".hidden", "a.txt", "b.txt", "c.dat", "noext"}));
  EXPECT_EQ(RaisedWithText([] { DirNext(); }).number, 5);  // no search in progress
  EXPECT_EQ(DirAll(In("*.txt"), 0), (Names{"a.txt", "b.txt"}));
  EXPECT_EQ(DirAll(dir_ + "\\*.", 0), (Names{"noext"}));
  // 16 adds directories to the ordinary files, "." and ".." among them.
  EXPECT_EQ(DirAll(In("*"), 16),
            (Names{".", "..", ".hidden", "a.txt", "b.txt", "c.dat", "noext", "sub"}));
  EXPECT_EQ(DirAll(In("*.none"), 0), Names{});
  EXPECT_EQ(DirAll(In("a.txt"), 8), Names{});  // no volume labels
  EXPECT_EQ(RaisedWithText([&] { DirAll(In("x"), 64); }).number, 5);
  EXPECT_EQ(RaisedWithText([&] { DirAll(In("missing/*"), 0); }),
            (RaisedError{76, In("missing")}));
  // A name that begins with a space is refused with 52.
  EXPECT_EQ(RaisedWithText([&] { DirAll(In(" x"), 0); }).number, 52);

  // Relative to the current directory; the empty pattern is "*.*".
  std::filesystem::current_path(In("sub"));
  // WriteFile still counts from the fixture's directory, so the name needs sub/ although sub is
  // now the current directory.
  WriteFile("sub/only", "");
  EXPECT_EQ(DirAll("", 0), Names{"only"});

  // Kill searches on its own; Reset drops the Dir$ search.
  BiString first = ZbiBuiltIn_Dir_(Text(In("*.txt")), 0, 0);
  FreeTemporaryString(first.text, first.length);
  // Falls between two steps of the Dir$ search: a.txt has been returned, c.dat is deleted, and
  // b.txt must still come next.
  ZbiBuiltIn_Kill(Text(In("c.*")));
  EXPECT_EQ(DirNext(), "b.txt");
  ZbiBuiltIn_Reset();
  EXPECT_EQ(RaisedWithText([] { DirNext(); }).number, 5);
}

TEST_F(FileSystemTest, KillRefusals) {
  WriteFile("a1", "");
  WriteFile("a2", "");
  WriteFile("keep", "");
  std::filesystem::create_directory(In("d"));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Kill(Text(In("none*"))); }),
            (RaisedError{53, In("none*")}));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Kill(Text(In("d"))); }), (RaisedError{75, In("d")}));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Kill(Text("")); }).number, 53);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Kill(Text(In("none/x"))); }),
            (RaisedError{76, In("none")}));
  ZbiBuiltIn_Open(Text(In("a2")), 1, 0, 0, 1, -1);
  // Kill is not all or nothing: a1 is deleted before the open a2 stops it with 55. Once a2 is
  // closed, the same pattern removes it.
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Kill(Text(In("a?"))); }),
            (RaisedError{55, In("a2")}));
  EXPECT_FALSE(std::filesystem::exists(In("a1")));
  EXPECT_TRUE(std::filesystem::exists(In("a2")));
  ZbiBuiltIn_Close(0, nullptr);
  ZbiBuiltIn_Kill(Text(In("a?")));
  EXPECT_FALSE(std::filesystem::exists(In("a2")));
  EXPECT_TRUE(std::filesystem::exists(In("keep")));
}

TEST_F(FileSystemTest, NameMovesAFileOntoAFreeName) {
  WriteFile("old", "data");
  WriteFile("taken", "other");
  // A plain POSIX rename would silently replace the target, so an existing name must be refused
  // first, with its contents untouched.
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("old")), Text(In("taken"))); }),
            (RaisedError{58, In("taken")}));
  EXPECT_EQ(ReadFile("taken"), "other");
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("none")), Text(In("new"))); }),
            (RaisedError{53, In("none")}));
  // An empty new name raises 76, the number also used for a missing directory.
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("old")), Text("")); }).number, 76);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("old")), Text(In("missing/new"))); }),
            (RaisedError{76, In("missing")}));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("old")), Text("D:/new")); }).number, 68);
  ZbiBuiltIn_Open(Text(In("old")), 1, 0, 0, 1, -1);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_Name(Text(In("old")), Text(In("new"))); }),
            (RaisedError{55, In("old")}));
  ZbiBuiltIn_Close(0, nullptr);
  ZbiBuiltIn_Name(Text(In("old")), Text(dir_ + "\\new"));
  EXPECT_EQ(ReadFile("new"), "data");
  EXPECT_FALSE(std::filesystem::exists(In("old")));
}

TEST_F(FileSystemTest, FileCopyLenAndDateTime) {
  // 70,000 bytes is more than 64 KB and the NUL sits near the start, so a copy that stops after
  // one such block or at a NUL would show.
  std::string data(70000, 'q');
  data[5] = '\0';
  WriteFile("src", data);
  ZbiBuiltIn_FileCopy(Text(In("src")), Text(In("dst")));
  EXPECT_EQ(ReadFile("dst"), data);
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 1);  // both numbers closed again
  EXPECT_EQ(ZbiBuiltIn_FileLen(Text(In("dst"))), 70000);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_FileLen(Text(In("none"))); }),
            (RaisedError{53, In("none")}));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_FileCopy(Text(In("none")), Text(In("x"))); }).number,
            53);
  // The failed copy must not keep a file number either; otherwise the next free one would not be
  // 1.
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 1);
  // A directory is no source: refused before the destination is made.
  std::filesystem::create_directory(In("folder"));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_FileCopy(Text(In("folder")), Text(In("y"))); }),
            (RaisedError{75, In("folder")}));
  EXPECT_FALSE(std::filesystem::exists(In("y")));
  EXPECT_EQ(ZbiBuiltIn_FreeFile(), 1);

  std::tm when{};  // 15 June 2021 08:30:45, local time (UTC in these tests)
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 5 are June 2021. timegm reads the
  // fields as UTC.
  when.tm_year = 121, when.tm_mon = 5, when.tm_mday = 15;
  when.tm_hour = 8, when.tm_min = 30, when.tm_sec = 45;
  const time_t stamp = timegm(&when);
  struct utimbuf times {stamp, stamp};
  ASSERT_EQ(utime(In("dst").c_str(), &times), 0);
  VARIANT result;
  ZbiBuiltIn_FileDateTime(&result, Text(In("dst")));
  // The serial date is whole days plus a fraction of a day: 8:30:45 is 30,645 seconds, and 30645 /
  // 86400 = 0.3546875.
  EXPECT_TRUE(Matches(result, Dt(DateToSerial(15, 6, 2021) + (8 * 3600 + 30 * 60 + 45) / 86400.0)))
      << Describe(result);
}

TEST_F(FileSystemTest, AttributesMapToModeBitsAndNames) {
  WriteFile("f", "");
  WriteFile(".h", "");
  std::filesystem::create_directory(In("d"));
  EXPECT_EQ(ZbiBuiltIn_GetAttr(Text(In("f"))), 0);
  // Hidden (2) comes from the leading dot in the name, while read-only (1) comes from the mode
  // bits.
  EXPECT_EQ(ZbiBuiltIn_GetAttr(Text(In(".h"))), 2);
  EXPECT_EQ(ZbiBuiltIn_GetAttr(Text(In("d"))), 16);
  // 33 is 32 + 1. Just the read-only bit comes back from GetAttr; 32 is accepted but not kept.
  ZbiBuiltIn_SetAttr(Text(In("f")), 33);
  EXPECT_EQ(ZbiBuiltIn_GetAttr(Text(In("f"))), 1);
  // Looks at the mode bits themselves, because root could write to the file regardless. The write
  // bits of owner, group and others must all be gone.
  EXPECT_EQ(std::filesystem::status(In("f")).permissions() & std::filesystem::perms::all &
                (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write),
            std::filesystem::perms::none);
  ZbiBuiltIn_SetAttr(Text(In("f")), 0);
  EXPECT_EQ(ZbiBuiltIn_GetAttr(Text(In("f"))), 0);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_SetAttr(Text(In("f")), 8); }).number, 5);
  // 40 is 32 + 8, so one bit that is not allowed spoils an otherwise valid sum.
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_SetAttr(Text(In("f")), 40); }).number, 5);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_GetAttr(Text("")); }).number, 53);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_GetAttr(Text(In("none"))); }),
            (RaisedError{53, In("none")}));
  EXPECT_EQ(ZbiBuiltIn_IsDir(Text(In("d"))), -1);
  EXPECT_EQ(ZbiBuiltIn_IsDir(Text(In("f"))), 0);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_IsDir(Text(In("none"))); }).number, 75);
}

TEST_F(FileSystemTest, DirectoriesAndTheRunDirectory) {
  const std::string before = std::filesystem::current_path();
  ZbiBuiltIn_MkDir(Text(In("d")));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_MkDir(Text(In("d"))); }).number, 75);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_MkDir(Text(In("x/y"))); }).number, 76);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_MkDir(Text("")); }).number, 76);
  // The file makes d non-empty, so RmDir raises 75, here without a path as its text.
  WriteFile("d/f", "");
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_RmDir(Text(In("d"))); }), (RaisedError{75, ""}));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_RmDir(Text(In("none"))); }).number, 76);

  ZbiBuiltIn_ChDir(Text(In("d")));
  BiString current = ZbiBuiltIn_CurDir_(Text(""));
  EXPECT_EQ(TextOf(current), In("d"));
  FreeTemporaryString(current.text, current.length);
  // The backslash is accepted and the trailing one does no harm.
  ZbiBuiltIn_ChDir(Text("..\\"));
  EXPECT_EQ(std::filesystem::current_path(), dir_);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_ChDir(Text(In("none"))); }).number, 76);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_ChDir(Text("")); }).number, 76);
  // Returns to the directory that was current before the first ChDir, not merely the one before
  // the last.
  EndFilesOfRun();
  EXPECT_EQ(std::filesystem::current_path(), before);

  // C and an empty text are accepted. Another letter is a drive that does not exist, 68, and a
  // character that is no letter is a bad argument, 5.
  ZbiBuiltIn_ChDrive(Text("C"));
  ZbiBuiltIn_ChDrive(Text(""));
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_ChDrive(Text("D")); }).number, 68);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_ChDrive(Text("1")); }).number, 5);
  EXPECT_EQ(RaisedWithText([&] { ZbiBuiltIn_CurDir_(Text("E")); }).number, 68);
}

}  // namespace
