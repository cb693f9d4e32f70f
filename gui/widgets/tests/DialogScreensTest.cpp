// Pictures of the dialogs, the list view and the choosers with realistic
// contents, written into build/test/screens/ to be looked at.

#include "AdornedListViewItem.h"
#include "ChoiceNarrowingWidget.h"
#include "FileSelectorComboBox.h"
#include "MessageBoxTitleLabel.h"
#include "MatchComboBox.h"
#include "PageDialog.h"
#include "PropertyClass.h"
#include "PropertyListViewItem.h"
#include "SearchBox.h"
#include "SimplePropertyValue.h"
#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "TolmMessageBox.h"
#include "TargetSelectionWidget.h"
#include "TolmWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
void save(QWidget &w, const QString &name) {
  w.show();
  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString path = screensDirectory() + "/" + name + ".png";
  ASSERT_TRUE(image.save(path)) << path;
}

struct OfficeSkin {
  QString before = QApplication::style()->name();
  OfficeSkin() { applySkin(1, {"screens"}); }
  ~OfficeSkin() { QApplication::setStyle(before); }
};

QPixmap dot(QRgb colour) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(colour).darker(150));
  p.setBrush(QColor(colour));
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
  p.end();
  return QPixmap::fromImage(image);
}

class ChoiceRow : public AdornedListViewItem {
public:
  ChoiceRow(QTreeWidgetItem *parent, const QString &name, const QString &value)
      : AdornedListViewItem(parent, {name, value}) {}
  void createAdornments() override { createDropDownButton(); }
};

class PropertyChoiceRow : public PropertyListViewItem {
public:
  using PropertyListViewItem::PropertyListViewItem;
  void createAdornments() override { createDropDownButton(); }
};

class Projects : public MatchIterator {
public:
  QList<MatchData> matches(const QString &key) override {
    QList<MatchData> out;
    const char *const names[] = {"blinky", "blinky_led_stm32f4", "led_matrix", "uart_led_console", "usb_cdc",
                                 "rtos_led_tasks"};
    const char *const badges[] = {"", "Debug", "Release", "", "", "THUMB"};
    for (int i = 0; i < 6; ++i) {
      const QString n = names[i];
      if (int at = int(n.indexOf(key)); at >= 0)
        out << MatchData{at, int(key.size()), n, "", "", 0, badges[i]};
    }
    return out;
  }
};
}  // namespace

TEST(Screens, MessageBoxes) {
  testApplication();
  OfficeSkin skin;
  PropertyClass confirm("Environment/Confirm Stop", PropertyClass::Boolean, "Environment", "", "Confirm", "", QString());
  SimplePropertyValue setting(&confirm, QString("No"));
  TolmMessageBox warning("Sarnel", "Stop debugging?",
                         "<p>The target <b>STM32F407 Discovery</b> is still running the program "
                         "<tt>blinky.elf</tt>.</p><p>Stop the debug session and disconnect? See "
                         "<a href=\"https://example.com/help/debug\">debugging help</a>.</p>",
                         TolmMessageBox::Warning, 0x903, 4, 0x202, &setting, 0);
  save(warning, "message-box-warning");
  TolmMessageBox success("Sarnel", "Verify complete", "All 48,712 bytes of <tt>blinky.hex</tt> match the flash contents.",
                         TolmMessageBox::Success, 1, 0, 0, nullptr, 0);
  save(success, "message-box-success");
  TolmMessageBox critical("Sarnel", "Can't open file",
                          "The file <tt>/home/user/projects/blinky/src/main.c</tt> could not be opened: Permission denied.",
                          TolmMessageBox::Critical, 0x106, 7, 0x202, nullptr, 0);
  save(critical, "message-box-critical");
  TolmMessageBox question("Sarnel", "Target system query", "Reset the target before loading?",
                          TolmMessageBox::Question, 0x103, 0x204, 0, nullptr, 0);
  save(question, "message-box-question");
  TolmMessageBox plain("Sarnel", "", "The solution has unsaved changes. Save them now?", TolmMessageBox::Information,
                       0x10A, 11, 0x202, nullptr, 0);
  save(plain, "message-box-no-heading");
  TolmCheckMessageBox check(nullptr, "Packages", "The package <b>STM32F4 CPU Support</b> is already installed. Install it again?",
                            TolmMessageBox::iconPixmap(TolmMessageBox::Warning), 0x1AB, 0x001);
  save(check, "check-message-box");
}

