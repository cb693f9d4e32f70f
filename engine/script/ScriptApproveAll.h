#pragma once

#include "ScriptApprovalHook.h"

// Allows every operation: for a runner of the user's own scripts.
class ScriptApproveAll : public ScriptApprovalHook
{
public:
  bool approve(const QString &, const QStringList &) override { return true; }
};
