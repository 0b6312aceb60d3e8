/*
 * Walks a parse tree depth first and writes it as one line of text: Shape joins a node's kind name
 * and type letter, then recurses into the children in order. Constant values, symbols and
 * statements linked through next stay out of the text, so trees differing only in those compare
 * equal. The lookup tables are built once and the tree is only read.
 */
#pragma once
// A compact text of a parse tree for the expression builders' tests: each
// node is its kind's short name, its type's letter and its children in
// parentheses, so "+L(toL(varI),varL)" is an Add typed Long over a Long
// conversion of an Integer variable and a Long variable.
#include <cstdint>
#include <map>
#include <string>

#include "compiler/bitree.h"

inline std::string ShapeTypeLetter(int32_t type) {
  // Codes with the 0x80 bit have their own entries: 0x80 | 4 gives "I&", while an unlisted one
  // such as 0x80 | 8 falls through to "#136".
  static const std::map<int32_t, std::string> letters = {
      {0, "?"},         {1, "V"},         {4, "I"},         {5, "N"},         {6, "L"},
      {7, "S"},         {8, "D"},         {9, "C"},         {12, "A"},        {13, "$"},
      {15, "Z"},        {16, "U"},        {17, "O"},        {18, "R"},        {19, "-"},
      {0x80 | 1, "V&"}, {0x80 | 4, "I&"}, {0x80 | 6, "L&"}, {0x80 | 13, "$&"}};
  auto found = letters.find(type);
  return found != letters.end() ? found->second : "#" + std::to_string(type);
}

inline std::string ShapeKindName(int32_t kind) {
  static const std::map<int32_t, std::string> names = {
      {6, "builtin"},     {7, "gcall"},      {8, "call"},        {9, "inst"},
      {11, "Is"},         {82, "let"},       {175, "temp"},      {178, "addr"},
      {182, "var"},       {256, "fixaddr"},  {269, "at"},        {287, "store@"},
      {305, "elem"},      {306, "elemaddr"}, {307, "storeelem"}, {347, "array"},
      {348, "arrayref"},  {349, "&"},        {363, "+"},         {427, "-"},
      {440, "*"},         {450, "Mod"},      {460, "\\"},        {462, "/"},
      {472, "^"},         {481, "neg"},      {491, "Sgn"},       {501, "Abs"},
      {511, "And"},       {524, "Or"},       {537, "Xor"},       {550, "Not"},
      {560, "Eqv"},       {570, "Imp"},      {580, "<"},         {594, "<="},
      {608, ">"},         {622, ">="},       {636, "="},         {654, "<>"},
      {672, "Fix"},       {682, "Int"},      {692, "numeric"},   {694, "text"},
      {696, "nullcheck"}, {698, "byref"},    {701, "to"},        {854, "wrap"},
      {855, "unwrap"},    {872, "VarType"},  {877, "CVDate"},    {879, "Asc"},
      {884, "Chr"},       {898, "Len"},      {905, "LenB"},      {915, "arraybyref"},
      {917, "missing"}};
  // Kinds 238 to 254 share one name, and the type letter tells them apart: one typed 4 reads
  // "constI". Kind 237 is outside the range and reads "k237".
  if (kind > 237 && kind <= 254) return "const";
  auto found = names.find(kind);
  return found != names.end() ? found->second : "k" + std::to_string(kind);
}

inline std::string Shape(const ParseNode* node) {
  // A null child still takes its place in the list, so the positions of its siblings stay
  // readable, as in "callL(null,varI)".
  if (!node) return "null";
  std::string text = ShapeKindName(node->kind) + ShapeTypeLetter(node->type);
  if (node->childCount == 0) return text;
  text += "(";
  for (uint32_t i = 0; i < node->childCount; ++i) {
    if (i) text += ",";
    text += Shape(node->children[i]);
  }
  return text + ")";
}
