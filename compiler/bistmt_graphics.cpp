/*
 * Builds the call nodes for Circle, PSet, Line and Scale. Each builder has DrawingMethod find the
 * method, feeds one Arguments object in the order the call needs, and passes the finished chain to
 * CallMethod. Operands are converted to Single or Long on the way, and omitted ones are filled
 * with a default or a missing-argument node so that later arguments keep their places.
 */
#include <bit>
#include <cstdint>

#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclassmember.h"

// The drawing methods written as statements: Circle, PSet, Line and Scale,
// each a call of the object's method with every argument in place.

using namespace stmt_internal;

namespace {

// The full circle, 2 pi as a Single.
constexpr uint32_t kFullCircleBits = 0x40C90FDB;

// Takes the method already on the keyword when it is flagged as a statement method; otherwise
// looks it up by name in the object's class. An object whose class cannot be found gives the same
// error as a class without the method.
BiSymbol* DrawingMethod(ParseNode* object, TokenRecord* keyword, const char* name) {
  if (!object || object->type != kTypeObject) ErrorAtToken(keyword, kObjectRequired);
  BiSymbol* method = keyword->symbol;
  if (method && (method->flags & kFlagStatementMethod)) return method;
  BiSymbol* classSymbol = ClassOfValue(expr_internal::ValueSymbolOf(object));
  method = classSymbol ? FindMemberThroughDefault(classSymbol, name, true, nullptr) : nullptr;
  if (!method) ErrorAtToken(keyword, kPropertyNotAvailable, name);
  return method;
}

// Collects the arguments of one call. Each adding method appends exactly one node, so the order of
// the calls is the order of the arguments. Chain hands out the nodes without clearing them, so an
// object serves a single call.
class Arguments {
public:
  explicit Arguments(const BiSourcePosition& position) : position_(position) {}

  void Step(bool relative) { Add(NewIntegerConstant(relative ? 1 : 0, &position_)); }
  // A coordinate, radius, angle or aspect as a Single; missing, it stays
  // a missing argument.
  void Single(ParseNode* value) {
    Add(Given(value) ? CoerceNumeric(kTypeSingle, value) : Missing(value));
  }
  // The same with a default for a missing one.
  void Single(ParseNode* value, float otherwise) {
    if (Given(value)) {
      Add(CoerceNumeric(kTypeSingle, value));
      return;
    }
    // A missing-argument node given here is freed, since the default takes its place.
    if (value) FreeNode(value, true);
    Add(NewSingleConstant(otherwise, &position_));
  }
  void Color(ParseNode* value) {
    Add(Given(value) ? CoerceNumeric(kTypeLong, value) : Missing(value));
  }
  void Box(int32_t box) {
    // 0 means no box option and is passed as missing, not as the number 0.
    Add(box ? NewIntegerConstant(static_cast<int16_t>(box), &position_)
            : NewMissingArgument(&position_));
  }
  ParseNode* Chain() const { return chain_; }

private:
  static bool Given(const ParseNode* value) { return !IsMissing(value); }
  ParseNode* Missing(ParseNode* missing) {
    return missing ? missing : NewMissingArgument(&position_);
  }
  void Add(ParseNode* argument) { chain_ = expr_internal::AppendToChain(chain_, argument); }

  BiSourcePosition position_;
  ParseNode* chain_ = nullptr;
};

ParseNode* CallMethod(BiSymbol* method, const Arguments& arguments, ParseNode* object,
                      const BiSourcePosition& position) {
  return BuildCall(NewVariableNode(method, &position), arguments.Chain(), true, false, object);
}

}  // namespace

ParseNode* BuildCircle(ParseNode* object, TokenRecord* keyword, bool step, ParseNode* x,
                       ParseNode* y, ParseNode* radius, ParseNode* options) {
  BiSymbol* method = DrawingMethod(object, keyword, "Circle");
  std::vector<ParseNode*> given = TakeChain(options);
  // Pads the list with null, so that all four options can be read when fewer were written.
  given.resize(4, nullptr);
  Arguments arguments(keyword->position);
  arguments.Step(step);
  arguments.Single(x);
  arguments.Single(y);
  arguments.Single(radius);
  arguments.Color(given[0]);
  // Omitted angles become 0 and 2 pi, a whole circle, and an omitted aspect becomes 1; of the
  // options only the color stays missing.
  arguments.Single(given[1], 0.0f);
  arguments.Single(given[2], std::bit_cast<float>(kFullCircleBits));
  arguments.Single(given[3], 1.0f);
  return CallMethod(method, arguments, object, keyword->position);
}

ParseNode* BuildPSet(ParseNode* object, TokenRecord* keyword, bool step, ParseNode* x,
                     ParseNode* y, ParseNode* color) {
  BiSymbol* method = DrawingMethod(object, keyword, "PSet");
  Arguments arguments(keyword->position);
  arguments.Step(step);
  arguments.Single(x);
  arguments.Single(y);
  arguments.Color(color);
  return CallMethod(method, arguments, object, keyword->position);
}

ParseNode* BuildLine(ParseNode* object, TokenRecord* keyword, bool step1, ParseNode* x1,
                     ParseNode* y1, bool step2, ParseNode* x2, ParseNode* y2, ParseNode* color,
                     int32_t box) {
  BiSymbol* method = DrawingMethod(object, keyword, "Line");
  Arguments arguments(keyword->position);
  arguments.Step(step1);
  // With the first point left out, x1 and y1 go in as missing arguments.
  arguments.Single(x1);
  arguments.Single(y1);
  arguments.Step(step2);
  arguments.Single(x2);
  arguments.Single(y2);
  arguments.Color(color);
  arguments.Box(box);
  return CallMethod(method, arguments, object, keyword->position);
}

ParseNode* BuildScale(ParseNode* object, TokenRecord* keyword, ParseNode* corners) {
  BiSymbol* method = DrawingMethod(object, keyword, "Scale");
  Arguments arguments(keyword->position);
  std::vector<ParseNode*> given = TakeChain(corners);
  // Scale without corners sends one missing argument and three zeros; with some corners written,
  // each omitted one stays missing.
  if (given.empty()) {
    arguments.Single(nullptr);
    for (int i = 0; i < 3; ++i) arguments.Single(nullptr, 0.0f);
  } else {
    given.resize(4, nullptr);
    for (ParseNode* corner : given) arguments.Single(corner);
  }
  return CallMethod(method, arguments, object, keyword->position);
}
