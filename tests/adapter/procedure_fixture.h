#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "adapter/entrysignature.h"
#include "adapter/korvinel.h"
#include "dbclient/sqlda.h"
#include "tests/adapter/adapter_fixture.h"

// Builds procedure libraries' object files through the build entry and
// calls their entries through the stored-procedure entry, as a stub library
// does.
class ProcedureTest : public AdapterTest {
protected:
  // Compiles the sources (name, text) into "<dir>/<library>.bof"; the
  // build entry's result, its output in *printed when given.
  int Build(const std::vector<std::pair<std::string, std::string>>& sources,
            const std::vector<std::string>& entries, const std::string& library,
            std::vector<EntrySignature>* signatures = nullptr, std::string* printed = nullptr) {
    std::string list;
    for (const auto& [name, text] : sources) {
      WriteFile(name, text);
      list += (list.empty() ? "" : "|") + name;
    }
    std::vector<std::string> texts = {"Tavrun", "-build", list, "db", directory_, library};
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    std::vector<std::string> names = entries;
    std::vector<char*> entryNames;
    for (std::string& name : names) entryNames.push_back(name.data());
    entryNames.push_back(nullptr);
    std::vector<EntrySignature> records(entries.size());
    for (EntrySignature& record : records) std::memset(&record, 'u', sizeof record);
    testing::internal::CaptureStdout();
    int result = Tavrun(arguments.data(), entryNames.data(), records.data(), nullptr, nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = output;
    if (signatures != nullptr) *signatures = records;
    return result;
  }

  // The block of a stub for the entry of the library.
  std::string Block(const std::string& entry, const std::string& library,
                    const std::string& modules = "m.bas", const std::string& start = "~0") {
    return start + directory_ + "#" + entry + "#" + modules + "\n#" + library;
  }

  // Calls the block's entry with the areas; the stub's result.
  int Call(const std::string& blockText, sqlda* input, sqlda* output, sqlca* ca,
           std::string* printed = nullptr) {
    char block[1024] = {};
    std::memcpy(block, blockText.data(), std::min(blockText.size(), sizeof block - 1));
    int16_t debug = -1;
    testing::internal::CaptureStdout();
    int result = spstub2(nullptr, input, output, ca, block, &programWord_, &debug);
    std::string output_ = testing::internal::GetCapturedStdout();
    if (printed != nullptr) *printed = output_;
    debugFlag_ = debug;
    return result;
  }

  void* programWord_ = nullptr;
  int16_t debugFlag_ = -1;
};

// A descriptor area with room for n variables.
class Area {
public:
  explicit Area(int n) : bytes_(SqldaSize(n > 0 ? n : 1), 0) {
    std::memcpy(area()->sqldaid, "SQLDA   ", 8);
    area()->sqldabc = static_cast<int32_t>(bytes_.size());
    area()->sqln = static_cast<int16_t>(n);
    area()->sqld = static_cast<int16_t>(n);
  }
  sqlda* area() { return reinterpret_cast<sqlda*>(bytes_.data()); }
  sqlvar& var(int i) { return area()->sqlvar[i]; }
  void Set(int i, int16_t type, int16_t length, void* data, int16_t* indicator = nullptr) {
    var(i).sqltype = type;
    var(i).sqllen = length;
    var(i).sqldata = static_cast<char*>(data);
    var(i).sqlind = indicator;
  }

private:
  std::vector<char> bytes_;
};

// The SQLCA record as BASIC procedures declare it, up to the SQLCODE.
inline constexpr const char* kSqlcaType =
    "Type Ca\n  id As String * 8\n  bc As Long\n  code As Long\nEnd Type\n";
