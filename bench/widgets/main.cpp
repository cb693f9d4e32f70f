// Sorting and repainting 10,000 rows: the toolkit's list view (rows that
// paint themselves, sort groups, locale-aware comparison) beside a plain
// QTreeWidget with the same rows.  Times in milliseconds, the best of five.
//
//   bench_widgets [rows]

#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Rows of a symbol browser: name, address, size, section, file.
std::vector<QStringList> symbolRows(int count) {
  static const char *const stems[] = {"uart", "gpio", "spi", "i2c", "dma", "timer", "adc", "usb", "rtc", "flash"};
  static const char *const verbs[] = {"init", "read", "write", "irq_handler", "start", "stop", "config", "reset"};
  static const char *const sections[] = {".text", ".data", ".bss", ".rodata"};
  std::vector<QStringList> rows;
  unsigned state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int i = 0; i < count; ++i) {
    const unsigned r = next();
    const QString name = QString("%1_%2_%3").arg(stems[r % 10]).arg(verbs[(r >> 8) % 8]).arg((r >> 12) % 1000);
    rows.push_back({name, QString("0x%1").arg(0x08000000u + (next() % 0x80000u) * 4, 8, 16, QLatin1Char('0')),
                    QString::number(next() % 4096), sections[(r >> 20) % 4],
                    QString("src/%1/%1_%2.c").arg(stems[r % 10]).arg((r >> 4) % 20)});
  }
  return rows;
}

double best(int runs, const std::function<void()> &work) {
  double out = 1e30;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    out = std::min(out, t.nsecsElapsed() / 1e6);
  }
  return out;
}

struct Figures {
  double fill, sortName, sortNameDown, sortSize, repaint, scrollRepaint;
};

Figures measure(QTreeWidget &list, const std::vector<QStringList> &rows, bool ours) {
  Figures f{};
  list.setColumnCount(5);
  list.setHeaderLabels({"Name", "Address", "Size", "Section", "File"});
  list.setRootIsDecorated(false);
  list.resize(1000, 720);
  list.header()->resizeSection(0, 260);
  list.show();
  QApplication::processEvents();
  auto *tolm = ours ? static_cast<TolmListView *>(&list) : nullptr;
  f.fill = best(3, [&] {
    list.clear();
    if (tolm)
      tolm->suspendSorting();
    for (const QStringList &r : rows) {
      if (ours)
        new TolmListViewItem(&list, r);
      else
        new QTreeWidgetItem(&list, r);
    }
    if (tolm)
      tolm->resumeSorting();
    QApplication::processEvents();
  });
  auto sortBy = [&](int column, bool ascending) {
    if (tolm)
      tolm->setSorting(column, ascending);
    else
      list.sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QApplication::processEvents();
  };
  // Each sort starts from the order the one before left.
  double name = 1e30, down = 1e30, size = 1e30;
  for (int i = 0; i < 5; ++i) {
    sortBy(4, true);
    name = std::min(name, best(1, [&] { sortBy(0, true); }));
    down = std::min(down, best(1, [&] { sortBy(0, false); }));
    size = std::min(size, best(1, [&] { sortBy(2, true); }));
  }
  f.sortName = name;
  f.sortNameDown = down;
  f.sortSize = size;
  f.repaint = best(5, [&] { list.viewport()->repaint(); });
  f.scrollRepaint = best(5, [&] {
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->value() == bar->maximum() / 2 ? bar->maximum() / 3 : bar->maximum() / 2);
    list.viewport()->repaint();
  });
  return f;
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
  const std::vector<QStringList> rows = symbolRows(count);

  TolmListView ours;
  ours.setAllColumnsShowFocus(true);
  ours.setDisplayFlags(TolmListView::RowLines | TolmListView::AlternateRows);
  const Figures a = measure(ours, rows, true);
  QTreeWidget plain;
  plain.setSortingEnabled(false);
  const Figures b = measure(plain, rows, false);

  std::printf("%d rows, milliseconds (best of runs)   TolmListView   QTreeWidget\n", count);
  std::printf("  fill (sorting suspended)           %12.1f %13.1f\n", a.fill, b.fill);
  std::printf("  sort by name, ascending            %12.1f %13.1f\n", a.sortName, b.sortName);
  std::printf("  sort by name, descending           %12.1f %13.1f\n", a.sortNameDown, b.sortNameDown);
  std::printf("  sort by size                       %12.1f %13.1f\n", a.sortSize, b.sortSize);
  std::printf("  repaint the visible rows           %12.1f %13.1f\n", a.repaint, b.repaint);
  std::printf("  scroll and repaint                 %12.1f %13.1f\n", a.scrollRepaint, b.scrollRepaint);
  return 0;
}
