/*
 * Relists the locals of a frame, and its core registers when the setting asks for them. Rows are
 * marked stale first, the debugger's callbacks refresh those that still exist, and the end of the
 * listing deletes the rest.
 */
#include "LocalsVariableView.h"

#include "DebugWindowHost.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"

bool LocalsVariableView::displaysRegisters()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Environment/Debugger/Locals Display Registers")) : nullptr;
  return value && value->toBool();
}

void LocalsVariableView::update(const EvaluationContext &context)
{
  beginListing();
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  // Without a debugger or frame nothing is refreshed, so endListing empties the list.
  if (d && context.frame) {
    suspendSorting();
    try {
      d->locals(context.frame, this);
    } catch (const ParserException &) {
    }
    // The frame's core registers, as that frame sees them.
    if (displaysRegisters())
      for (const char *name : {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "sp",
                               "lr", "pc"}) {
        // Each register has its own try, so one that fails does not keep the others out.
        try {
          evaluateInto(context, QString::fromLatin1(name), QLatin1Char('@') + QString::fromLatin1(name));
        } catch (const ParserException &) {
        }
      }
    resumeSorting();
  }
  endListing();
  viewport()->update();
}
