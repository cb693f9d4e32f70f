#pragma once

#include <QString>
#include <QStringList>

class ImportProjectProperties;

// What an import asks of the user: the IDE answers with its dialogs, a
// command-line caller or a test with fixed answers.
class ProjectImportInterface
{
public:
  virtual ~ProjectImportInterface() = default;

  // The project-template chooser: the candidates, the project's name and
  // the caption.  False when the user cancelled; otherwise chosen holds the
  // template name and remember the state of the chooser's check box.
  virtual bool chooseTemplate(const QString &caption, const QString &projectName,
                              const QStringList &candidates, QString &chosen, bool &remember) = 0;

  // The import properties dialog over its rows (only asked when it has
  // rows).  True when the user accepted it; useForAll holds the state of its
  // check box.  A rejected dialog has its rows' edits undone by the caller.
  virtual bool editImportProperties(ImportProjectProperties &properties, bool &useForAll) = 0;
};
