/*
 * Turns a breakpoint entry into a list of property values and carries edits back into it. build()
 * looks up a definition by name for each value and appends the entry's setting as text;
 * setPropertyValue() uses the definition's name to pick the field and converts the text back. A
 * name in the constructor's table must therefore match the ones used in both places. The values
 * hold a bare pointer to the entry, so it must stay alive while they can be edited. Writing a
 * field doesn't reach the debugger: the caller re-applies the entry afterwards.
 */
#include "BreakpointPropertyValue.h"

#include "BreakpointEntry.h"
#include "BreakpointFacts.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SymbolicDebuggerInterface.h"

BreakpointPropertyValue::BreakpointPropertyValue(const PropertyClass *propertyClass, BreakpointEntry *entry,
                                                 const QString &text, bool readOnly)
  : PropertyValue(propertyClass), entry_(entry), text_(text)
{
  setReadOnly(readOnly);
  // build() creates the value with a bare new and keeps no pointer to it; the list frees it.
  setListOwned(true);
}

void BreakpointPropertyValue::setPropertyValue(const QString &text)
{
  // Stored before the checks, so propertyValue() returns the new text even without an entry or a
  // matching field.
  text_ = text;
  if (!entry_ || !propertyClass())
    return;
  // The live "current..." names have no branch below, so they never write into the entry. toInt()
  // gives 0 for text that isn't a number, and "useHW" takes anything but "Yes" as no. A trigger of
  // "Default" is kept as an empty string.
  const QString name = propertyClass()->name();
  if (name == QLatin1String("filename"))
    entry_->file = Path(text);
  else if (name == QLatin1String("linenumber"))
    entry_->line = text.toInt();
  else if (name == QLatin1String("expression"))
    entry_->expression = text;
  else if (name == QLatin1String("count"))
    entry_->ignoreCount = text.toInt();
  else if (name == QLatin1String("useHW"))
    entry_->useHardware = text == QLatin1String("Yes");
  else if (name == QLatin1String("hardware"))
    entry_->hardwareBreakpoint = text;
  else if (name == QLatin1String("trigger"))
    entry_->trigger = text == QLatin1String("Default") ? QString() : text;
  else if (name == QLatin1String("action"))
    entry_->action = text;
}

BreakpointProperties::BreakpointProperties()
{
  static const struct
  {
    const char *name;
    int type;
    const char *group, *shortText, *longText;
  } table[] = {
      {"filename", PropertyClass::FileName, "Persistent", "File Name", "The source file name the breakpoint is set on."},
      {"linenumber", PropertyClass::Integer, "Persistent", "Line Number", "The line number the breakpoint is set on."},
      {"expression", PropertyClass::String, "Persistent", "Expression", "The expression the breakpoint is set on."},
      {"count", PropertyClass::Integer, "Persistent", "Ignore Count", "The number of times to ignore the breakpoint."},
      {"useHW", PropertyClass::Boolean, "Persistent", "Use Hardware Breakpoint",
       "Use a hardware breakpoint rather than a software breakpoint."},
      {"hardware", PropertyClass::Enumeration, "Persistent", "Hardware Breakpoint", "The hardware breakpoint to use."},
      {"trigger", PropertyClass::Enumeration, "Persistent", "Trigger Type", "Specify the breakpoint trigger type."},
      {"action", PropertyClass::Enumeration, "Persistent", "Action Type", "Specify the breakpoint action."},
      {"permanent", PropertyClass::Boolean, "Persistent", "Permanent Breakpoint",
       "Shows whether the breakpoint is permanent."},
      {"currentcount", PropertyClass::Integer, "Current", "Ignore Count Value", "The current ignore count value."},
      {"currentaddress", PropertyClass::String, "Current", "Start Address", "The start address of the breakpoint."},
      {"currentsize", PropertyClass::Integer, "Current", "Size", "The size of the breakpoint."},
      {"currentmisc", PropertyClass::String, "Current", "Other", "Other information on the breakpoint."},
      {"currentreason", PropertyClass::String, "Current", "Reason", "Reason for no current breakpoint."},
  };
  // The values refer to these definitions, so this object must outlive the lists that build()
  // fills.
  for (const auto &t : table)
    classes_.push_back(std::make_unique<PropertyClass>(QLatin1String(t.name), t.type, QString(),
                                                       QLatin1String(t.group), QLatin1String(t.shortText),
                                                       QLatin1String(t.longText), QString()));
}

// Defined here because the header only forward-declares PropertyClass, and unique_ptr needs the
// full type to delete it.
BreakpointProperties::~BreakpointProperties() = default;

// Returns null for an unknown name. build() uses the result unchecked, so the names it passes must
// be in the table.
PropertyClass *BreakpointProperties::find(const QString &name) const
{
  for (const auto &c : classes_)
    if (c->name() == name)
      return c.get();
  return nullptr;
}

const PropertyClass *BreakpointProperties::definition(const QString &name) const { return find(name); }

void BreakpointProperties::build(BreakpointEntry *e, SymbolicDebuggerInterface *d, PropertyValueList &values)
{
  if (!e)
    return;
  auto add = [&](const char *name, const QString &text, bool readOnly = false) {
    values.appendUnique(new BreakpointPropertyValue(find(QLatin1String(name)), e, text, readOnly));
  };
  if (!e->expression.isEmpty()) {
    add("expression", e->expression);
  } else {
    add("filename", e->file.toString());
    add("linenumber", e->line == -1 ? QString() : QString::number(e->line));
  }
  add("count", QString::number(e->ignoreCount));
  add("useHW", e->useHardware ? QStringLiteral("Yes") : QStringLiteral("No"));
  // The choices depend on the debugger, so they are set anew on the shared definition at each
  // call. Without a debugger a single empty choice remains.
  find(QStringLiteral("hardware"))->setEnumerates(d ? d->breakpointExtraChoices(QString()) : QStringList{QString()});
  add("hardware", e->hardwareBreakpoint);
  find(QStringLiteral("trigger"))->setEnumerates(QStringList{QStringLiteral("Default")} +
                                                 (d ? d->breakpointAccessTypes() : QStringList()));
  add("trigger", e->trigger);
  find(QStringLiteral("action"))->setEnumerates(d ? d->breakpointActions() : QStringList());
  add("action", e->action);
  add("permanent", e->permanent ? QStringLiteral("Yes") : QStringLiteral("No"));
  // Live values are read-only and appear just when the debugger's breakpoint is set; otherwise the
  // entry's reason is shown, if it has one.
  DebuggerBreakpoint *live = e->liveBreakpoint(d);
  if (live && BreakpointFacts::isSet(live)) {
    add("currentcount", QString::number(BreakpointFacts::currentCount(live)), true);
    add("currentaddress", BreakpointFacts::addressText(live), true);
    add("currentsize", QString::number(BreakpointFacts::size(live)), true);
  } else if (!e->reason.isEmpty()) {
    add("currentreason", e->reason, true);
  }
}
