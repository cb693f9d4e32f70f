#include "LocalsVariableView.h"

#include "DebugWindowHost.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"

void LocalsVariableView::update(const EvaluationContext &context)
{
  beginListing();
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (d && context.frame) {
    suspendSorting();
    try {
      d->locals(context.frame, this);
    } catch (const ParserException &) {
    }
    resumeSorting();
  }
  endListing();
  viewport()->update();
}
