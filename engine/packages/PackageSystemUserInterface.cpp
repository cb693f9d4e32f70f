#include "PackageSystemUserInterface.h"

#include <cstdio>

PackageSystemUserInterface::~PackageSystemUserInterface() = default;

int PackageSystemUserInterface::message(int, const QString &, const QString &heading, const QString &text, int button0,
                                        int button1)
{
  lastHeading = heading;
  lastText = text;
  ++messages;
  // The second button of a two-button question is the safe default.
  return button1 ? button1 : button0;
}

int PackageSystemUserInterface::askOverwrite(const QString &) { return Yes; }

QString PackageSystemUserInterface::chooseDirectory(const QString &, const QString &) { return QString(); }

bool PackageSystemUserInterface::approveInstallationDirectory(const QString &, const QString &) { return false; }

void PackageSystemUserInterface::showNote(const QString &text) { lastNote = text; }