TEST(Screens, DialogAndWizard) {
  testApplication();
  OfficeSkin skin;
  TolmDialog dialog(nullptr, "breakpoint-dialog");
  dialog.setCaption("New Breakpoint");
  dialog.setHeading("Break on a source line");
  auto *form = new QFormLayout(dialog.mainFrame());
  form->setContentsMargins(16, 12, 16, 12);
  form->addRow("File:", new QLineEdit("src/main.c"));
  auto *line = new QSpinBox;
  line->setRange(1, 99999);
  line->setValue(142);
  form->addRow("Line:", line);
  auto *condition = new QLineEdit("count > 10");
  form->addRow("Condition:", condition);
  form->addRow("", new QCheckBox("Break only once"));
  dialog.setButtons(0x101, 0x202);
  dialog.resize(420, 260);
  save(dialog, "dialog");

  TolmWizard wizard(nullptr, "new-project-wizard");
  wizard.setCaption("New Project");
  auto *templates = new QWidget;
  auto *layout = new QVBoxLayout(templates);
  auto *search = new SearchBox(templates, "template-search");
  search->setPlaceholderText("Search templates");
  layout->addWidget(search);
  auto *list = new TolmListView(templates, "templates", TolmListView::PlainBox);
  list->setColumnCount(2);
  list->setHeaderLabels({"Template", "Description"});
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  const char *const rows[][2] = {{"Executable", "A C/C++ program for an ARM Cortex-M target"},
                                 {"Static Library", "An archive of object files to link into programs"},
                                 {"Externally Built Executable", "A program built by your own makefile"},
                                 {"Solution Folder", "A folder that groups projects"}};
  for (const auto &r : rows)
    new TolmListViewItem(list, {r[0], r[1]});
  list->header()->resizeSection(0, 190);
  list->setCurrentItem(list->topLevelItem(0));
  list->topLevelItem(0)->setSelected(true);
  layout->addWidget(list);
  wizard.addPage(templates, "Choose a project template");
  wizard.addPage(new QLabel("Location"), "Project location");
  wizard.addPage(new QLabel("Summary"), "Summary");
  wizard.resize(560, 380);
  save(wizard, "wizard");
}

