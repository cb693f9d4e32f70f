#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SourceCodeControlSystemProviderInterface;

// Merges a file with its repository revisions through an external tool:
// the latest and the base revision are fetched into a private temporary
// directory, the merge command (program, then arguments with the macros
// localfile, localname, commonfile, commonname, remotefile, remotename)
// runs without a shell, and when it changed the common file the user is
// asked whether it replaces the local file.
class ProjectFileMerge
{
public:
  enum Result
  {
    Failed,       // a fetch or the command could not run; nothing changed
    Unchanged,    // the tool left the common file as it was
    Declined,     // the user kept the local file
    Merged        // the local file holds the merge
  };

  ProjectFileMerge(SourceCodeControlSystemProviderInterface *provider,
                   std::function<bool(const QString &localPath)> overwriteQuestion);

  // The command comes from the setting "Environment/Source Code Control/
  // MergeCommand".
  Result merge(const QString &localPath, const QString &fileReference,
               const QString &baseRevision, const QString &latestRevision,
               const QString &remoteName, const QStringList &mergeCommand);

  // The temporary directory the last merge used (already removed).
  const QString &lastTemporaryDirectory() const { return lastDirectory_; }
  const QString &errorText() const { return errorText_; }

private:
  SourceCodeControlSystemProviderInterface *provider_;
  std::function<bool(const QString &)> overwriteQuestion_;
  QString lastDirectory_;
  QString errorText_;
};
