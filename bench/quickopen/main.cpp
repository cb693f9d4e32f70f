// The quick-open popup at Solution Files over the files of this source
// tree (10,000 of them, the tree repeated under other folder names when it
// has fewer), typed into key by key with QTest, beside a QListView over a
// QSortFilterProxyModel filtering the same names by the same text.  The
// worst and the median time from a key press to the refreshed list, in
// milliseconds, against the goal of 50 ms a keystroke.  Offscreen.
//
//   bench_quickopen [files [text]]     (default 10000 "dashboardpane")

#include "HistoryManager.h"
#include "QuickOpenDialog.h"
#include "TolmLineEdit.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

struct Figure
{
  double worst = 0;
  double median = 0;
};

Figure figure(QList<double> times)
{
  std::sort(times.begin(), times.end());
  Figure f;
  if (!times.isEmpty()) {
    f.worst = times.last();
    f.median = times[times.size() / 2];
  }
  return f;
}

QStringList sourceFiles(int wanted)
{
  QStringList found;
  const QString root = QStringLiteral(MORVALEN_SOURCE_DIR);
  for (const char *top : {"engine", "gui", "ide", "tools", "resources", "bench"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(top), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      found << it.next();
  }
  QStringList files;
  for (int copy = 0; files.size() < wanted && !found.isEmpty(); ++copy)
    for (const QString &f : found) {
      if (files.size() >= wanted)
        break;
      files << (copy == 0 ? f : QStringLiteral("/copy%1").arg(copy) + f);
    }
  return files;
}

} // namespace

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int wanted = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
  const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("dashboardpane");
  const QStringList files = sourceFiles(wanted);

  HistoryManager recent(QString(), 0), projects(QString(), 0);
  VirtualStoreSources sources;
  sources.solutionFiles = [&files] { return files; };
  QElapsedTimer opening;
  opening.start();
  QuickOpenDialog popup(locationForType(StoreLocation::SolutionFiles, sources), &recent, &projects, sources, nullptr,
                        QStringLiteral("QuickOpen"), Qt::Widget);
  popup.resize(350, 420);
  popup.show();
  const double openMs = opening.nsecsElapsed() / 1e6;
  popup.searchField()->setFocus();
  QCoreApplication::processEvents();
  QList<double> ours;
  for (const QChar c : text) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(popup.searchField(), c.toLatin1());
    QCoreApplication::processEvents();
    ours << t.nsecsElapsed() / 1e6;
  }
  const int rows = int(popup.rowTexts().size());

  QStringList names;
  for (const QString &f : files)
    names << QFileInfo(f).fileName();
  QStringListModel model(names);
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  QWidget peer;
  QLineEdit field(&peer);
  QListView view(&peer);
  view.setModel(&proxy);
  QObject::connect(&field, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
  peer.resize(350, 420);
  view.setGeometry(0, 30, 350, 390);
  peer.show();
  field.setFocus();
  QCoreApplication::processEvents();
  QList<double> theirs;
  for (const QChar c : text) {
    QElapsedTimer t;
    t.start();
    QTest::keyClick(&field, c.toLatin1());
    QCoreApplication::processEvents();
    theirs << t.nsecsElapsed() / 1e6;
  }

  const Figure a = figure(ours), b = figure(theirs);
  std::printf("quick open over %lld files, typing \"%s\" (%d rows shown at the end)\n", (long long)files.size(),
              text.toLocal8Bit().constData(), rows);
  std::printf("  popup opened and filled at Solution Files: %8.2f ms\n", openMs);
  std::printf("  %-40s worst %8.2f ms  median %8.2f ms\n", "QuickOpenDialog keystroke", a.worst, a.median);
  std::printf("  %-40s worst %8.2f ms  median %8.2f ms\n", "QListView + QSortFilterProxyModel", b.worst, b.median);
  std::printf("  goal: 50 ms a keystroke: %s\n", a.worst <= 50 ? "met" : "missed");
  return 0;
}
