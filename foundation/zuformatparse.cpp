#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/zuformat.h"
#include "foundation/zuformatinternal.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at p, saturating at INT_MAX.
int ReadNumber(const char*& p) {
  int value = 0;
  for (; IsDigit(*p); ++p) {
    int digit = *p - '0';
    value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
  }
  return value;
}

unsigned FlagOf(char c) {
  switch (c) {
    case '-': return ZU_FORMAT_LEFT;
    case '+': return ZU_FORMAT_PLUS;
    case ' ': return ZU_FORMAT_SPACE;
    case '#': return ZU_FORMAT_ALTERNATE;
    case '0': return ZU_FORMAT_ZERO;
    case '\'': return ZU_FORMAT_GROUP;
    default: return 0;
  }
}

bool IsConversionLetter(char c) { return c != '\0' && std::strchr("douxXeEfgGcCsSpn%", c); }

// 'L' on an integer conversion reads a 64-bit value, as 'l' does.
bool IsLongSize(char size) { return size == 'l' || size == 'L'; }

int32_t ArgumentType(char size, char conversion) {
  switch (conversion) {
    case 'c': return ZU_ARG_INT;
    case 'C': return ZU_ARG_WIDE_CHAR;
    case 'd': return size == 'h' ? ZU_ARG_SHORT : IsLongSize(size) ? ZU_ARG_LONG : ZU_ARG_INT;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return size == 'h'          ? ZU_ARG_UNSIGNED_SHORT
             : IsLongSize(size) ? ZU_ARG_UNSIGNED_LONG
                                  : ZU_ARG_UNSIGNED;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      return size == 'L' ? ZU_ARG_LONG_DOUBLE : ZU_ARG_DOUBLE;
    case 's': return ZU_ARG_TEXT;
    case 'S': return ZU_ARG_WIDE_TEXT;
    case 'p': return ZU_ARG_POINTER;
    case 'n':
      return size == 'h' ? ZU_ARG_SHORT_POINTER : IsLongSize(size) ? ZU_ARG_LONG_POINTER : ZU_ARG_INT_POINTER;
    default: return ZU_ARG_NONE;  // '%'
  }
}

struct ArgumentUse {
  int32_t position;
  int32_t type;
};

class FormatParser {
public:
  explicit FormatParser(std::vector<ZuFormatPiece>& pieces) : pieces_(pieces) {}

  int Parse(const char* format, std::vector<ZuFormatArg>& arguments);

private:
  // Reads the conversion that starts at percent. True when it is valid, with
  // end after it; false when it is not, with end at the character that
  // makes it invalid (the terminating NUL when the format ends inside it).
  bool ParseConversion(const char* percent, ZuFormatPiece& piece, const char*& end);
  // Reads "n$" after a '*'; false when the digits are not a position.
  bool ReadStarPosition(const char*& p, int32_t& position);
  int32_t Sequential() { return next_++; }
  void Use(int32_t position, int32_t type) {
    uses_.push_back({position, type});
    highest_ = std::max(highest_, position + 1);
  }
  void AddPiece(const ZuFormatPiece& piece) {
    if (pieces_.size() == pieces_.capacity()) pieces_.reserve(pieces_.capacity() + 20);
    pieces_.push_back(piece);
  }
  void AddLiteral(const char* text, const char* end) {
    if (end == text) return;
    ZuFormatPiece piece;
    piece.text = text;
    piece.length = static_cast<int32_t>(end - text);
    AddPiece(piece);
  }

  std::vector<ZuFormatPiece>& pieces_;
  std::vector<ArgumentUse> uses_;
  int32_t next_ = 0;     // the next sequential position
  int32_t highest_ = 0;  // one past the highest position used
};

bool FormatParser::ReadStarPosition(const char*& p, int32_t& position) {
  int number = ReadNumber(p);
  if (*p != '$' || number == 0) return false;
  ++p;
  position = number - 1;
  return true;
}

