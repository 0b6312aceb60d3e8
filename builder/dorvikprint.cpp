/*
 * Writes the usage text and the banner to standard output. The usage and the long form's banner
 * come from tables, while the short form has its own fixed lines. The banner relies on
 * ReadBuildArguments having accepted the argument count, because it indexes argv and the line
 * table without a check of its own.
 */
#include "builder/dorvikprint.h"

#include <cstdio>

namespace {

// Each entry carries its own newline, because fputs adds none.
constexpr const char* kUsage[] = {
    "Parameter 1........Name to invoke       (e.g. TarnLib) \n",
    "Parameter 2........Entry Point selected (e.g. MyTarn) \n",
    "Parameter 3........Path to place SP/UDF (e.g. e:\\sqllib\\dll) \n",
    "Parameter 4........DB Name              (e.g. SAMPLE) \n",
    "Parameter 5........Module/File List     (e.g. \"remote.bas|remote2.bas\") \n",
    "Parameter 6........Catalog              (0 = NO, 1 = YES) \n",
    "Parameter 7........Log File             (0 = NO, 1 = Build-time log) \n",
    "                                        (2 = Run-time log, 3 = Both) \n",
    "Parameter 8........Remote Debug         (0 = NO, 1 = YES) \n",
    "Parameter 9........Display (optional)   (TCPIP hostname) \n",
    "Parameter10........Use default path for SP/UDF (optional) \n",
    "                                        (0 = NO, 1 = YES) \n",
    "  If server is KEO, Remote Debug ON and Parameter 9 not set, \n",
    "    DISPLAY environment variable should be set.\n",
    "  If Parameter 10 (Default Path) is set, Parameter 3 is ignored. \n",
    "Example :  dorvik TarnLib MyTarn e:\\sqllib\\dll sample \"remote.bas|remote2.bas\" 0 0 0\n",
};

// The long form's argument lines, in argument order.
constexpr const char* kLongFormLines[] = {
    "DLL Name to build........%s \n", "Entry Point selected.....%s \n", "Target Path..............%s \n",
    "DB Name..................%s \n", "Module/File List.........%s \n", "Catalog..................%s \n",
    "Log File.................%s \n", "Debug....................%s \n", "Display..................%s \n",
    "Default Target Path......%s \n",
};

}  // namespace

void PrintDorvikUsage() {
  for (const char* line : kUsage) std::fputs(line, stdout);
}

// Shows argv and not the settings, so a target replaced by the default path still appears as
// typed. The settings decide the heading, the form and the NOTRAP note.
void PrintDorvikBanner(int argc, char** argv, const BuildSettings& settings) {
  std::fputs(settings.udf ? "_____UDF Build of Server Library__________________\n\n"
                          : "_____Stored Procedure Build of Server Library____\n\n",
             stdout);
  if (settings.shortForm) {
    std::printf("Function invoked........%s \n", argv[0]);
    std::printf("BAS file selected.......%s \n", argv[1]);
    std::printf("Stored Procedure/UDF....%s \n", argv[2]);
    std::printf("Target Path...%s \n", argv[3]);
    std::printf("DataBase......%s \n", argv[4]);
  } else {
    // An argument and its line are one apart, argv[1] with entry 0. The ten lines match the
    // longest form; with eight arguments the loop ends at the Debug line.
    for (int i = 1; i < argc; ++i) std::printf(kLongFormLines[i - 1], argv[i]);
  }
  if (!settings.noTrap.empty()) std::fputs("I/O.in.Server.not.trapped\n", stdout);
  std::fputs("\n----------------------------------------------------\n\n", stdout);
}
