#include "ChoiceNarrowingWidget.h"
#include "FileMatcher.h"
#include "FileSelectorComboBox.h"
#include "MatchComboBox.h"
#include "SearchBox.h"
#include "TestApplication.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmToolButton.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {
// Matches the entries that contain the key, in list order, and notes the
// keys it was asked for.
class FakeMatchIterator : public MatchIterator {
public:
  FakeMatchIterator(QStringList entries, QStringList *keys) : entries_(std::move(entries)), keys_(keys) {}
  QList<MatchData> matches(const QString &key) override {
    if (keys_)
      *keys_ << key;
    QList<MatchData> out;
    for (const QString &e : entries_)
      if (int at = int(e.indexOf(key)); at >= 0) {
        MatchData m;
        m.text = e;
        m.matchStart = at;
        m.matchLength = int(key.size());
        out << m;
      }
    return out;
  }

private:
  QStringList entries_;
  QStringList *keys_;
};

QStringList listed(const TolmListBox *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    out << list->item(i)->text();
  return out;
}

const QStringList projects = {"blinky", "blinky led", "uart echo", "usb device", "led", "rtos demo"};
}  // namespace

TEST(ChoiceNarrowingWidget, NarrowsWithTheIteratorsMatches) {
  testApplication();
  QStringList keys;
  ChoiceNarrowingWidget chooser(new FakeMatchIterator(projects, &keys));
  chooser.show();
  TolmLineEdit *edit = chooser.lineEdit();
  EXPECT_EQ(edit->badgeText(), "Working");

  QTest::keyClicks(edit, "  LED");
  EXPECT_EQ(keys.last(), "led");  // lower case, white space simplified
  // The exact match is current although it is not first.
  EXPECT_EQ(listed(chooser.list()), QStringList({"blinky led", "led"}));
  EXPECT_EQ(chooser.list()->currentItem()->text(), "led");
  EXPECT_TRUE(edit->badgeText().isEmpty());

  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_TRUE(listed(chooser.list()).isEmpty());
  EXPECT_EQ(edit->badgeText(), "No match");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(listed(chooser.list()).size(), 2);
  EXPECT_TRUE(edit->badgeText().isEmpty());

  // Tab wraps from the last match to the first, Shift+Tab back.
  edit->setText("b");
  EXPECT_EQ(listed(chooser.list()), QStringList({"blinky", "blinky led", "usb device"}));
  EXPECT_EQ(chooser.list()->currentRow(), 0);
  QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(chooser.list()->currentRow(), 2);
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(chooser.list()->currentRow(), 0);
  // Down and Up move within the list without wrapping.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(chooser.list()->currentRow(), 0);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(chooser.list()->currentRow(), 2);
  // The match part of each row.
  auto *row = static_cast<MatchListBoxItem *>(chooser.list()->item(2));
  EXPECT_EQ(row->match().matchStart, 2);
  EXPECT_EQ(row->match().matchLength, 1);
}

TEST(ChoiceNarrowingWidget, PopupFormInAMenu) {
  testApplication();
  // A chooser that chooses on a click and closes.
  class Chooser : public ChoiceNarrowingWidget {
  public:
    using ChoiceNarrowingWidget::ChoiceNarrowingWidget;
    void itemClicked(QListWidgetItem *item) override {
      if (item)
        chosen = item->text();
      close();
    }
    QString chosen;
  };
  QStringList many;
  for (int i = 0; i < 50; ++i)
    many << QString("symbol_%1").arg(i, 2, 10, QLatin1Char('0'));
  QMenu menu;
  auto *chooser = new Chooser(new FakeMatchIterator(many, nullptr), &menu, "go-to-symbol", 1);
  auto *action = new QWidgetAction(&menu);
  action->setDefaultWidget(chooser);
  menu.addAction(action);
  chooser->updateMatches(true);
  menu.popup(QPoint(50, 50));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // Never more than 20 rows.
  const int rowHeight = chooser->list()->sizeHintForRow(0);
  EXPECT_EQ(chooser->list()->height(), 20 * rowHeight + 1);
  EXPECT_EQ(chooser->list()->count(), 50);
  QTest::mouseClick(chooser->list()->viewport(), Qt::LeftButton, {},
                    chooser->list()->visualItemRect(chooser->list()->item(3)).center());
  EXPECT_EQ(chooser->chosen, "symbol_03");
  EXPECT_FALSE(menu.isVisible());
}

