/*
 * Turns message numbers into text, handing the built-in wording to the catalog lookup as its
 * default. MessageText and RVNVGetMsg each keep their own result storage, so a call to one leaves
 * the other's text alone. The three print functions fetch through RVNVGetMsg and therefore replace
 * the text it returned earlier.
 */
#include "foundation/bierrmsg.h"

#include "foundation/zucatalog.h"
#include "foundation/zuerrlog.h"
#include "foundation/zuformat.h"

namespace {

char g_messageText[256];

// The text RVNVGetMsg handed out last; never freed, as messages are still
// fetched during exit.
ZuString& LastMessage() {
  static ZuString* text = new ZuString;
  return *text;
}

}  // namespace

const char* MessageText(int32_t number) {
  MessageDefault message = MessageDefaultOf(number);
  // A number without text yields an empty string, not NULL.
  if (message.catalogId == 0) {
    g_messageText[0] = '\0';
    return g_messageText;
  }
  ZuString text = ZuCatalog(ZuCatalogFileName).GetMessage(message.catalogId, message.text);
  text.Truncate(sizeof g_messageText - 1);
  ZuSnprintf(g_messageText, sizeof g_messageText, "%s", text.Text());
  return g_messageText;
}

const char* RVNVGetMsg(int32_t number, const char* defaultText) {
  ZuString& last = LastMessage();
  // Still NULL when the table lacks the number.
  if (defaultText == nullptr) defaultText = RvnMessageDefault(number);
  last = ZuCatalog(ZuCatalogFileName).GetMessage(number, defaultText);
  return last.Text();
}

void RVNPrintErrMsg(int32_t number, const char* defaultText) {
  char line[320];
  ZuSnprintf(line, sizeof line, "TQ5RVN%d: %s \n", number, RVNVGetMsg(number, defaultText));
  Record_LogMsg(line);
}

void RVNPrintErrMsgSI(int32_t number, const char* defaultFormat, const char* text,
                      int32_t value) {
  char line[400];
  // The text must take a string and then an integer, as 1627 does.
  ZuSnprintf(line, sizeof line, RVNVGetMsg(number, defaultFormat), text, value);
  Record_LogMsg(line);
}

void RVNPrintErrMsgSS(int32_t number, const char* defaultFormat, const char* text,
                      const char* other) {
  char line[400];
  ZuSnprintf(line, sizeof line, RVNVGetMsg(number, defaultFormat), text, other);
  Record_LogMsg(line);
}
