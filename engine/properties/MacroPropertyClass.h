#pragma once

#include "PropertyClass.h"

// The definition that lists one macro in property grids: a String named and
// shown as "$(name)" on the page "Properties", in the group "System Macro
// Values" for system macros and "(Build Macro Values)" otherwise.
class MacroPropertyClass : public PropertyClass
{
public:
  MacroPropertyClass(const QString &macroName, bool system, const QString &description);
  ~MacroPropertyClass() override;

  const QString &macroName() const { return macroName_; }
  bool isSystem() const { return system_; }

private:
  QString macroName_;
  bool system_;
};
