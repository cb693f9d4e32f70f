// The memory usage list over the sections of the test program.
#include "ArmProgram.h"
#include "MemoryUsageListView.h"
#include "MemoryUsageWindow.h"
#include "MeterListViewItem.h"
#include "TolmPopupMenu.h"
#include "WidgetTestSupport.h"

#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace ctltest;

// Reads section sizes and addresses from arm-none-eabi-size, fills the list by hand with a meter
// row per memory and a child row per section, then opens and closes those rows by menu and by
// mouse. The expected totals come from the same tool output, so they hold whatever sizes the
// compiler produces. Without the ARM tools the test is skipped.
TEST(MemoryUsageListView, SectionsOpenAndCloseOverTheProgramsSegments)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  // The sections and their sizes, as size -A gives them.
  QProcess size;
  size.start(QStandardPaths::findExecutable("arm-none-eabi-size"), {"-A", "-x", elf});
  ASSERT_TRUE(size.waitForFinished(60000));
  // MultilineOption lets ^ match at the start of each output line; without it only the first line
  // could match. The title and total lines do not begin with a dot and so fall out.
  static const QRegularExpression row(QStringLiteral("^(\\.\\w+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)"),
                                      QRegularExpression::MultilineOption);
  struct Section
  {
    QString name;
    uint32_t size, address;
  };
  std::vector<Section> flash, ram;
  for (auto it = row.globalMatch(QString::fromLocal8Bit(size.readAll())); it.hasNext();) {
    const auto m = it.next();
    const Section s{m.captured(1), m.captured(2).toUInt(nullptr, 16), m.captured(3).toUInt(nullptr, 16)};
    // The sections placed in memory: not the debugging information.
    if (s.name.startsWith(".debug") || s.name == ".comment" || s.name.startsWith(".ARM.attributes"))
      continue;
    // Empty sections are dropped, and the address alone picks the memory: 0x1FFFFFFF still counts
    // as flash, 0x20000000 is RAM, and 0x30000000 or above goes in neither list.
    if (s.size && s.address < 0x20000000u)
      flash.push_back(s);
    else if (s.size && s.address >= 0x20000000u && s.address < 0x30000000u)
      ram.push_back(s);
  }
  ASSERT_FALSE(flash.empty());
  ASSERT_FALSE(ram.empty());

  QMainWindow main;
  auto *window = new MemoryUsageWindow(&main);
  main.setCentralWidget(window);
  EXPECT_EQ(window->defaultDockSite("Standard"), QStringLiteral("*DockRightTop"));
  EXPECT_EQ(window->defaultDockSite("Debug"), QStringLiteral("DockRightTop"));
  MemoryUsageListView *list = window->listView();
  auto segment = [&](const QString &name, uint32_t base, int total, const std::vector<Section> &sections) {
    int used = 0;
    for (const Section &s : sections)
      used += int(s.size);
    // The row goes after the last top-level row so far. For the first call the index is -1, for
    // which Qt returns a null item.
    auto *item = new MeterListViewItem(list, list->topLevelItem(list->topLevelItemCount() - 1), name,
                                       QStringLiteral("%1 of %2 bytes used").arg(used).arg(total),
                                       QString::number(total), total);
    for (const Section &s : sections) {
      // Offsets count from the start of the memory: with base 0x20000000, a section at 0x20000010
      // is drawn from byte 16 of the bar.
      item->addSegment(int(s.address - base), int(s.size), s.name);
      new TolmListViewItem(item, {s.name, QStringLiteral("0x%1").arg(s.address, 8, 16, QLatin1Char('0')),
                                  QString::number(s.size)});
    }
    return item;
  };
  MeterListViewItem *rom = segment(QStringLiteral("ROM"), 0, 0x100000, flash);
  MeterListViewItem *sram = segment(QStringLiteral("RAM"), 0x20000000u, 0x10000, ram);
  auto *empty = new MeterListViewItem(list, sram, QStringLiteral("SRAM1"), QStringLiteral("0 of 4096 bytes used"),
                                      QStringLiteral("4096"), 4096);
  EXPECT_EQ(rom->used(), [&] { int n = 0; for (auto &s : flash) n += int(s.size); return n; }());

  // The menu follows the row's state; none for a segment without sections.
  EXPECT_EQ(list->makeContextMenu(empty), nullptr);
  EXPECT_EQ(list->makeContextMenu(nullptr), nullptr);
  EXPECT_EQ(list->makeContextMenu(rom->child(0)), nullptr);
  // The caller owns the returned menu and deletes it. Its text is fixed when it is made, so a
  // second menu is needed to see "Hide" after the first has opened the row.
  TolmPopupMenu *menu = list->makeContextMenu(rom);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Show Memory Sections"));
  menu->actions()[0]->trigger();
  delete menu;
  EXPECT_TRUE(rom->isExpanded());
  menu = list->makeContextMenu(rom);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Hide Memory Sections"));
  delete menu;
  // Left clicks toggle.
  list->mouseButtonPressed(Qt::LeftButton, rom);
  EXPECT_FALSE(rom->isExpanded());
  list->mouseButtonPressed(Qt::LeftButton, rom);
  EXPECT_TRUE(rom->isExpanded());
  // A right press must leave the row open, or asking for the menu would also toggle it.
  list->mouseButtonPressed(Qt::RightButton, rom);
  EXPECT_TRUE(rom->isExpanded());
  sram->setExpanded(true);
  list->setColumnWidth(0, 140);
  list->setColumnWidth(1, 240);
  main.resize(480, 300);
  main.show();
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/memory-usage-window.png"));
}
