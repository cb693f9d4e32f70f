#pragma once
// Files beside a document: numbered backups (F.bak, F.bak.2, ...), the
// safe replacement of a file (written beside it, then renamed over it, so
// a failed save leaves the old file as it was), and the auto-recovery
// copies under the user directory with their locks.

#include "Path.h"

#include <QByteArray>
#include <QString>

// Backup n of F: F + ".bak" for 1, F + ".bak." + n above.
Path backupFileName(const Path &file, int n);

// Writes data to a new file beside target and renames it over target,
// keeping target's permissions.  With backupDepth above 0 and an existing
// target the older backups move up one number, the oldest beyond the depth
// is dropped and the old target becomes backup 1.  On any failure target
// is untouched, the new file removed, and error says what failed.
bool replaceFileSafely(const QString &target, const QByteArray &data, int backupDepth, QString *error);

// The recovery copy of a document: U/backups/<md5 of the UTF-8 directory>/N,
// or U/backups/unsaved/N for a path without a real directory.
QString recoveryFileName(const Path &file);
QString recoveryFileName(const Path &file, const QString &userDir);
QString recoveryRootDirectory();

// A non-blocking exclusive write lock on the whole file (fcntl).
bool lockRecoveryFile(int fd);
// Whether another process holds a lock on the file.
bool recoveryFileLockedElsewhere(const QString &path);
// Recovery files this process holds open (their locks must not be touched).
void registerOpenRecoveryFile(const QString &path, bool open);
bool recoveryFileOpenHere(const QString &path);

// Deletes the recovery files older than keepDays whose lock is free and
// removes directories that became empty.  Nothing with keepDays 0.
void cleanUpRecoveryFiles(int keepDays);
void cleanUpRecoveryFiles(int keepDays, const QString &userDir);
