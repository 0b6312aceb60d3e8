#pragma once
#include <string>
#include <vector>

#include "dbclient/buildrequest.h"

// What Dorvik is asked to build, read from its command line and the
// environment: the text of each field of the request block, the local
// source files and whether the library is a UDF library.
struct BuildSettings {
  std::string database;
  std::string target;
  std::string modules;  // the base names of the sources, joined by "|"
  std::string entries;
  std::string library;
  std::string display;
  std::string functionDir;
  std::string noTrap;
  std::string catalog;
  std::string log;
  std::string messagesLocale;
  std::string lang;
  std::string runtimeDebug;
  std::string userDebug;
  std::vector<std::string> sources;  // the local paths, in order
  bool udf = false;
  bool shortForm = false;
};

// A field of the request block, what a usage error calls it, and the text
// of the settings that goes in it.
struct NamedRequestField {
  BuildRequestField field;
  const char* name;
  std::string BuildSettings::*text;
};

inline constexpr NamedRequestField kNamedRequestFields[] = {
    {kRequestDatabase, "DB Name", &BuildSettings::database},
    {kRequestTarget, "Target Path", &BuildSettings::target},
    {kRequestModules, "Module/File List", &BuildSettings::modules},
    {kRequestEntries, "Entry Point", &BuildSettings::entries},
    {kRequestLibrary, "DLL Name", &BuildSettings::library},
    {kRequestDisplay, "Display", &BuildSettings::display},
    {kRequestFunctionDir, "TQ5SQLFCNDIR", &BuildSettings::functionDir},
    {kRequestNoTrap, "I/O trap", &BuildSettings::noTrap},
    {kRequestCatalog, "Catalog", &BuildSettings::catalog},
    {kRequestLog, "Log File", &BuildSettings::log},
    {kRequestMessagesLocale, "LC_MESSAGES", &BuildSettings::messagesLocale},
    {kRequestLang, "LANG", &BuildSettings::lang},
    {kRequestRuntimeDebug, "RUNTIMEDEBUG", &BuildSettings::runtimeDebug},
    {kRequestUserDebug, "USERDEBUG", &BuildSettings::userDebug},
};

enum class ArgumentsVerdict {
  kBuild,       // the settings are complete
  kHelp,        // "-?" alone: the usage text only
  kWrongCount,  // neither 4 nor 8 to 10 arguments
  kTooLong,     // a text does not fit its field with its NUL
};

struct ReadArguments {
  ArgumentsVerdict verdict = ArgumentsVerdict::kBuild;
  BuildSettings settings;
  const NamedRequestField* tooLong = nullptr;  // with kTooLong
};

// Reads the command line (argv[0] the program) and the environment
// variables UDF, SPCATALOG, LOGOPTION, USERDEBUG, RUNTIMEDEBUG, DEBUG,
// DISPLAY, TQ5SQLFCNDIR, LC_MESSAGES and LANG.
ReadArguments ReadBuildArguments(int argc, char** argv);

// The base names of the paths (after the last "/" and the last "\"),
// joined by "|".
std::string ModuleBaseNames(const std::vector<std::string>& paths);
