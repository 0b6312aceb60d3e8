// A stand-in for the build service, for the builder's tests: its entry
// "vrmintp" writes what it received into $TQ5DBDIR/ferrox.received and
// answers by the request's library name: "nocode" leaves the reply as the
// builder preset it, "codeN" answers code N with the message "refused",
// any other name code 0 with the message of success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbclient/buildrequest.h"
#include "dbclient/sqlda.h"
#include "foundation/zuexport.h"

namespace {

// The file: "data N" (N -1 without a data argument) and the N bytes, then
// "vars N", then for each variable "TYPE SQLLEN" and its 2 + SQLLEN bytes,
// each part followed by a newline.
void Record(const sqlchar* data, const sqlda* input) {
  const char* directory = std::getenv("TQ5DBDIR");
  if (directory == nullptr) return;
  std::FILE* file = std::fopen((std::string(directory) + "/ferrox.received").c_str(), "wb");
  if (file == nullptr) return;
  if (data == nullptr) {
    std::fprintf(file, "data -1\n\n");
  } else {
    std::fprintf(file, "data %d\n", data->length);
    std::fwrite(data->data, 1, static_cast<size_t>(data->length), file);
    std::fputc('\n', file);
  }
  std::fprintf(file, "vars %d\n", input->sqld);
  for (int i = 0; i < input->sqld; ++i) {
    const sqlvar& var = input->sqlvar[i];
    std::fprintf(file, "%d %d\n", var.sqltype, var.sqllen);
    std::fwrite(var.sqldata, 1, 2 + static_cast<size_t>(static_cast<uint16_t>(var.sqllen)), file);
    std::fputc('\n', file);
  }
  std::fclose(file);
}

void Answer(const sqlda* input, sqlda* output) {
  const char* block = input->sqlvar[0].sqldata + sizeof(int16_t);
  std::string library(block + kRequestLibrary.offset, strnlen(block + kRequestLibrary.offset,
                                                               kRequestLibrary.width));
  if (library == "nocode") return;
  char* message = output->sqlvar[kBuildReplyMessageVar].sqldata;
  int32_t code = 0;
  if (library.rfind("code", 0) == 0) {
    code = std::atoi(library.c_str() + 4);
    std::strcpy(message, "refused");
  } else {
    std::strcpy(message, "Server Library Build is successful!");
  }
  std::memcpy(output->sqlvar[kBuildReplyCodeVar].sqldata, &code, sizeof code);
}

}  // namespace

extern "C" ZU_EXPORT int vrmintp(void* data, sqlda* input, sqlda* output, sqlca* ca) {
  Record(static_cast<const sqlchar*>(data), input);
  if (input->sqld > 0 && output != nullptr && output->sqld == kBuildReplyVariables) Answer(input, output);
  std::memset(ca, 0, sizeof *ca);
  return 1;
}
