#pragma once

#include <QString>
#include <QStringList>

// What the package system asks of the user and tells the user while it
// installs and removes packages.  The window layer installs one that shows
// message boxes; the default one answers every question with its default
// button (the safe one) and collects what it was told, for command-line use
// and tests.
class PackageSystemUserInterface
{
public:
  enum Button
  {
    Ok = 1,
    Cancel = 2,
    Yes = 3,
    No = 4,
    YesToAll = 5,
    NoToAll = 6
  };
  // Message kinds: 1 information, 2 question, 3 warning or failure.
  virtual ~PackageSystemUserInterface();

  // A message with one (OK) or two (OK and Cancel, Yes and No) buttons;
  // returns the button chosen.  The second button is the default and the
  // escape when twoButtons says so.
  virtual int message(int kind, const QString &caption, const QString &heading, const QString &text,
                      int button0, int button1 = 0);
  // "The file exists and is dated later than package file": Yes, YesToAll,
  // No, NoToAll or Cancel.
  virtual int askOverwrite(const QString &target);
  // The directory chooser of "installation_directory_prompt"; empty means
  // cancelled.
  virtual QString chooseDirectory(const QString &start, const QString &caption);
  // A package wants to install outside the packages directory: true lets it.
  virtual bool approveInstallationDirectory(const QString &packageName, const QString &directory);
  // The status-bar note.
  virtual void showNote(const QString &text);

  // What the default interface was last told.
  QString lastHeading;
  QString lastText;
  QString lastNote;
  int messages = 0;
};
