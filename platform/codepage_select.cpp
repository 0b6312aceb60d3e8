/*
 * Loads locales into CodePage tables and publishes one of them as the engine's current page. A
 * selection builds a locale_t, looks for a page already loaded under the same names, and otherwise
 * loads a new one and links it into the list. Selections run under a mutex, while readers take
 * just an atomic load once a page is there; the first reader without one chooses the environment's
 * locale.
 */
#include <langinfo.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/codepage_chars.h"
#include "platform/codepage_page.h"

namespace {

constexpr int EngineCategories = LC_CTYPE_MASK | LC_COLLATE_MASK;

// Guards newestPage and each store to currentPage.
std::mutex selectionMutex;
std::atomic<const CodePage*> currentPage{nullptr};
const CodePage* newestPage = nullptr;  // every page loaded, through `older`

// The key under which a page is found again. Both categories count: two locales that share a
// charset but sort differently need separate pages, because collation uses the page's locale.
std::string LocaleNames(locale_t locale) {
  return std::string(nl_langinfo_l(_NL_LOCALE_NAME(LC_CTYPE), locale)) + '|' +
         nl_langinfo_l(_NL_LOCALE_NAME(LC_COLLATE), locale);
}

void LoadLatin1(CodePage& page) {
  page.kind = CodePageKind::SingleByte;
  page.charset = "ISO-8859-1";
  for (int byte = 0; byte < 256; ++byte) page.byteUnicode[byte] = byte;
}

// Reads each byte alone through the charset: a character, the beginning of
// a longer one, or nothing.
void LoadByteTable(CodePage& page) {
  EngineLocaleScope scope(page.locale);
  // MB_CUR_MAX and mbrtowc follow the calling thread's locale, so the scope above must come first.
  page.maxCharLen = static_cast<int>(MB_CUR_MAX);
  page.kind = page.maxCharLen > 1 ? CodePageKind::DoubleByte : CodePageKind::SingleByte;
  for (int byte = 1; byte < 256; ++byte) {
    char text = static_cast<char>(byte);
    std::mbstate_t state{};
    wchar_t wide;
    size_t length = std::mbrtowc(&wide, &text, 1, &state);
    page.byteUnicode[byte] = length == 1 ? static_cast<char32_t>(wide) : NoUnicode;
    // -2 means the byte is a valid but incomplete beginning; its byteUnicode entry is NoUnicode,
    // so readers must test leadByte first.
    page.leadByte[byte] = length == static_cast<size_t>(-2);
  }
}

// Checks both directions, so for a single-byte page unicodeByte must be filled before this runs.
bool MapsAsciiToItself(const CodePage& page) {
  for (int byte = 1; byte < 0x80; ++byte) {
    char text = static_cast<char>(byte);
    char32_t unicode;
    char bytes[4];
    if (PageDecodeUnicode(page, &text, 1, &unicode) != 1 || unicode != static_cast<char32_t>(byte) ||
        PageEncodeUnicode(page, unicode, bytes) != 1 || bytes[0] != text)
      return false;
  }
  return true;
}

CodePage* LoadPage(locale_t locale, std::string localeName) {
  auto* page = new CodePage;
  page->locale = locale;
  page->localeName = std::move(localeName);
  const char* charset = nl_langinfo_l(CODESET, locale);
  if (strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0) {
    page->kind = CodePageKind::Utf8;
    page->charset = "UTF-8";
    page->maxCharLen = 4;
    page->asciiSame = true;
    return page;
  }
  if (std::strcmp(charset, "ANSI_X3.4-1968") == 0) {
    LoadLatin1(*page);  // the "C" locale
  } else {
    page->charset = charset;
    LoadByteTable(*page);
  }
  if (page->kind == CodePageKind::SingleByte) {
    // Runs downwards so that the lowest byte wins when several stand for one character: if 0x20
    // and 0xA0 both gave U+0020, 0x20 would be stored last and be the one written back. Byte 0 is
    // left out because PageEncodeUnicode handles NUL itself.
    for (int byte = 255; byte > 0; --byte) {
      if (page->byteUnicode[byte] != NoUnicode) page->unicodeByte[page->byteUnicode[byte]] = byte;
    }
  }
  page->asciiSame = MapsAsciiToItself(*page);
  return page;
}

// Makes the locale's page current, loading it unless it was loaded before.
// The caller holds the selection mutex.
void MakeCurrent(locale_t locale) {
  std::string localeName = LocaleNames(locale);
  for (const CodePage* page = newestPage; page; page = page->older) {
    if (page->localeName == localeName) {
      // The page found has its own equal locale, so this one is released; a newly loaded page
      // keeps the locale it was given.
      freelocale(locale);
      currentPage.store(page, std::memory_order_release);
      return;
    }
  }
  CodePage* page = LoadPage(locale, std::move(localeName));
  page->older = newestPage;
  newestPage = page;
  // Stored last, with release order, so a reader that sees the pointer also sees the filled
  // tables.
  currentPage.store(page, std::memory_order_release);
}

locale_t EnvironmentLocale() {
  locale_t locale = newlocale(EngineCategories, "", nullptr);
  return locale ? locale : newlocale(EngineCategories, "C", nullptr);
}

}  // namespace

bool CodePageSelect(const char* localeName) {
  locale_t locale = localeName && *localeName ? newlocale(EngineCategories, localeName, nullptr)
                                              : EnvironmentLocale();
  if (!locale) return false;
  std::lock_guard lock(selectionMutex);
  MakeCurrent(locale);
  return true;
}

const CodePage& CurrentCodePage() {
  const CodePage* page = currentPage.load(std::memory_order_acquire);
  if (page) return *page;
  std::lock_guard lock(selectionMutex);
  // Tested again under the mutex: another thread may have selected a page since the first load,
  // and the environment's locale must not replace it.
  if (!currentPage.load(std::memory_order_relaxed)) MakeCurrent(EnvironmentLocale());
  return *currentPage.load(std::memory_order_relaxed);
}

CodePageKind CodePageGetKind() { return CurrentCodePage().kind; }

// The pointer stays valid after a later selection, as pages are never freed.
const char* CodePageCharsetName() { return CurrentCodePage().charset.c_str(); }

bool CodePageKeepsAscii() { return CurrentCodePage().asciiSame; }

int CodePageMaxCharLen() { return CurrentCodePage().maxCharLen; }
