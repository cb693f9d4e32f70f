#pragma once

#include "InstallContext.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The installer's options, read from the second word on.
struct InstallCommandLine
{
  bool modify = false;
  bool remove = false;
  bool repair = false;
  bool noUpgrade = false;
  bool userMode = false;
  QString dataFile;
  uint32_t dataOffset = 0;
  // The first word that is no option, else empty.
  QString unknownOption;

  static InstallCommandLine parse(const QStringList &arguments);

  // The mode the words ask for: Typical, Remove for a program whose file
  // name holds "uninstall", then -modify, -remove or -repair.
  InstallApplication::Mode requestedMode(const QString &programPath) const;
};

// The per-user folder "--user-mode-install" installs below:
// $XDG_DATA_HOME, else $HOME/.local/share.
QString userModeApplicationDirectory();

// Whether this run installs for the user alone; the record of what is
// installed keeps it, so that a later run on that installation (its
// uninstaller started without options) works on the same folders.
void setInstallUserMode(bool userMode);
bool installUserMode();
// Whether the record at path (macros expanded) was written by a per-user
// run; false when there is no record or it cannot be trusted.
bool recordedUserMode(const QString &path);