namespace {
// What `ls` lists for the pattern in the C locale ("-p" marks directories).
QStringList lsListing(const QString &directory, const QString &pattern, const QString &options) {
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  sh.setProcessEnvironment(env);
  sh.start("/bin/sh", {"-c", QString("ls %1 -- '%2'/%3 2>/dev/null").arg(options, directory, pattern)});
  EXPECT_TRUE(sh.waitForFinished(5000));
  return QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList completions(FileSelectorComboBox &selector) {
  return listed(selector.popupList());
}
}  // namespace

TEST(FileSelectorComboBox, CompletionEqualsLs) {
  testApplication();
  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  const QString src = tree.path() + "/src";
  QDir().mkpath(src + "/board");
  QDir().mkpath(src + "/main_dir");
  QDir().mkpath(src + "/.git");
  for (const char *f : {"main.c", "Makefile", "mainframe.h", "startup.s", "my notes.txt", ".hidden", "MAIN.C",
                        "board/pins.h"}) {
    QFile file(src + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  FileSelectorComboBox files(FileSelectorComboBox::Files);
  FileSelectorComboBox dirs(FileSelectorComboBox::Directories);
  files.resize(400, 24);
  files.show();
  struct Case {
    const char *typed;    // after the tree's path
    const char *pattern;  // the same as a shell pattern
  } cases[] = {
      {"/src/ma", "src/ma*"},     {"/src/", "src/*"},       {"/src/M", "src/M*"},
      {"/src/my", "src/my*"},     {"/src/.h", "src/.h*"},   {"/src/board/", "src/board/*"},
      {"/src/zz", "src/zz*"},     {"/nowhere/", "nowhere/*"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    const QString typed = tree.path() + c.typed;
    files.lineEdit()->setText(typed);
    EXPECT_EQ(completions(files), lsListing(tree.path(), c.pattern, "-1dp"));
    EXPECT_EQ(files.popupList()->isVisible(), files.popupList()->count() > 0);
    dirs.lineEdit()->setText(typed);
    EXPECT_EQ(completions(dirs), lsListing(tree.path(), QString(c.pattern) + "/", "-1d"));
  }
  // The listing is not empty where ls lists something.
  files.lineEdit()->setText(tree.path() + "/src/ma");
  EXPECT_EQ(completions(files).size(), 3);
}

TEST(FileSelectorComboBox, ChoosingAndBrowsing) {
  testApplication();
  QTemporaryDir tree;
  for (const char *f : {"main.c", "mainframe.h", "makefile"}) {
    QFile file(tree.path() + "/" + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QWidget window;
  auto *selector = new FileSelectorComboBox(FileSelectorComboBox::Files, &window);
  selector->resize(400, 24);
  window.resize(420, 60);
  window.show();
  QSignalSpy selected(selector, &FileSelectorComboBox::fileSelected);
  EXPECT_FALSE(selector->isEdited());
  QTest::keyClicks(selector->lineEdit(), tree.path() + "/ma");
  EXPECT_TRUE(selector->isEdited());
  ASSERT_EQ(selector->popupList()->count(), 3);
  // Highlighting puts the entry into the field without refilling the list.
  QTest::keyClick(selector->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(selector->text(), tree.path() + "/main.c");
  QTest::keyClick(selector->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(selector->text(), tree.path() + "/mainframe.h");
  EXPECT_EQ(selector->popupList()->count(), 3);
  QTest::keyClick(selector->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(selector->text(), tree.path() + "/makefile");
  QTest::keyClick(selector->lineEdit(), Qt::Key_Tab);  // wraps
  EXPECT_EQ(selector->text(), tree.path() + "/main.c");
  // Return chooses, closes the list and reports it.
  QTest::keyClick(selector->lineEdit(), Qt::Key_Down);
  QTest::keyClick(selector->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(selector->text(), tree.path() + "/mainframe.h");
  EXPECT_FALSE(selector->popupList()->isVisible());
  EXPECT_EQ(selected.count(), 1);

  // Hiding the selector hides an open list.
  QTest::keyClick(selector->lineEdit(), Qt::Key_Backspace);
  EXPECT_TRUE(selector->popupList()->isVisible());
  selector->hide();
  EXPECT_FALSE(selector->popupList()->isVisible());
  selector->show();

  // Browsing: a cancelled dialog changes nothing; an answer is taken.
  FileSelectorComboBox plain;
  plain.setText("/opt/arm/lib");
  EXPECT_FALSE(plain.isEdited());
  QString answer;
  QString askedWith;
  auto previous = FileSelectorComboBox::setFileDialog([&](int, const QString &start, QWidget *) {
    askedWith = start;
    return answer;
  });
  plain.browse();
  EXPECT_EQ(askedWith, "/opt/arm/lib");
  EXPECT_EQ(plain.text(), "/opt/arm/lib");
  EXPECT_FALSE(plain.isEdited());
  answer = "/opt/arm/lib/libc.a";
  emit plain.lineEdit()->badgeClicked();
  EXPECT_EQ(plain.text(), "/opt/arm/lib/libc.a");
  EXPECT_TRUE(plain.isEdited());
  FileSelectorComboBox::setFileDialog(previous);
}

TEST(SearchBox, ButtonAndEscapeModes) {
  testApplication();
  SearchBox box(nullptr, "find", SearchBox::ClearButton);
  box.show();
  EXPECT_TRUE(box.button()->isHidden());
  QTest::keyClicks(box.lineEdit(), "a");
  EXPECT_FALSE(box.button()->isHidden());
  QTest::mouseClick(box.button(), Qt::LeftButton);
  EXPECT_TRUE(box.text().isEmpty());
  EXPECT_TRUE(box.button()->isHidden());

  QSignalSpy closed(&box, &SearchBox::closeClicked);
  box.setEscapeMode(SearchBox::EscapeClearsThenCloses);
  box.lineEdit()->setText("abc");
  QTest::keyClick(box.lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(box.text().isEmpty());
  EXPECT_EQ(closed.count(), 0);
  box.lineEdit()->setText("  ");
  QTest::keyClick(box.lineEdit(), Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);

  // A bound list moves with Down while the text keeps its cursor.
  TolmListBox list;
  list.addItems({"one", "two", "three"});
  list.setCurrentRow(0);
  box.setListView(&list);
  box.lineEdit()->setText("xy");
  box.lineEdit()->setCursorPosition(1);
  QTest::keyClick(box.lineEdit(), Qt::Key_Down);
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_EQ(box.lineEdit()->cursorPosition(), 1);
  QTest::keyClick(box.lineEdit(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(list.currentRow(), 2);
  // Return reaches the list only when the box forwards it.
  QSignalSpy chosen(&list, &TolmListBox::selected);
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(chosen.count(), 0);
  box.setListView(&list, true);
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(chosen.count(), 1);
}

TEST(MatchComboBox, MatchesForTheTextAndActivation) {
  testApplication();
  FakeMatchIterator symbols({"main", "main_loop", "uart_main", "systick_handler"}, nullptr);
  MatchComboBox box(&symbols);
  EXPECT_EQ(box.tolmLineEdit()->placeholderText(), "Address");
  EXPECT_EQ(listed(box.matchList()), QStringList({"(No matches)"}));
  QSignalSpy activated(&box, qOverload<const MatchData &>(&MatchComboBox::matchActivated));
  box.resize(200, 24);
  box.show();
  QTest::keyClicks(box.lineEdit(), "MAIN ");
  EXPECT_EQ(listed(box.matchList()), QStringList({"main", "main_loop", "uart_main"}));
  EXPECT_TRUE(box.isPopupShown());
  EXPECT_EQ(box.matchList()->currentRow(), 0);  // "main" equals the key
  QTest::keyClick(box.lineEdit(), Qt::Key_Down);
  QTest::keyClick(box.lineEdit(), Qt::Key_Down);
  QTest::keyClick(box.lineEdit(), Qt::Key_Down);  // stays on the last
  EXPECT_EQ(box.matchList()->currentRow(), 2);
  QTest::keyClick(box.lineEdit(), Qt::Key_Return);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated[0][0].value<MatchData>().text, "uart_main");
  EXPECT_FALSE(box.isPopupShown());
  EXPECT_TRUE(box.lineEdit()->text().isEmpty());
  EXPECT_EQ(listed(box.matchList()), QStringList({"(No matches)"}));
  // Text that matches nothing opens no list.
  QTest::keyClicks(box.lineEdit(), "zz");
  EXPECT_FALSE(box.isPopupShown());
}
