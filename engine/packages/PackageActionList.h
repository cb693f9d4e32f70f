#pragma once

#include "DownloadInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PackageSystemPackageInfo;

// One row of the package manager: a package and the action chosen for it,
// with what the installation run made of it.
struct PackageActionRow
{
  enum Action
  {
    NoAction = 0,
    Install = 1,
    DownloadOnly = 2,
    Remove = 3,
    Reinstall = 4,
    Update = 5
  };
  enum Step
  {
    DownloadStep = 1,
    RemoveStep = 2,
    InstallStep = 4
  };

  PackageSystemPackageInfo *package = nullptr;
  int action = NoAction;
  int previousAction = NoAction;
  int flags = 0; // the steps of the action, set by computeSteps
  QString error; // of the row's download or installation step; empty = none
  int progress = 0;
  DownloadInfo download;
};

// The actions the user gives packages in the package manager, kept
// consistent with the dependencies between packages: installing marks the
// packages a package needs, removing asks about the packages that need it,
// cancelling asks about the actions that depended on it.  Every operation
// ends by calling the changed handler.
class PackageActionList
{
public:
  typedef std::function<bool(const QString &heading, const QString &text)> Asker;

  PackageActionList();
  ~PackageActionList();

  // One row per package, in the given order; every action is dropped.
  void rebuild(const QList<PackageSystemPackageInfo *> &packages);
  QList<PackageActionRow *> rows() const;
  PackageActionRow *find(const QString &name) const;
  bool noActions() const;

  // Yes/No questions; without an asker every question is answered No.
  void setAsker(Asker asker) { asker_ = std::move(asker); }
  void setChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }
  // Called whenever a row's action changes (a view updates its texts).
  void setRowChangedHandler(std::function<void(PackageActionRow *)> handler) { rowChanged_ = std::move(handler); }

  void setAction(PackageActionRow *row, int action);
  void install(const QList<PackageActionRow *> &rows);
  void update(const QList<PackageActionRow *> &rows);
  void reinstall(const QList<PackageActionRow *> &rows);
  void downloadOnly(const QList<PackageActionRow *> &rows);
  void remove(const QList<PackageActionRow *> &rows);
  void cancel(const QList<PackageActionRow *> &rows);
  // The next action of a click; with a fixed action that one is toggled.
  void cycleAction(PackageActionRow *row, int fixedAction = 0);

  static QString actionName(int action);
  // Sets every row's steps from its action and counts them (a Reinstall or
  // Update counts in all three).
  void computeSteps(int &removals, int &downloads, int &installs);
  // The HTML of the Summary (without results) and Finished pages.
  QString summaryText(bool withResults) const;

private:
  void setActionOf(PackageSystemPackageInfo *p, int action);
  bool ask(const QString &text);
  void changed();

  std::vector<std::unique_ptr<PackageActionRow>> rows_;
  Asker asker_;
  std::function<void()> changed_;
  std::function<void(PackageActionRow *)> rowChanged_;
};