TEST(Screens, ListViews) {
  testApplication();
  OfficeSkin skin;
  TolmListView project(nullptr, "project-explorer");
  project.setColumnCount(3);
  project.setHeaderLabels({"Name", "Size", "Type"});
  project.setAllColumnsShowFocus(true);
  project.setDisplayFlags(TolmListView::AlternateRows | TolmListView::ColumnLines);
  auto *solution = new TolmListViewItem(&project, {"Solution 'blinky'  (1 project)"});
  solution->setItemStyle(TolmListViewItem::Title);
  auto *blinky = new TolmListViewItem(solution, {"Project 'blinky'", "", "Executable"});
  blinky->setItemStyle(TolmListViewItem::Group);
  auto *sources = new TolmListViewItem(blinky, {"Source Files"});
  sources->setItemStyle(TolmListViewItem::Subgroup);
  const char *const files[][3] = {{"main.c", "4,218", "C source"},         {"board.c", "2,904", "C source"},
                                  {"startup_stm32f4.s", "11,872", "Assembly"}, {"system_stm32f4.c", "9,410", "C source"},
                                  {"uart.c", "3,355", "C source"}};
  for (const auto &f : files) {
    auto *row = new TolmListViewItem(sources, {f[0], f[1], f[2]});
    row->setPixmap(0, dot(qRgb(90, 140, 210)));
    row->setData(1, Qt::TextAlignmentRole, int(Qt::AlignRight));
  }
  auto *system = new TolmListViewItem(blinky, {"System Files"});
  system->setItemStyle(TolmListViewItem::Subgroup);
  auto *map = new TolmListViewItem(system, {"flash_placement.xml", "1,024", "Memory map"});
  map->setPixmap(0, dot(qRgb(220, 160, 60)));
  map->setData(1, Qt::TextAlignmentRole, int(Qt::AlignRight));
  auto *matched = new TolmListViewItem(system, {"STM32F407VG_MemoryMap.xml", "6,730", "Memory map"});
  matched->setPixmap(0, dot(qRgb(220, 160, 60)));
  matched->setMatch(8, 4, Qt::red);
  matched->setData(1, Qt::TextAlignmentRole, int(Qt::AlignRight));
  project.expandAll();
  project.header()->resizeSection(0, 270);
  project.header()->resizeSection(1, 70);
  project.setCurrentItem(sources->child(0));
  sources->child(0)->setSelected(true);
  project.resize(480, 260);
  save(project, "list-view-project");

  TolmListView symbols(nullptr, "symbols");
  symbols.setColumnCount(4);
  symbols.setHeaderLabels({"Name", "Address", "Size", "Section"});
  symbols.setRootIsDecorated(false);
  symbols.setAllColumnsShowFocus(true);
  symbols.setDisplayFlags(TolmListView::RowLines | TolmListView::ColumnLines);
  const char *const syms[][4] = {{"Reset_Handler", "0x08000188", "76", ".text"},
                                 {"main", "0x080001d4", "212", ".text"},
                                 {"SystemInit", "0x080002a8", "140", ".text"},
                                 {"uart_write", "0x08000334", "64", ".text"},
                                 {"SysTick_Handler", "0x08000374", "24", ".text"},
                                 {"g_tick_count", "0x20000000", "4", ".bss"},
                                 {"g_uart_buffer", "0x20000004", "256", ".bss"},
                                 {"__stack_end__", "0x20020000", "0", "(abs)"}};
  for (const auto &s : syms) {
    auto *row = new TolmListViewItem(&symbols, {s[0], s[1], s[2], s[3]});
    row->setSortGroup(QString(s[3]) == ".text" ? 0 : 1);
    row->setData(2, Qt::TextAlignmentRole, int(Qt::AlignRight));
  }
  symbols.setSorting(0, true);
  symbols.topLevelItem(2)->setSelected(true);
  symbols.header()->resizeSection(0, 160);
  symbols.resize(470, 230);
  save(symbols, "list-view-symbols");

  TolmListView grid(nullptr, "properties");
  grid.setColumnCount(2);
  grid.setHeaderLabels({"Property", "Value"});
  grid.setAllColumnsShowFocus(true);
  grid.setDisplayFlags(TolmListView::RowLines | TolmListView::ColumnLines);
  auto *group = new TolmListViewItem(&grid, {"Code Generation Options"});
  group->setItemStyle(TolmListViewItem::Group);
  PropertyClass arch("arm_architecture", PropertyClass::String, "Code", "", "ARM Architecture", "");
  PropertyClass core("arm_core_type", PropertyClass::String, "Code", "", "ARM Core Type", "");
  PropertyClass order("arm_endian", PropertyClass::String, "Code", "", "Byte Order", "");
  PropertyClass stack("arm_stack_size", PropertyClass::Integer, 0, 1 << 30, "Code", "", "Stack Size", "", 0);
  stack.setSuffix("bytes");
  PropertyClass defines("c_preprocessor_definitions", PropertyClass::String, "Code", "", "Preprocessor Definitions", "");
  PropertyClass font("editor_font", PropertyClass::Font, "Code", "", "Listing Font", "");
  SimplePropertyValue archValue(&arch, QString("v7EM")), coreValue(&core, QString("Cortex-M4")),
      orderValue(&order, QString("Little Endian")), stackValue(&stack, QString("2048")), definesValue(&defines),
      fontValue(&font, QString("DejaVu Sans Mono,9,-1,5,75,0,0,0,0,0"));
  // Editable values, but the architecture, which the core type decides.
  for (PropertyValue *v : std::initializer_list<PropertyValue *>{&coreValue, &orderValue, &stackValue, &definesValue,
                                                                  &fontValue})
    v->setReadOnly(false);
  QTreeWidgetItem *after = nullptr;
  for (PropertyValue *v : std::initializer_list<PropertyValue *>{&archValue, &coreValue})
    after = new PropertyListViewItem(group, after, v);
  auto *endian = new PropertyChoiceRow(group, after, &orderValue);
  after = endian;
  for (PropertyValue *v : std::initializer_list<PropertyValue *>{&stackValue, &definesValue, &fontValue})
    after = new PropertyListViewItem(group, after, v);
  grid.expandAll();
  grid.header()->resizeSection(0, 220);
  grid.resize(470, 170);
  grid.show();
  grid.setCurrentItem(endian);
  endian->setSelected(true);
  grid.updateAdornments(endian);
  save(grid, "list-view-properties");

  TolmListView empty(nullptr, "bookmarks");
  empty.setColumnCount(2);
  empty.setHeaderLabels({"Bookmark", "Line"});
  empty.setEmptyText("No bookmarks");
  empty.resize(300, 150);
  save(empty, "list-view-empty");
}

