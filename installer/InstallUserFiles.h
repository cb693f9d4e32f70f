#pragma once

#include <QProcessEnvironment>
#include <QString>

// Run under sudo, gives the per-user settings folder ($HOME/.qt) and its
// settings and lock files back to the invoking user named by SUDO_UID and
// SUDO_GID.  Nothing changes unless both are set, HOME belongs to that user,
// and each entry is a real folder or file (links are never followed, files
// with other names linked to them are left alone).  Returns the number of
// entries whose owner was changed.
int giveSettingsBackToInvokingUser(const QProcessEnvironment &environment);
