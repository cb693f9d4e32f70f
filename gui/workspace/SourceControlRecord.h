#pragma once
// The source-control status record a Project Explorer item carries and the
// Pending Changes rows copy, with the pictures of its states: the status
// column's icon and the mark drawn over a file's icon.

#include <QPixmap>
#include <QString>

struct SourceControlRecord
{
  int state = 0; // SourceControl::State
  int flags = 0; // SourceControlFlags
  QString statusText;
  QString localRevision;
  QString remoteRevision;
  QString lastAuthor;
  QString repositoryPath; // relative to the repository root
  QString providerStatus;
};

namespace SourceControlPictures {
// The icon of the Status column: unknown, update available, modified,
// added, removed or clean; a null pixmap for states without one.
QPixmap statusIcon(int state, int flags);
// The icon with the record's mark (conflict, modified, update) over it.
QPixmap withOverlay(const QPixmap &icon, int state, int flags);
} // namespace SourceControlPictures

// The Path column: the solution's sub-directory and "/" before the path
// when the sub-directory is not empty.
QString displayRepositoryPath(const QString &subDirectory, const QString &repositoryPath);