bool FormatParser::ParseConversion(const char* percent, ZuFormatPiece& piece, const char*& end) {
  const char* p = percent + 1;
  bool positional = false;
  bool widthRead = false;
  int32_t valuePosition = 0;
  if (IsDigit(*p) && *p != '0') {
    int number = ReadNumber(p);
    if (*p == '$') {
      ++p;
      positional = true;
      valuePosition = number - 1;
    } else {
      piece.width = number;
      widthRead = true;
    }
  }
  if (!widthRead) {
    while (unsigned flag = FlagOf(*p)) {
      piece.flags |= flag;
      ++p;
    }
    if (*p == '*') {
      ++p;
      piece.pieceFlags |= ZU_PIECE_WIDTH_ARGUMENT;
      if (IsDigit(*p)) {
        if (!ReadStarPosition(p, piece.widthArgument)) return end = p, false;
      } else {
        piece.widthArgument = Sequential();
      }
      Use(piece.widthArgument, ZU_ARG_INT);
    } else {
      piece.width = ReadNumber(p);
    }
  }
  if (*p == '.') {
    ++p;
    if (*p == '-') {  // a negative precision counts as none
      ++p;
      ReadNumber(p);
      piece.precision = -1;
    } else if (*p == '*') {
      ++p;
      piece.pieceFlags |= ZU_PIECE_PRECISION_ARGUMENT;
      if (IsDigit(*p)) {
        if (!ReadStarPosition(p, piece.precisionArgument)) return end = p, false;
      } else {
        piece.precisionArgument = Sequential();
      }
      Use(piece.precisionArgument, ZU_ARG_INT);
    } else {
      piece.precision = ReadNumber(p);
    }
  }
  if (p[0] == 'l' && p[1] == 'l') {
    // "ll", 'z', 'j' and 't' name 8-byte integers here, as 'l' does.
    piece.size = 'l';
    p += 2;
  } else if (*p == 'z' || *p == 'j' || *p == 't') {
    piece.size = 'l';
    ++p;
  } else if (*p == 'h' || *p == 'l' || *p == 'L') {
    piece.size = *p++;
  }

  char conversion = *p;
  end = p;
  if (conversion == 'i') conversion = 'd';
  if (piece.size == 'l' && conversion == 'c') conversion = 'C';
  if (piece.size == 'l' && conversion == 's') conversion = 'S';
  if (!IsConversionLetter(conversion)) return false;

  piece.conversion = conversion;
  piece.argumentType = ArgumentType(piece.size, conversion);
  if (conversion != '%') {
    piece.pieceFlags |= ZU_PIECE_VALUE;
    piece.valueArgument = positional ? valuePosition : Sequential();
    Use(piece.valueArgument, piece.argumentType);
  }
  end = p + 1;
  return true;
}

int FormatParser::Parse(const char* format, std::vector<ZuFormatArg>& arguments) {
  const char* literal = format;  // start of the pending literal stretch
  const char* p = format;
  // '%' is ASCII in every supported code page and never part of another
  // character, so it is found byte by byte: an undecodable byte before it
  // cannot hide it.
  while (const char* percent = std::strchr(p, '%')) {
    if (percent[1] == '%') {  // "%%" prints as one '%'
      AddLiteral(literal, percent + 1);
      literal = p = percent + 2;
      continue;
    }
    const size_t usesBefore = uses_.size();
    const int32_t nextBefore = next_;
    const int32_t highestBefore = highest_;
    ZuFormatPiece piece;
    const char* end = nullptr;
    if (ParseConversion(percent, piece, end)) {
      AddLiteral(literal, percent);
      AddPiece(piece);
      literal = p = end;
      continue;
    }
    // An invalid or unfinished conversion prints unchanged and takes no
    // argument: it stays part of the literal stretch.
    uses_.resize(usesBefore);
    next_ = nextBefore;
    highest_ = highestBefore;
    if (*end == '\0') break;
    p = end + 1;
  }
  AddLiteral(literal, literal + std::strlen(literal));

  // Every position must be used by some conversion, so more positions than
  // uses can never be read: refuse before building a table for them.
  const size_t count = static_cast<size_t>(std::max(highest_, next_));
  if (count > uses_.size()) return -1;
  arguments.assign(count, ZuFormatArg{});
  for (const ArgumentUse& use : uses_) arguments[use.position].type = use.type;
  return 0;
}

}  // namespace

int ZuParseFormat(const char* format, std::vector<ZuFormatPiece>& pieces,
                  std::vector<ZuFormatArg>& arguments) {
  pieces.clear();
  return FormatParser(pieces).Parse(format, arguments);
}
