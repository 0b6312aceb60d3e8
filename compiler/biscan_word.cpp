#include <cstring>

#include "compiler/bicompiler.h"
#include "compiler/biscan.h"
#include "compiler/biscan_internal.h"
#include "compiler/bisource.h"
#include "compiler/bitree.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerror.h"
#include "symbols/biclass.h"
#include "symbols/bimodulename.h"
#include "symbols/biresolve.h"
#include "symbols/biresolveclass.h"
#include "symbols/biresolvetype.h"
#include "symbols/bisym.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"
#include "symbols/builtin_slots.h"
#include "symbols/zwbi_options.h"
#include "values/bistringvalue.h"

namespace scan_internal {

namespace {

constexpr uint32_t kMaxNameLength = 40;

// What CollectWord and CloseBracket give after reporting an error: never a
// character.
constexpr int32_t kWordRefused = -1000;

bool IsPredefined(const BiSymbol* symbol) {
  return symbol != nullptr && GetSymbolOrigin(symbol->flags) != kOriginOwn;
}

bool IsKeyword(const BiSymbol* symbol, int32_t code) {
  return symbol != nullptr && symbol->kind == kSymbolKeyword &&
         symbol->kindWords.keyword.tokenNumber == code;
}

// The predefined keyword of that name, or NULL.
BiSymbol* PredefinedKeywordNamed(const char* name) {
  for (BiSymbol* entry = SymbolNameTables().others[NameBucket(name)]; entry; entry = entry->next)
    if (entry->kind == kSymbolKeyword && IsPredefined(entry) && NamesEqual(entry->name, name))
      return entry;
  return nullptr;
}

// A name or label token owning a copy of the text buffer's word.
int32_t NameToken(TokenRecord* token, int32_t code, BiSymbol* symbol) {
  token->symbol = symbol;
  token->payload.cString = CopyName(Text());
  token->code = code;
  return code;
}

// Replaces the word in the text buffer.
void SetWord(const char* word) {
  ClearText();
  AppendTextBytes(word, static_cast<int32_t>(std::strlen(word)));
}

// The state of one word while it is classified.
struct Word {
  TokenRecord* token;
  bool bracketed;
  bool labelAllowed;  // a ":" after the word makes it a label
  bool labelCandidate = false;
  int32_t suffix = 0;  // the type-suffix character, 0 for none
  BiSymbol* symbol = nullptr;
};

// The word's characters after its first; returns the character after them.
int32_t CollectWord(Word& word, int32_t first) {
  ClearText();
  if (word.bracketed) AppendText('[');
  int32_t c = first;
  for (; IsWordChar(c); c = ReadChar()) AppendText(c);
  uint32_t length = TextLength() - (word.bracketed ? 1 : 0);
  if (length > kMaxNameLength && GetOptionCompatibility()) {
    UngetChar(c);
    RefuseToken(word.token, kNameTooLong);
    return kWordRefused;
  }
  return c;
}

// A bracketed name keeps its brackets only when it is a predefined name
// (so [Print] is never the keyword). Returns the character after "]".
int32_t CloseBracket(Word& word, int32_t c) {
  if (c != ']') {
    UngetChar(c);
    RefuseToken(word.token, kInvalidIdentifier);
    return kWordRefused;
  }
  if (IsPredefinedName(Text() + 1)) {
    AppendText(']');
  } else {
    std::memmove(Text(), Text() + 1, TextLength());
    DropTextEnd(1);
  }
  word.labelAllowed = false;
  return ReadChar();
}

// A type suffix is taken; otherwise, where a label may stand, a ":" after
// blanks makes the word a label candidate. The token covers the word and
// its suffix.
void ReadSuffix(Word& word, int32_t c) {
  if (SuffixType(c) != 0) {
    word.suffix = c;
    word.token->declaredType = SuffixType(c);
    MarkTokenExtent(word.token);
    return;
  }
  UngetChar(c);
  MarkTokenExtent(word.token);
  if (!word.labelAllowed) return;
  c = SkipBlanks();
  if (c == ':')
    word.labelCandidate = true;
  else
    UngetChar(c);
}

// "Default Property" reads as Property with the token's default flag.
void RenameDefault(Word& word) {
  WordAhead next(SkipBlanksAndContinuations());
  if (!next.Is("property")) {
    next.PushBack();
    return;
  }
  next.Take();
  SetWord("Property");
  word.token->flags |= kTokenFlagDefaultProperty;
  int32_t c = ReadChar();
  if (SuffixType(c) != 0) {
    word.suffix = c;
    word.token->declaredType = SuffixType(c);
  } else {
    UngetChar(c);
  }
}

// Words that are both a keyword and a built-in function are renamed by
// their context so that they find the built-in form ("_Left", ...).
void RenameAmbiguousWord(Word& word) {
  const char* text = Text();
  const bool start = Flags.statementStart;
  const bool stringSuffix = word.suffix == '$';
  if (NamesEqual(text, "error")) {
    if (!start && !ParseContext.labelContext && !ParseContext.typeName) SetWord("_Error");
  } else if (NamesEqual(text, "input") || NamesEqual(text, "string")) {
    if (!start && (PeekNonBlank() == '(' || stringSuffix))
      SetWord(NamesEqual(text, "input") ? "_Input" : "_String");
  } else if (NamesEqual(text, "left")) {
    if (PeekNonBlank() == '(') SetWord("_Left");
  } else if (NamesEqual(text, "width")) {
    if (PeekNonBlank() == '#') SetWord("_Width");
  } else if (NamesEqual(text, "name")) {
    if (start && !ParseContext.typeDefinition && PeekNonBlank() != '=') SetWord("_Name");
  } else if (NamesEqual(text, "default")) {
    RenameDefault(word);
  }
}

int32_t PeekChar() {
  int32_t c = ReadChar();
  UngetChar(c);
  return c;
}

// Whether "(" or the word As follows (a Type member named As, End or Type).
bool ParenOrAsFollows() {
  int32_t c = SkipBlanksAndContinuations();
  if (c == '(') {
    UngetChar(c);
    return true;
  }
  WordAhead next(c);
  bool as = next.Is("as");
  next.PushBack();
  return as;
}

// A suffix must agree with the symbol's own suffix, or with its type when
// it has none; a name of the current level may not take another suffix.
bool SuffixAgrees(const Word& word) {
  const BiSymbol* symbol = word.symbol;
  const int32_t declared = word.token->declaredType;
  if (declared == 0 || symbol == nullptr || symbol->kind == kSymbolKeyword) return true;
  bool currentLevel = symbol->scopeLevel == SymbolScopeState().declarationLevel;
  if (currentLevel && symbol->suffixType != 0 && symbol->suffixType != declared) return false;
  if (ParseContext.declaring && !currentLevel) return true;
  int32_t own = symbol->suffixType != 0 ? symbol->suffixType : symbol->typeCode;
  return own == declared;
}

bool ConstantValueKnown(BiSymbol* constant) {
  if (ScannerActions.constantValueKnown) return ScannerActions.constantValueKnown(constant);
  return !(constant->flags & kFlagDeclaredOnly);
}

// A named constant stands for its value.
int32_t ConstantToken(TokenRecord* token, BiSymbol* constant) {
  token->symbol = constant;
  token->valueType = constant->typeCode;
  if (constant->typeCode == kTypeString) {
    BiString text;
    std::memcpy(&text, constant->kindWords.constant.value, sizeof(text));
    token->payload.string = CopyString(text.text, text.length & BiStringLengthMask);
    token->code = kTokenString;
  } else {
    // The token takes a copy of its own: the node made from it owns a
    // Variant's storage, and the constant keeps its value.
    ValueCell value{};
    std::memcpy(&value, constant->kindWords.constant.value, sizeof(value));
    token->payload = CopyConstantValue(value, constant->typeCode);
    token->code = kTokenNumber;
  }
  return token->code;
}

// A variable that stands for its form's class where a type is named.
bool ServesAsType(const BiSymbol* symbol) {
  return symbol->kind == kSymbolType ||
         ((symbol->flags & kFlagAutoFormVariable) && IsFormLikeValue(symbol));
}

// A type name: the type, or the class a variable serves as; followed by
// "(" or after New, a class initializer. A word that names a variable
// names the class of that name, or the variable when it serves as a type;
// any other variable is no type.
int32_t TypeNameToken(Word& word) {
  TokenRecord* token = word.token;
  BiSymbol* type = word.symbol;
  if (type == nullptr || type->kind != kSymbolType) {
    if (type != nullptr && type->suffixType != 0) return RefuseToken(token, kSuffixWithAsClause);
    type = type != nullptr ? ResolveTypeName(Text(), false) : GetClassByName(Text(), true, true);
    if (type == nullptr || !ServesAsType(type)) {
      MarkTokenExtent(token);
      CompileError(kTypeNotDefined, static_cast<const char*>(Text()));
      return kTokenScanError;
    }
  }
  ParseContext.typeName = false;
  token->symbol = type;
  if (!ParseContext.newObject && PeekNonBlank() == '(') ParseContext.newObject = true;
  token->code = ParseContext.newObject ? kTokenClassInit : kTokenTypeName;
  return token->code;
}

bool IsBuiltIn(const BiSymbol* symbol) {
  return symbol->kind == kSymbolRoutine && symbol->scopeLevel == kScopePredefined &&
         IsPredefined(symbol);
}

bool IsBuiltIn(const BiSymbol* symbol, BuiltInSlot slot) {
  return IsBuiltIn(symbol) &&
         symbol->kindWords.routine.builtInNumber == static_cast<intptr_t>(slot);
}

// A routine or array: a "(" after it opens its arguments or indexes; a
// built-in gives the token of its form.
int32_t CallableToken(Word& word) {
  TokenRecord* token = word.token;
  BiSymbol* symbol = word.symbol;
  const bool array = symbol->kind == kSymbolVariable;
  const bool noValue = !array && symbol->typeCode == kTypeNone;
  bool indexParen = false, callParen = false;
  if (!(symbol->flags & kFlagStatementMethod) && PeekNonBlank() == '(') {
    if ((noValue || IsBuiltIn(symbol, BuiltInSlot::MsgBox)) && Flags.afterCall)
      callParen = true;
    else
      indexParen = !noValue;
  }
  int32_t code = kTokenIdentifier;
  if (IsBuiltIn(symbol) && !ParseContext.onEvent) {
    code = noValue ? kTokenBuiltInStatement : kTokenBuiltInFunction;
    const bool statementForm = !indexParen || Flags.afterCall;
    if (IsBuiltIn(symbol, BuiltInSlot::InputB_) || IsBuiltIn(symbol, BuiltInSlot::Input_))
      code = kTokenBuiltInInput;
    else if (IsBuiltIn(symbol, BuiltInSlot::MsgBox) && statementForm)
      code = kTokenBuiltInStatement;
    else if (IsBuiltIn(symbol, BuiltInSlot::Seek) && statementForm)
      code = kTokenSeek;
  }
  if (indexParen || callParen) MarkParen(callParen);
  if (code == kTokenIdentifier && !array && !noValue && (Flags.statementStart || Flags.afterCall) &&
      !std::strchr("=.!(", PeekNonBlank()))
    token->flags |= kTokenFlagCallStatement;
  if (code == kTokenIdentifier) return NameToken(token, code, symbol);
  token->symbol = symbol;
  token->payload.longValue = static_cast<int32_t>(symbol->kindWords.routine.builtInNumber);
  token->code = code;
  return code;
}

// Empty parentheses follow the word.
bool EmptyParenthesesAhead() {
  if (PeekNonBlank() != '(') return false;
  ReadChar();
  const int32_t next = ReadChar();
  UngetChar(next);
  UngetChar('(');
  return next == ')';
}

bool IsCallable(const BiSymbol* symbol) {
  switch (symbol->kind) {
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative: return true;
    case kSymbolVariable:
      // In ReDim the parentheses after an array hold its new bounds; empty
      // ones name the whole array, as an argument inside a bound.
      return symbol->typeCode == kTypeArray && !ParseContext.onEvent &&
             !ParseContext.declaring && (!ParseContext.reDim || EmptyParenthesesAhead());
    default: return false;
  }
}

// A word that names nothing: the declaration actions record it as an
// implicitly declared object or function when it is used as one.
void RecordImplicitUse(const Word& word) {
  if (ParseContext.declaring || ParseContext.typeDefinition || ParseContext.classHeader ||
      ParseContext.reDim || ParseContext.onEvent)
    return;
  const BiSourcePosition& position = word.token->position;
  // A word after a dot names a member, never an implicit declaration.
  const bool member = Flags.afterDot;
  int32_t c = PeekNonBlank();
  if ((c == '.' || c == '!') && !GetOptionTypeCheckingStatic() && !GetOptionCompatibility()) {
    if (ScannerActions.declareImplicitObject && !member)
      ScannerActions.declareImplicitObject(Text(), position);
  } else if (c == '(' && !GetOptionTypeCheckingStatic()) {
    if (ScannerActions.declareImplicitFunction && !member)
      ScannerActions.declareImplicitFunction(Text(), position);
    MarkParen(Flags.afterCall);
  }
}

int32_t IdentifierToken(Word& word) {
  BiSymbol* symbol = word.symbol;
  if (symbol != nullptr && (symbol->flags & kFlagMe)) {
    if (IsPredefined(symbol)) symbol = FindMe();
    if (symbol == nullptr || ParseContext.declaring || ParseContext.typeDefinition ||
        ParseContext.classHeader || ParseContext.reDim)
      return RefuseToken(word.token, kMeNotAllowed);
  }
  if (symbol == nullptr) RecordImplicitUse(word);
  return NameToken(word.token, kTokenIdentifier, symbol);
}

// Steps after the lookup: the label, the Type and class-header contexts,
// the suffix check, and the token by the symbol's kind.
int32_t ClassifyWord(Word& word) {
  TokenRecord* token = word.token;
  BiSymbol*& symbol = word.symbol;
  if (word.labelCandidate) {
    if (!IsPredefined(symbol)) return NameToken(token, kTokenLabel, nullptr);
    UngetChar(':');
  }
  if (ParseContext.typeDefinition && Flags.statementStart && !ParseContext.typeName) {
    bool keepsKeyword = (IsKeyword(symbol, kTokenAs) || IsKeyword(symbol, kTokenEnd) ||
                         IsKeyword(symbol, kTokenType)) &&
                        !ParenOrAsFollows();
    if (!keepsKeyword) {
      symbol = nullptr;
      ParseContext.declaring = true;
    }
  }
  // In a class header only a class named through its adapter is known
  // already; the header's actions look up every other name.
  if (ParseContext.classHeader && !IsKeyword(symbol, kTokenAs) &&
      !(ClassCallObject && symbol && symbol->kind == kSymbolType))
    symbol = nullptr;
  if (!SuffixAgrees(word)) return RefuseToken(token, kDefinitionDuplicate);

  if (ParseContext.typeName &&
      (symbol == nullptr || symbol->kind == kSymbolType || symbol->kind == kSymbolVariable))
    return TypeNameToken(word);
  if (symbol == nullptr) return IdentifierToken(word);
  // A registry function imported under a statement keyword's name (the
  // console "Print") is what that statement calls: the keyword stays.
  if (symbol->kind == kSymbolNative && (symbol->flags & kFlagExternal) && !Flags.afterDot) {
    if (BiSymbol* keyword = PredefinedKeywordNamed(symbol->name)) symbol = keyword;
  }
  switch (symbol->kind) {
    case kSymbolConstant:
      if (ParseContext.constantName) {
        ParseContext.constantName = false;
        return IdentifierToken(word);
      }
      return ConstantValueKnown(symbol) ? ConstantToken(token, symbol) : IdentifierToken(word);
    case kSymbolKeyword:
      if (ParseContext.onEvent) return NameToken(token, kTokenIdentifier, nullptr);
      return ScanKeyword(token, symbol);
    default: return IsCallable(symbol) ? CallableToken(word) : IdentifierToken(word);
  }
}

// Clears the namespace qualification when the word is done.
struct ClassCallScope {
  ~ClassCallScope() { ClassCallObject = nullptr; }
};

}  // namespace

bool IsPredefinedName(const char* name) {
  for (const BiSymbol* entry = SymbolNameTables().others[NameBucket(name)]; entry;
       entry = entry->next)
    if (IsPredefined(entry) && NamesEqual(entry->name, name)) return true;
  return false;
}

int32_t SuffixType(int32_t c) {
  switch (c) {
    case '!': return kTypeSingle;
    case '#': return kTypeDouble;
    case '$': return kTypeString;
    case '%': return kTypeInteger;
    case '&': return kTypeLong;
    case '@': return kTypeCurrency;
    default: return 0;
  }
}

int32_t ScanIdentifier(TokenRecord* token, bool bracketed, int32_t first) {
  ClassCallScope qualification;
  bool labelAllowed = Flags.labelAllowed;
  for (;;) {
    Word word{token, bracketed, labelAllowed};
    int32_t c = CollectWord(word, first);
    if (c == kWordRefused) return kTokenScanError;
    if (Flags.labelMode) {
      UngetChar(c);
      return NameToken(token, kTokenLabel, nullptr);
    }
    if (bracketed && (c = CloseBracket(word, c)) == kWordRefused) return kTokenScanError;
    ReadSuffix(word, c);
    // A word after "." or "!" names a member, never a keyword or built-in.
    // After a method dot only a member context makes the drawing word a
    // member; otherwise it stays the keyword of its statement.
    const bool memberAfterDot = Flags.afterDot && !Flags.globalQualifier &&
                                (ScannerShared.memberContext != nullptr || !Flags.afterMethodDot);
    if (!memberAfterDot) {
      RenameAmbiguousWord(word);
      ZuRefObject* owner =
          ClassCallObject ? ClassCallObject->kindWords.namespaceName.classLibrary : nullptr;
      // A base class that a class header names through its adapter is
      // a type of that adapter.
      const bool typeContext = ParseContext.typeName || (ParseContext.classHeader && owner);
      word.symbol = ResolveIdentifier(
          Text(), owner, token->declaredType, false, Flags.globalQualifier, ParseContext.declaring,
          typeContext, PeekChar() == '.', &token->implicitObject);
      if (word.symbol == nullptr && Text()[0] == '[')
        return RefuseToken(token, kInvalidObjectReference);
      if (word.symbol != nullptr && word.symbol->kind == kSymbolNamespace && PeekChar() == '.') {
        // The next word is a name inside the namespace.
        ReadChar();
        first = ReadChar();
        if (!IsLetter(first)) {
          UngetChar(first);
          return RefuseToken(token, kIdentifierAfterNamespace);
        }
        ClassCallObject = word.symbol;
        bracketed = false;
        labelAllowed = false;
        continue;
      }
    }
    if (word.suffix == '!' && (memberAfterDot ||
                               (word.symbol != nullptr && word.symbol->typeCode == kTypeObject &&
                                word.symbol->suffixType == 0))) {
      UngetChar('!');  // a member access through "!"
      word.suffix = 0;
      token->declaredType = 0;
    }
    Flags.globalQualifier = false;
    if (memberAfterDot && !word.labelCandidate) return ResolveMemberName(token);
    return ClassifyWord(word);
  }
}

}  // namespace scan_internal
