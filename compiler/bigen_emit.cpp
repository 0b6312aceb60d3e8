#include <algorithm>

#include "compiler/bigen.h"
#include "compiler/bigen_internal.h"
#include "foundation/zuerror.h"

// The emitter's walk: children first, in child order, then the node's own
// words by kind, then the node's share of the stack-depth estimate.

void StackEstimate::Push(int32_t cells) {
  net += cells;
  maximum = std::max(maximum, net);
}

void StackEstimate::Pop(int32_t cells) {
  maximum = std::max(maximum, net);
  net = std::max(0, net - cells);
}

void StackEstimate::Restart() {
  maximum = std::max(maximum, net);
  net = 0;
}

void StackEstimate::Finish(int32_t* depth) {
  maximum = std::max(maximum, net);
  if (net != 0)
    *depth += maximum;
  else
    *depth = std::max(*depth, maximum);
}

namespace {

// A class member array is found through its address, which the attached
// expression pushes before the subscripts.
void EmitArrayAddressFirst(ParseNode* node, int32_t* depth) {
  if (!AddressesArrayOnStack(node)) return;
  for (ParseNode* attached = node->attachedList; attached; attached = attached->next)
    EmitNode(attached, depth);
}

bool EmitOwnWords(ParseNode* node, StackEstimate& stack) {
  return EmitControlNode(node, stack) || EmitConstantNode(node, stack) ||
         EmitVariableNode(node, stack) || EmitArrayNode(node, stack) ||
         EmitCallNode(node, stack) || EmitOperatorNode(node, stack);
}

}  // namespace

void EmitNode(ParseNode* node, int32_t* depth) {
  if (!node) EmitterFault(__LINE__);
  EmitArrayAddressFirst(node, depth);
  if (StoresValueAboveSubscript(node)) {
    EmitNode(node->children[1], depth);
    EmitNode(node->children[0], depth);
  } else {
    for (uint32_t i = 0; i < node->childCount; ++i) EmitNode(node->children[i], depth);
  }
  ParseNode* previous = SetCurrentNode(node);
  StackEstimate stack;
  if (!EmitOwnWords(node, stack)) InternalError(-7, node->kind);
  stack.Finish(depth);
  SetCurrentNode(previous);
}
