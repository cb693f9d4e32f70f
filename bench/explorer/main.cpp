// Opening a generated solution of 5,000 files (half of them read from disk
// by dynamic folders) and showing it in the Project Explorer, beside
// `xmllint --noout` reading the same solution file and a plain QTreeWidget
// filled with the same rows.  Offscreen; wall times in milliseconds, the
// best of five.
//
//   bench_explorer [projects]     (100 files each; default 50)

#include "ARMProjectSystem.h"
#include "LargeSolution.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double best(int runs, const std::function<void()> &work)
{
  double out = 1e30;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    out = std::min(out, t.nsecsElapsed() / 1e6);
  }
  return out;
}

int countFiles(QTreeWidgetItem *item)
{
  int n = 0;
  if (ProjectItem *p = ProjectItem::cast(item))
    n += p->isFile();
  for (int i = 0; i < item->childCount(); ++i)
    n += countFiles(item->child(i));
  return n;
}

} // namespace

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int projects = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  QTemporaryDir directory;
  const QString solution = writeLargeSolution(directory.path(), projects, 50, 50);

  ARMProjectSystem system(QString(), QStringList{QString()}, false);
  ProjectWindow window;
  window.resize(360, 900);
  window.show();
  int files = 0;
  const double ours = best(5, [&] {
    QString path = solution;
    window.openSolutionFile(path);
    QTreeWidgetItem *top = window.tree()->topLevelItem(0);
    window.tree()->expandAll();
    window.tree()->scrollToItem(top);
    window.repaint();
    QCoreApplication::processEvents();
    files = top ? countFiles(top) : 0;
  });

  const double lint = best(5, [&] { QProcess::execute("xmllint", {"--noout", solution}); });

  // The same rows in a plain tree: what the toolkit costs without a model.
  QTreeWidget plain;
  plain.resize(360, 900);
  plain.show();
  QStringList names;
  std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *item) {
    names << item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
      collect(item->child(i));
  };
  collect(window.tree()->topLevelItem(0));
  const double qt = best(5, [&] {
    plain.clear();
    auto *root = new QTreeWidgetItem(&plain, QStringList{names.value(0)});
    QTreeWidgetItem *parent = root;
    for (int i = 1; i < names.size(); ++i) {
      if (i % 100 == 1)
        parent = new QTreeWidgetItem(root, QStringList{names[i]});
      else
        new QTreeWidgetItem(parent, QStringList{names[i]});
    }
    plain.sortItems(0, Qt::AscendingOrder);
    plain.expandAll();
    plain.repaint();
    QCoreApplication::processEvents();
  });

  std::printf("solution: %d projects, %d files shown (%d from dynamic folders)\n", projects, files,
              projects * 50);
  std::printf("%-52s %10.1f ms\n", "open and show in the Project Explorer (goal 1000)", ours);
  std::printf("%-52s %10.1f ms\n", "xmllint --noout on the solution file", lint);
  std::printf("%-52s %10.1f ms\n", "plain QTreeWidget with the same rows, sorted", qt);
  return files == projects * 100 ? 0 : 1;
}
