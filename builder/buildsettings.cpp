/*
 * Turns the command line and the environment into the texts of a build request. The argument count
 * picks the short or the long form, and a count that fits neither ends the reading before a
 * setting is filled. The chosen form fills its fields, then the environment settles the debug and
 * locale texts. The width check comes last, because it has to see the final text of each field.
 */
#include "builder/buildsettings.h"

#include <cstdlib>
#include <cstring>

#include "foundation/zunamelist.h"

namespace {

// The arguments of the short form, and the fewest and most of the long one.
constexpr int kShortFormArguments = 4;
constexpr int kLongFormFewest = 8;
constexpr int kLongFormMost = 10;
// With exactly this many arguments, the log argument may ask for NOTRAP.
constexpr int kNoTrapArguments = 9;

// Presence alone counts: a variable set to an empty text or to "0" is set.
bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

std::string Environment(const char* name, const char* unset) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : unset;
}

std::string LogOption(const char* argument) {
  if (std::strcmp(argument, "1") == 0) return "ON1";
  if (std::strcmp(argument, "2") == 0) return "ON2";
  if (std::strcmp(argument, "3") == 0) return "ON3";
  return "OFF";
}

// Fills the settings from the arguments of either form; the display is
// the one known, whether or not debugging asks for it.
void ReadForm(int count, char** argv, BuildSettings* settings, bool* userDebugging) {
  std::string sources;
  if (count == kShortFormArguments) {
    settings->shortForm = true;
    sources = argv[1];
    // The short form gives one name for both, so the library is called like its entry point.
    settings->entries = argv[2];
    settings->library = argv[2];
    settings->target = argv[3];
    settings->database = argv[4];
    settings->catalog = IsSet("SPCATALOG") ? "ON" : "OFF";
    settings->log = IsSet("LOGOPTION") ? "ON3" : "OFF";
    *userDebugging = IsSet("USERDEBUG");
    settings->display = Environment("DISPLAY", "");
  } else {
    settings->library = argv[1];
    settings->entries = argv[2];
    settings->target = argv[3];
    settings->database = argv[4];
    sources = argv[5];
    settings->catalog = std::strcmp(argv[6], "1") == 0 || IsSet("SPCATALOG") ? "ON" : "OFF";
    // With nine arguments and -I as the seventh, NOTRAP is set and LogOption, which knows 1 to 3,
    // gives OFF.
    bool noTrap = count == kNoTrapArguments && std::strcmp(argv[7], "-I") == 0;
    settings->noTrap = noTrap ? "NOTRAP" : "";
    settings->log = LogOption(argv[7]);
    *userDebugging = std::strcmp(argv[8], "0") != 0;
    settings->display = count >= 9 ? argv[9] : Environment("DISPLAY", "");
    // Has to come after the assignment from argv[3], which it overrides.
    if (count == kLongFormMost && std::strcmp(argv[10], "1") == 0) settings->target = kDefaultPathTarget;
  }
  settings->sources = ZuSplitNameList(sources);
  settings->modules = ModuleBaseNames(settings->sources);
}

}  // namespace

std::string ModuleBaseNames(const std::vector<std::string>& paths) {
  std::string names;
  for (const std::string& path : paths) {
    // Either separator counts: src/a.bas and w\b.bas give a.bas|b.bas.
    size_t slash = path.find_last_of("/\\");
    if (!names.empty()) names += '|';
    names += slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return names;
}

ReadArguments ReadBuildArguments(int argc, char** argv) {
  ReadArguments read;
  int count = argc - 1;
  if (count != kShortFormArguments && (count < kLongFormFewest || count > kLongFormMost)) {
    // Looked at only when the count fits no form; four arguments that start with -? are read as
    // the short form.
    bool help = count >= 1 && std::strcmp(argv[1], "-?") == 0;
    read.verdict = help ? ArgumentsVerdict::kHelp : ArgumentsVerdict::kWrongCount;
    return read;
  }
  BuildSettings& settings = read.settings;
  bool userDebugging = false;
  ReadForm(count, argv, &settings, &userDebugging);
  settings.udf = IsSet("UDF");
  bool runtimeDebugging = IsSet("RUNTIMEDEBUG");
  // DEBUG alone keeps the display but leaves both debug texts empty.
  bool debugging = userDebugging || runtimeDebugging || IsSet("DEBUG");
  if (!debugging || settings.display.empty()) settings.display = "NODEBUG";
  settings.runtimeDebug = runtimeDebugging ? "RUNTIMEDEBUG" : "";
  settings.userDebug = userDebugging ? "USERDEBUG" : "";
  settings.functionDir = Environment("TQ5SQLFCNDIR", "NULL");
  settings.messagesLocale = Environment("LC_MESSAGES", "");
  settings.lang = Environment("LANG", "");
  for (const NamedRequestField& named : kNamedRequestFields) {
    // The width includes the NUL, so the longest text that passes has width - 1 bytes. The first
    // field that is too long is the one reported.
    if ((settings.*named.text).size() >= named.field.width) {
      read.verdict = ArgumentsVerdict::kTooLong;
      read.tooLong = &named;
      break;
    }
  }
  return read;
}