TEST(Screens, Choosers) {
  testApplication();
  OfficeSkin skin;
  QWidget panel;
  auto *layout = new QVBoxLayout(&panel);
  auto *chooser = new ChoiceNarrowingWidget(new Projects, &panel, "project-chooser");
  chooser->searchBox()->setPlaceholderText("Project");
  layout->addWidget(chooser);
  panel.resize(320, 200);
  panel.show();
  QTest::keyClicks(chooser->lineEdit(), "led");
  save(panel, "chooser");

  QWidget none;
  auto *noneLayout = new QVBoxLayout(&none);
  auto *nothing = new ChoiceNarrowingWidget(new Projects, &none);
  noneLayout->addWidget(nothing);
  none.resize(320, 80);
  none.show();
  QTest::keyClicks(nothing->lineEdit(), "ethernet");
  save(none, "chooser-no-match");

  QTemporaryDir tree;
  QDir().mkpath(tree.path() + "/blinky/src");
  QDir().mkpath(tree.path() + "/blinky/include");
  for (const char *f : {"blinky/Makefile", "blinky/blinky.kqp", "blinky/blinky.ld", "blinky/board.cfg"}) {
    QFile file(tree.path() + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QWidget host;
  auto *hostLayout = new QVBoxLayout(&host);
  hostLayout->setContentsMargins(10, 10, 10, 10);
  auto *selector = new FileSelectorComboBox(FileSelectorComboBox::Files, &host);
  hostLayout->addWidget(selector);
  hostLayout->addStretch();
  host.resize(460, 150);
  host.show();
  QTest::keyClicks(selector->lineEdit(), tree.path() + "/blinky/b");
  QApplication::processEvents();
  // The list offers the files that begin with what was typed.
  QStringList offered;
  for (int i = 0; i < selector->popupList()->count(); ++i)
    offered.append(selector->popupList()->item(i)->text());
  for (const char *name : {"blinky.kqp", "blinky.ld", "board.cfg"})
    EXPECT_TRUE(offered.join(QLatin1Char('|')).contains(QLatin1String(name))) << offered.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(offered.join(QLatin1Char('|')).contains(QStringLiteral("Makefile")));
  const QImage field = host.grab().toImage();
  const QImage list = selector->popupList()->grab().toImage();
  QImage combined(field.size(), QImage::Format_RGB32);
  QPainter p(&combined);
  p.drawImage(0, 0, field);
  p.drawImage(selector->mapTo(&host, QPoint(0, selector->height() - 1)), list);
  p.end();
  ASSERT_TRUE(combined.save(screensDirectory() + "/file-selector.png"));
}

TEST(Screens, PageDialogAndTargetChooser) {
  testApplication();
  OfficeSkin skin;
  PageDialog options(nullptr, "environment-options", PageDialog::StripLeft, true, true);
  options.setCaption("Environment Options");
  options.setHeading("Building");
  auto *building = new QWidget;
  auto *form = new QFormLayout(building);
  auto *threads = new QSpinBox;
  threads->setValue(4);
  form->addRow("Building threads:", threads);
  form->addRow("Tool chain root:", new FileSelectorComboBox(FileSelectorComboBox::Directories));
  form->addRow("", new QCheckBox("Show build information"));
  form->addRow("", new QCheckBox("Stop build on first error"));
  options.addPage("General", new QLabel("General"));
  options.addPage("Building", building);
  options.addPage("Debugging", new QLabel("Debugging"));
  options.addPage("Text Editor", new QLabel("Text Editor"));
  options.showPage("Building");
  options.resize(560, 320);
  save(options, "page-dialog");

  const QStringList names = {"J-Link", "Simulator", "ST-Link", "CMSIS-DAP", "Cortex-M Simulator", "Olimex ARM-USB"};
  const QStringList groups = {"USB Probes", "Simulators", "USB Probes", "USB Probes", "Simulators", "USB Probes"};
  TargetSelectionWidget chooser(true, true, true, names, groups);
  chooser.resize(260, 100);
  chooser.updateMatches("ST-Link");
  save(chooser, "target-chooser");

  class Symbols : public MatchIterator {
  public:
    QList<MatchData> matches(const QString &key) override {
      QList<MatchData> out;
      const char *const names[] = {"main", "main_loop", "uart_main", "systick_main_tick"};
      const char *const addresses[] = {"0x080001d4", "0x08000230", "0x08000334", "0x08000374"};
      for (int i = 0; i < 4; ++i)
        if (int at = int(QString(names[i]).indexOf(key)); at >= 0)
          out << MatchData{at, int(key.size()), names[i], "", "", 0, addresses[i]};
      return out;
    }
  } symbols;
  QWidget host;
  auto *layout = new QVBoxLayout(&host);
  auto *box = new MatchComboBox(&symbols, &host);
  layout->addWidget(box);
  layout->addStretch();
  host.resize(420, 140);
  host.show();
  QTest::keyClicks(box->lineEdit(), "main");
  QApplication::processEvents();
  const QImage field = host.grab().toImage();
  const QImage list = box->matchList()->grab().toImage();
  QImage combined(field.size(), QImage::Format_RGB32);
  QPainter p(&combined);
  p.drawImage(0, 0, field);
  p.drawImage(box->mapTo(&host, QPoint(0, box->height())), list);
  p.end();
  ASSERT_TRUE(combined.save(screensDirectory() + "/match-combo-box.png"));
}
