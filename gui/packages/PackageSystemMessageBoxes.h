#pragma once

#include "PackageSystemUserInterface.h"

#include <functional>

class QWidget;

// The package system's questions and notes as the IDE shows them: message
// boxes parented to the main window, the overwrite question with its "to
// All" answers and the directory chooser.  The status-bar note goes to
// the given sink (the main window's showNote).
class PackageSystemMessageBoxes : public PackageSystemUserInterface
{
public:
  explicit PackageSystemMessageBoxes(QWidget *mainWindow) : mainWindow_(mainWindow) {}

  int message(int kind, const QString &caption, const QString &heading, const QString &text, int button0,
              int button1) override;
  int askOverwrite(const QString &target) override;
  QString chooseDirectory(const QString &start, const QString &caption) override;
  bool approveInstallationDirectory(const QString &packageName, const QString &directory) override;
  void showNote(const QString &text) override;

  std::function<void(const QString &)> noteSink;

private:
  QWidget *mainWindow_;
};
