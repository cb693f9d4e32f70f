#pragma once
// Libraries that a target connection names and loads into the program (a
// generic debug library, the simulator's memory simulation) run with the
// user's rights. One inside the installation or the user's own directories
// is loaded as it is; any other only when the approval hook says yes. With
// no hook set such a library is refused.

#include <QString>
#include <functional>

namespace TargetLibraryApproval {

// Asked with the library's canonical path and what kind of library it is
// ("generic debug library", "memory simulation library"); true loads it.
using Approver = std::function<bool(const QString &file, const QString &kind)>;
void setApprover(Approver approver);

// Whether the canonical path lies inside the installation directory or the
// root user directory.
bool isTrustedLocation(const QString &canonicalPath);

// Whether the library may be loaded: from a trusted location, or approved.
bool mayLoad(const QString &canonicalPath, const QString &kind);

// The message of a refused library.
QString refusal(const QString &canonicalPath);

} // namespace TargetLibraryApproval
