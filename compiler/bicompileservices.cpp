#include "compiler/bicompile.h"
#include "compiler/bierrpos.h"
#include "compiler/bifold.h"
#include "compiler/biparse.h"
#include "compiler/biscan.h"
#include "compiler/bisource.h"
#include "compiler/bistmt.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "foundation/zuengine.h"

namespace {

// The class of the Object a late-bound member gives when a "." follows it:
// a generated alias type at the member's position.
BiSymbol* LateBoundResultClass(const BiSourcePosition& position) {
  TokenRecord* token = NewTypeNameToken(position, false);
  BiSymbol* resultClass = token->symbol;
  FreeToken(token);
  return resultClass;
}

}  // namespace

void InstallCompilerServices() {
  ZuEngineServices services = ZuGetEngineServices();
  SetCompilerErrorServices(services);
  SetFoldingServices(services);
  SetStatementServices(services);
  services.makeUniqueName = MakeUniqueName;
  services.freeParseTree = [](ParseNode* tree) { FreeNode(tree, true); };
  ZuSetEngineServices(services);
  InstallDeclarationActions();
  ScannerActions.lateBoundResultClass = LateBoundResultClass;
}
