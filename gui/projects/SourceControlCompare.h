#pragma once
// Comparing a Project Explorer file with a revision in its repository: in
// the IDE's own "File Difference" dialog, or through the external compare
// program of "Environment/Source Code Control/DiffCommand".

#include <QString>

class ProjectItem;
class ProjectWindow;
class QWidget;
class SourceCodeControlSystemProviderInterface;

namespace SourceControlCompare
{
enum Result
{
  NothingCompared, // no item, the save failed, no revision is known, or a file could not be read
  ExportFailed,    // the provider could not write the revision
  Identical,       // "Files are identical." was shown
  Different,       // the dialog showed the differences
  ExternalRun      // the external program ran on the two files
};
} // namespace SourceControlCompare

// The failure box of the provider's last command.
void reportSourceControlFailure(QWidget *parent, SourceCodeControlSystemProviderInterface *provider);

// Compares the item's file with the revision (empty: the item's base
// revision). The revision is written into a private temporary directory
// that is removed afterwards.
SourceControlCompare::Result compareWithSourceControl(ProjectWindow *window, ProjectItem *item,
                                                      const QString &revision);
