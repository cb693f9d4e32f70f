// The difference display, the compare document, the line-by-line view and
// the verify difference dialog: the rows and colour codes shown, the
// difference ranges, navigation and its notes, and one picture each.

#include "DiffDisplayWidget.h"
#include "DiffDocument.h"
#include "DiffTextView.h"
#include "FileSelectorComboBox.h"
#include "GuiTestSupport.h"
#include "SimpleTextDiffWidget.h"
#include "StandardLoadFileSection.h"
#include "TextLogWidget.h"
#include "TolmLineEdit.h"
#include "VerifyDiffDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CompareWindows : public ::testing::Test {
protected:
  void SetUp() override { testApplication(); }
};

QStringList rows(const TextLogWidget *view)
{
  QStringList out;
  for (int i = 0; i < view->lineCount(); ++i)
    out.append(view->line(i));
  return out;
}

QString textRow(int number, int code, const QString &text)
{
  return QString::asprintf("% *d \033[%dm", 4, number, code) + text + QStringLiteral("\033[30m");
}

// Waits for the first signal (the zero-delay locate) with a generous limit.
bool waitFor(QSignalSpy &spy)
{
  return spy.count() > 0 || spy.wait(30000);
}

void writeFile(const QString &path, const QByteArray &data)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

void save(QWidget *w, const QString &name)
{
  const QPixmap picture = w->grab();
  EXPECT_TRUE(picture.save(screensDirectory() + QLatin1Char('/') + name));
  QDir().mkpath(QStringLiteral(MORVALEN_BUILD_DIR "/screens/compare"));
  picture.save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/compare/") + name);
}

QByteArray gitShow(const QString &revision, const QString &path, bool *ok)
{
  QProcess p;
  p.setWorkingDirectory(QStringLiteral(MORVALEN_TEST_DATA "/../../.."));
  p.start(QStringLiteral("git"), {QStringLiteral("show"), revision + QLatin1Char(':') + path});
  *ok = p.waitForFinished(60000) && p.exitCode() == 0;
  return p.readAllStandardOutput();
}

} // namespace

TEST_F(CompareWindows, IdenticalTexts)
{
  DiffDisplayWidget display;
  QSignalSpy notes(&display, &DiffDisplayWidget::note);
  const QStringList text = {"int main(void)", "{", "  return 0;", "}"};
  display.setTexts(text, text);
  EXPECT_EQ(display.differenceCount(), 0);
  EXPECT_EQ(display.statusLabel()->text(), "Files are identical");
  ASSERT_EQ(notes.count(), 1);
  EXPECT_EQ(notes.at(0).at(0).toString(), "Files are identical");
  QStringList expected;
  for (int i = 0; i < text.size(); ++i)
    expected.append(textRow(i + 1, 30, text[i]));
  EXPECT_EQ(rows(display.leftView()), expected);
  EXPECT_EQ(rows(display.rightView()), expected);
}

TEST_F(CompareWindows, RowsOfEachKindOfChange)
{
  struct Case {
    QStringList left, right;
    QStringList leftRows, rightRows;
    QList<std::pair<int, int>> ranges;
    const char *status;
  } cases[] = {
      {{"A", "B", "C"}, {"A", "C"},
       {textRow(1, 30, "A"), textRow(2, 34, "B"), textRow(3, 30, "C")},
       {textRow(1, 30, "A"), "", textRow(2, 30, "C")}, {{1, 2}}, "Files have 1 difference"},
      {{"A", "C"}, {"A", "B", "C"},
       {textRow(1, 30, "A"), "", textRow(2, 30, "C")},
       {textRow(1, 30, "A"), textRow(2, 32, "B"), textRow(3, 30, "C")}, {{1, 2}}, "Files have 1 difference"},
      // Deleted and inserted at the top.
      {{"A", "B"}, {"B"}, {textRow(1, 34, "A"), textRow(2, 30, "B")}, {"", textRow(1, 30, "B")}, {{0, 1}},
       "Files have 1 difference"},
      {{"B"}, {"A", "B"}, {"", textRow(1, 30, "B")}, {textRow(1, 32, "A"), textRow(2, 30, "B")}, {{0, 1}},
       "Files have 1 difference"},
      // Two changed lines against five: five rows a side.
      {{"x", "p", "q", "y"}, {"x", "1", "2", "3", "4", "5", "y"},
       {textRow(1, 30, "x"), textRow(2, 30, "\033[31mp\033[30m"), textRow(3, 30, "\033[31mq\033[30m"), "", "", "",
        textRow(4, 30, "y")},
       {textRow(1, 30, "x"), textRow(2, 30, "\033[31m\033[45m1\033[30m\033[47m"),
        textRow(3, 30, "\033[31m\033[45m2\033[30m\033[47m"), textRow(4, 31, "3"), textRow(5, 31, "4"),
        textRow(6, 31, "5"), textRow(7, 30, "y")},
       {{1, 6}}, "Files have 1 difference"},
      // Three changes in a row of lines: counts and row ranges.
      {{"a", "b", "c", "d", "e"}, {"a", "c", "D", "e", "f"},
       {textRow(1, 30, "a"), textRow(2, 34, "b"), textRow(3, 30, "c"), textRow(4, 30, "\033[31md\033[30m"),
        textRow(5, 30, "e"), ""},
       {textRow(1, 30, "a"), "", textRow(2, 30, "c"), textRow(3, 30, "\033[31m\033[45mD\033[30m\033[47m"),
        textRow(4, 30, "e"), textRow(5, 32, "f")},
       {{1, 2}, {3, 4}, {5, 6}}, "Files have 3 differences"},
  };
  for (const Case &c : cases) {
    DiffDisplayWidget display;
    display.setTexts(c.left, c.right);
    EXPECT_EQ(rows(display.leftView()), c.leftRows) << c.left.join(",").toStdString();
    EXPECT_EQ(rows(display.rightView()), c.rightRows) << c.right.join(",").toStdString();
    QList<std::pair<int, int>> ranges;
    for (const DiffDisplayWidget::Difference &d : display.differences())
      ranges.append({d.first, d.end});
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_EQ(display.statusLabel()->text(), c.status);
  }
}

TEST_F(CompareWindows, CharacterHighlighting)
{
  struct Case {
    const char *left, *right, *leftRow, *rightRow;
  } cases[] = {
      {"abc", "abd", "ab\033[31mc\033[30m", "ab\033[31m\033[45md\033[30m\033[47m"},
      {"abc", "ab", "ab\033[31mc\033[30m", "ab"},
      {"ab", "abc", "ab", "ab\033[31m\033[45mc\033[30m\033[47m"},
      {"x = 1;", "x = 12;", "x = 1;", "x = 1\033[31m\033[45m2\033[30m\033[47m;"},
      // A word the comparison would cut into pieces is marked whole.
      {"int count = 0;", "int total = 0;", "int \033[31mcount\033[30m = 0;",
       "int \033[31m\033[45mtotal\033[30m\033[47m = 0;"},
      // The text's own escapes are shown, not obeyed.
      {"a\033[1mb", "ab", "a\033[31m\u241B[1m\033[30mb", "ab"},
  };
  for (const Case &c : cases) {
    QString l, r;
    DiffDisplayWidget::highlightPair(QString::fromUtf8(c.left), QString::fromUtf8(c.right), l, r);
    EXPECT_EQ(l, QString::fromUtf8(c.leftRow)) << c.left;
    EXPECT_EQ(r, QString::fromUtf8(c.rightRow)) << c.right;
  }
}

TEST_F(CompareWindows, NavigationAndMessages)
{
  DiffDisplayWidget display;
  display.resize(800, 300);
  display.show();
  QSignalSpy notes(&display, &DiffDisplayWidget::note);
  QSignalSpy messages(&display, &DiffDisplayWidget::message);
  QStringList left, right;
  for (int i = 0; i < 300; ++i)
    left.append(QStringLiteral("line %1").arg(i));
  right = left;
  right.removeAt(50);                          // deleted
  right.insert(150, QStringLiteral("new"));    // inserted
  right[250] = QStringLiteral("line 250 changed");
  display.setTexts(left, right);
  ASSERT_EQ(display.differenceCount(), 3);
  ASSERT_TRUE(waitFor(messages));
  EXPECT_EQ(messages.takeFirst().at(0).toString(), "Lines deleted");
  // The first difference is selected and centred in both views.
  for (DiffTextView *view : {display.leftView(), display.rightView()}) {
    EXPECT_EQ(view->selectionStart().line, 50);
    EXPECT_EQ(view->selectionEnd().line, 51);
    EXPECT_LE(view->topLine(), 50);
    EXPECT_GT(view->topLine() + view->visibleLines(), 51);
  }
  display.prevDifference();
  ASSERT_EQ(notes.count(), 1);
  EXPECT_EQ(notes.takeFirst().at(0).toString(), "No previous differences");
  display.nextDifference();
  EXPECT_EQ(messages.takeFirst().at(0).toString(), "Lines inserted");
  // Right line 151, one row further down for the filler of the deletion.
  EXPECT_EQ(display.rightView()->selectionStart().line, 151);
  EXPECT_EQ(display.leftView()->selectionStart().line, 151);
  EXPECT_EQ(display.rightView()->line(151), textRow(151, 32, "new"));
  EXPECT_EQ(display.leftView()->line(151), "");
  display.nextDifference();
  EXPECT_EQ(messages.takeFirst().at(0).toString(), "Lines changed");
  display.nextDifference();
  EXPECT_EQ(notes.takeFirst().at(0).toString(), "No more differences");
  EXPECT_EQ(display.currentDifference(), 2);

  // Scrolling one view moves the other.
  display.leftView()->setContentsPos(0, 120);
  EXPECT_EQ(display.rightView()->topLine(), display.leftView()->topLine());
  display.rightView()->setContentsPos(0, 10);
  EXPECT_EQ(display.leftView()->topLine(), 10);

  // The context menu offers the navigation by the count of differences.
  auto menuTexts = [](DiffTextView *view) {
    QMenu menu;
    view->addContextMenuItems(&menu);
    QStringList texts;
    for (QAction *a : menu.actions())
      if (!a->isSeparator())
        texts.append(a->text());
    return texts;
  };
  QStringList texts = menuTexts(display.leftView());
  EXPECT_TRUE(texts.contains("&Next Difference"));
  EXPECT_TRUE(texts.contains("P&revious Difference"));
  EXPECT_TRUE(texts.contains("&Locate Difference"));
  display.setTexts({"a"}, {"b"});
  texts = menuTexts(display.leftView());
  EXPECT_FALSE(texts.contains("&Next Difference"));
  EXPECT_TRUE(texts.contains("&Locate Difference"));
  display.setTexts({"a"}, {"a"});
  texts = menuTexts(display.leftView());
  EXPECT_FALSE(texts.contains("&Locate Difference"));
}

TEST_F(CompareWindows, LayoutsAndLegend)
{
  DiffDisplayWidget display;
  display.resize(700, 400);
  display.show();
  display.setTexts({"a", "b"}, {"a", "c"});
  QApplication::processEvents();
  EXPECT_TRUE(display.isSideBySide());
  EXPECT_LT(display.leftView()->geometry().right(), display.rightView()->geometry().left());
  EXPECT_EQ(display.rightView()->geometry().left() - display.leftView()->geometry().right() - 1, 15);
  display.viewAboveAndBelow();
  QApplication::processEvents();
  EXPECT_FALSE(display.isSideBySide());
  EXPECT_LT(display.leftView()->geometry().bottom(), display.rightView()->geometry().top());
  display.viewSideBySide();
  QApplication::processEvents();
  EXPECT_LT(display.leftView()->geometry().right(), display.rightView()->geometry().left());
  const QList<QLabel *> legend = display.legendLabels();
  ASSERT_EQ(legend.size(), 3);
  EXPECT_EQ(legend[0]->text(), QString(QChar(0x25A0)) + " Deleted");
  EXPECT_EQ(legend[1]->text(), QString(QChar(0x25A0)) + " Changed");
  EXPECT_EQ(legend[2]->text(), QString(QChar(0x25A0)) + " Inserted");
  EXPECT_EQ(legend[0]->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(legend[2]->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
  // The views' colour roles.
  EXPECT_EQ(display.leftView()->colour(1, 0), QColor(224, 0, 0));
  EXPECT_EQ(display.leftView()->colour(5, 1), QColor(255, 192, 192));
  EXPECT_EQ(display.leftView()->frameShape(), QFrame::Box);
}

TEST_F(CompareWindows, DocumentComparesFiles)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString a = dir.filePath("a.c"), b = dir.filePath("b.c"), crlf = dir.filePath("crlf.c");
  writeFile(a, "one\ntwo\nthree\n");
  writeFile(b, "one\nthree\n");
  writeFile(crlf, "one\r\ntwo\r\nthree\r\n");
  DiffDocument doc;
  QSignalSpy notes(&doc, &DiffDocument::note);
  QSignalSpy messages(&doc, &DiffDocument::message);
  EXPECT_EQ(doc.leftSelector()->objectName(), "diff-file1-line-edit:flat");
  EXPECT_EQ(doc.rightSelector()->objectName(), "diff-file2-line-edit:flat");
  EXPECT_EQ(doc.leftSelector()->lineEdit()->placeholderText(), "First file");
  EXPECT_EQ(doc.rightSelector()->lineEdit()->placeholderText(), "Second file");

  // A final line feed gives a last, empty line.
  QStringList lines;
  ASSERT_TRUE(DiffDocument::readLines(a, lines));
  EXPECT_EQ(lines, (QStringList{"one", "two", "three", ""}));
  // Text mode: a CRLF file reads as the LF one.
  ASSERT_TRUE(DiffDocument::readLines(crlf, lines));
  EXPECT_EQ(lines, (QStringList{"one", "two", "three", ""}));

  // A file compared with itself.
  doc.setLeftFileName(a);
  doc.setRightFileName(a);
  doc.recompare();
  EXPECT_EQ(doc.displayWidget()->differenceCount(), 0);
  ASSERT_EQ(notes.count(), 1);
  EXPECT_EQ(notes.takeFirst().at(0).toString(), "Files are identical");
  EXPECT_EQ(doc.displayWidget()->leftView()->lineCount(), 4);

  // Return in the first selector moves to the second and compares.
  doc.setRightFileName(b);
  QTest::keyClick(doc.leftSelector()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(doc.displayWidget()->differenceCount(), 1);
  EXPECT_EQ(doc.displayWidget()->leftLines(), (QStringList{"one", "two", "three", ""}));
  ASSERT_TRUE(waitFor(messages));
  EXPECT_EQ(messages.takeFirst().at(0).toString(), "Lines deleted");

  doc.swapFiles();
  EXPECT_EQ(doc.leftFileName(), b);
  EXPECT_EQ(doc.rightFileName(), a);
  ASSERT_TRUE(waitFor(messages));
  EXPECT_EQ(messages.takeFirst().at(0).toString(), "Lines inserted");

  // CRLF against LF: identical in text mode.
  doc.setLeftFileName(a);
  doc.setRightFileName(crlf);
  doc.refresh();
  EXPECT_EQ(doc.displayWidget()->differenceCount(), 0);

  // A missing file or an empty name leaves the display as it was.
  doc.setLeftFileName(a);
  doc.setRightFileName(b);
  doc.recompare();
  ASSERT_EQ(doc.displayWidget()->differenceCount(), 1);
  doc.setRightFileName(dir.filePath("missing.c"));
  doc.recompare();
  EXPECT_EQ(doc.displayWidget()->differenceCount(), 1);
  EXPECT_EQ(doc.displayWidget()->rightLines(), (QStringList{"one", "three", ""}));
  doc.setRightFileName(QString());
  doc.recompare();
  EXPECT_EQ(doc.displayWidget()->differenceCount(), 1);
}

namespace {
// A tool's exit status on two files (-1 when it doesn't run), and diff's
// change commands ("2c2", "3a4", "5,6d4") for them.
int exitStatus(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
    return -1;
  return p.exitCode();
}

int diffChangeCount(const QString &a, const QString &b)
{
  QProcess p;
  p.start(QStringLiteral("diff"), {a, b});
  if (!p.waitForFinished(60000))
    return -1;
  int count = 0;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
    if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
      ++count;
  return count;
}

QByteArray fileBytes(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}
} // namespace

// Files that are not UTF-8 text compare byte for byte: two Latin-1 files
// differing only in an accented letter differ, as cmp and diff find, and
// the status says the files were compared as ISO-8859-1.  A UTF-8 and a
// Latin-1 spelling of the same word differ too, and so does UTF-8 text
// with a byte-order mark from the same text without; which files are
// UTF-8 is what iconv accepts as UTF-8.
TEST_F(CompareWindows, FilesThatAreNotUtf8CompareByteForByte)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char *what;
    QByteArray left, right;
  } cases[] = {
    {"Latin-1 e-acute against e-grave", "caf\xe9\nend\n", "caf\xe8\nend\n"},
    {"the same Latin-1 bytes", "caf\xe9\nend\n", "caf\xe9\nend\n"},
    {"UTF-8 against Latin-1 spellings", "caf\xc3\xa9\nend\n", "caf\xe9\nend\n"},
    {"two UTF-8 spellings", "caf\xc3\xa9\nend\n", "caf\xc3\xa8\nend\n"},
    {"equal UTF-8 text", "caf\xc3\xa9\nend\n", "caf\xc3\xa9\nend\n"},
    {"a cut UTF-8 sequence against another", "x\xc3\ny\n", "x\xc2\ny\n"},
    {"Latin-1 in the second of three lines", "a\nb\xe4r\nc\n", "a\nb\xf6r\nc\n"},
    {"a byte-order mark on one side", "\xef\xbb\xbf" "caf\xc3\xa9\nend\n", "caf\xc3\xa9\nend\n"},
    {"byte-order marks on both sides", "\xef\xbb\xbf" "caf\xc3\xa9\nend\n", "\xef\xbb\xbf" "caf\xc3\xa9\nend\n"},
  };
  int index = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QString a = dir.filePath(QStringLiteral("left%1.txt").arg(index));
    const QString b = dir.filePath(QStringLiteral("right%1.txt").arg(index));
    ++index;
    writeFile(a, c.left);
    writeFile(b, c.right);
    const int cmp = exitStatus(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    ASSERT_TRUE(cmp == 0 || cmp == 1) << "needs cmp";
    const int changes = diffChangeCount(a, b);
    const auto utf8 = [](const QString &path) {
      return exitStatus(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                                  QStringLiteral("UTF-8"), path}) == 0;
    };
    const bool bothUtf8 = utf8(a) && utf8(b);

    DiffDocument doc;
    QSignalSpy notes(&doc, &DiffDocument::note);
    doc.setLeftFileName(a);
    doc.setRightFileName(b);
    doc.recompare();
    EXPECT_EQ(doc.displayWidget()->differenceCount() == 0, cmp == 0);
    EXPECT_EQ(doc.displayWidget()->differenceCount(), changes);
    EXPECT_EQ(doc.encoding(), bothUtf8 ? "UTF-8" : "ISO-8859-1");
    const QString status = doc.displayWidget()->statusLabel()->text();
    EXPECT_EQ(status.contains("ISO-8859-1"), !bothUtf8) << status.toStdString();
    EXPECT_EQ(status.startsWith(cmp == 0 ? "Files are identical" : "Files have "), true) << status.toStdString();
    if (cmp == 0) {
      ASSERT_EQ(notes.count(), 1);
      EXPECT_EQ(notes.at(0).at(0).toString(), status);
    }
  }
  // Shown as a user reads Latin-1: the letter itself, not a replacement.
  DiffDocument doc;
  doc.setLeftFileName(dir.filePath("left0.txt"));
  doc.setRightFileName(dir.filePath("right0.txt"));
  doc.recompare();
  EXPECT_EQ(doc.displayWidget()->leftLines().value(0), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(doc.displayWidget()->rightLines().value(0), QString::fromUtf8("caf\xc3\xa8"));
}

// Keeping a change between Latin-1 files, or UTF-8 files starting with a
// byte-order mark, writes the kept line's bytes into the other file and
// leaves every other byte: cmp then finds the two files equal.
TEST_F(CompareWindows, KeepingAChangeBetweenLatin1FilesKeepsTheirBytes)
{
  const struct {
    const char *what;
    QByteArray left, right;
    const char *encoding;
  } cases[] = {
    {"Latin-1", "na\xefve\r\nfa\xe7" "ade\r\n", "na\xefve\r\nfa\xe7" "ades\r\n", "ISO-8859-1"},
    {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" "na\xc3\xafve\nfa\xc3\xa7" "ade\n",
     "\xef\xbb\xbf" "na\xc3\xafve\nfa\xc3\xa7" "ades\n", "UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    const QByteArray left = c.left, right = c.right;
    writeFile(a, left);
    writeFile(b, right);
    DiffDocument doc;
    doc.setLeftFileName(a);
    doc.setRightFileName(b);
    doc.recompare();
    ASSERT_EQ(doc.displayWidget()->differenceCount(), 1);
    ASSERT_EQ(doc.encoding(), c.encoding);
    QMenu menu;
    doc.displayWidget()->leftView()->addContextMenuItems(&menu);
    QAction *keep = nullptr;
    for (QAction *action : menu.actions())
      if (action->text() == "&Keep Change")
        keep = action;
    ASSERT_NE(keep, nullptr);
    keep->trigger();
    EXPECT_EQ(exitStatus(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}), 0);
    EXPECT_EQ(fileBytes(b), left);
    EXPECT_EQ(fileBytes(a), left);
    EXPECT_EQ(doc.displayWidget()->differenceCount(), 0);
  }
}

TEST_F(CompareWindows, LineByLineComparison)
{
  struct Case {
    const char *left, *right, *leftOut, *rightOut;
    bool differs;
  } cases[] = {
      {"abc", "abd", "ab\033[31mc\033[30m", "ab\033[31md\033[30m", true},
      {"abc", "ab", "ab\033[31mc\033[30m", "ab\033[31m\033[30m", true},
      {"same", "same", "same", "same", false},
      {"a1b2c", "a9b8c", "a\033[31m1\033[30mb\033[31m2\033[30mc", "a\033[31m9\033[30mb\033[31m8\033[30mc", true},
      {"", "xy", "\033[31m\033[30m", "\033[31mxy\033[30m", true},
      // Outside Latin-1: question marks.
      {"\u20AC1", "?1", "?1", "?1", false},
  };
  for (const Case &c : cases) {
    SimpleTextDiffWidget widget(QStringLiteral("Expected"), QStringLiteral("Read back"));
    QString l, r;
    widget.compareLines(QString::fromUtf8(c.left), QString::fromUtf8(c.right), l, r);
    EXPECT_EQ(l, QString::fromUtf8(c.leftOut)) << c.left;
    EXPECT_EQ(r, QString::fromUtf8(c.rightOut)) << c.right;
    EXPECT_EQ(widget.differentLines().size(), c.differs ? 1 : 0) << c.left;
    EXPECT_EQ(widget.pairCount(), 1);
  }

  // Three lines against five: five rows a side, rows 4 and 5 differ
  // unless the right lines there are empty.
  SimpleTextDiffWidget widget(QStringLiteral("Expected"), QStringLiteral("Read back"));
  EXPECT_EQ(widget.leftView()->objectName(), "simple-text-diff-widget-left-view");
  EXPECT_EQ(widget.rightView()->objectName(), "simple-text-diff-widget-right-view");
  EXPECT_EQ(widget.leftView()->font().weight(), QFont::Bold);
  widget.append({"a", "b", "c"}, {"a", "B", "c", "d", ""});
  EXPECT_EQ(widget.leftView()->lineCount(), 5);
  EXPECT_EQ(widget.rightView()->lineCount(), 5);
  EXPECT_EQ(widget.differentLines(), (QList<int>{1, 3}));
  EXPECT_EQ(rows(widget.leftView()).at(4), "");
  // The ring of differing lines passes through none.
  EXPECT_EQ(widget.currentDifferentLine(), -1);
  widget.locateNextDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), 1);
  EXPECT_EQ(widget.leftView()->selectionStart().line, 1);
  EXPECT_EQ(widget.rightView()->selectionEnd().line, 2);
  widget.locateNextDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), 3);
  widget.locateNextDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), -1);
  widget.locatePreviousDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), 3);
  widget.locatePreviousDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), 1);
  widget.locatePreviousDifferentLine();
  EXPECT_EQ(widget.currentDifferentLine(), -1);
  // A second block goes below the first; its pairs count on.
  widget.append({"x"}, {"y"});
  EXPECT_EQ(widget.leftView()->lineCount(), 6);
  EXPECT_EQ(widget.differentLines(), (QList<int>{1, 3, 5}));
  EXPECT_EQ(widget.currentDifferentLine(), -1);
}

TEST_F(CompareWindows, SectionDump)
{
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i)
    bytes[i] = static_cast<unsigned char>(0xA0 + i);
  StandardLoadFileSection text(".text", 0x1000, 20, bytes);
  StandardLoadFileSection text2(".text", 0x2000, 2, bytes);
  StandardLoadFileSection data(".data", 0x20000000, 1, bytes);
  StandardLoadFileSection unnamed("", 0x3000, 1, bytes);
  QStringList out;
  formatSectionDump({&text}, 8, out);
  EXPECT_EQ(out, (QStringList{"\033[1;46;37m.text\033[22;30m",
                              "\033[45m00001000: A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF",
                              "\033[47m00001010: B0 B1 B2 B3", "\033[47m"}));
  // The name line only where the name changes.
  out.clear();
  formatSectionDump({&text, &text2, &data, &unnamed}, 4, out);
  EXPECT_EQ(out, (QStringList{"\033[1;46;37m.text\033[22;30m",
                              "\033[45m1000: A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF",
                              "\033[47m1010: B0 B1 B2 B3", "\033[47m", "\033[45m2000: A0 A1", "\033[47m",
                              "\033[1;46;37m.data\033[22;30m", "\033[45m20000000: A0", "\033[47m",
                              "\033[45m3000: A0", "\033[47m"}));
}

TEST_F(CompareWindows, VerifyDiffDialog)
{
  unsigned char expected[64], readBack[64];
  for (int i = 0; i < 64; ++i)
    expected[i] = readBack[i] = static_cast<unsigned char>(i * 7);
  readBack[21] = 0xFF;
  readBack[50] = 0x00;
  StandardLoadFileSection left(".text", 0x08000000, 64, expected);
  StandardLoadFileSection right(".text", 0x08000000, 64, readBack);
  std::unique_ptr<VerifyDiffDialog> dialog(
      new VerifyDiffDialog(QStringLiteral("Load file"), {&left}, QStringLiteral("Target memory"), {&right}, 8));
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_EQ(dialog->toolBar()->objectName(), "text-difference-toolbar");
  EXPECT_EQ(dialog->toolBar()->windowTitle(), "Text Difference Toolbar");
  struct Expected {
    QAction *action;
    const char *name, *iconText, *text, *tip;
  } actions[] = {
      {dialog->nextAction(), "verify-diff-dialog-next-difference", "Next Difference", "&Next Difference",
       "Display the next difference."},
      {dialog->previousAction(), "verify-diff-dialog-previous-difference", "Previous Difference",
       "&Previous Difference", "Display the previous difference."},
  };
  for (const Expected &e : actions) {
    EXPECT_EQ(e.action->objectName(), e.name);
    EXPECT_EQ(e.action->iconText(), e.iconText);
    EXPECT_EQ(e.action->text(), e.text);
    EXPECT_EQ(e.action->statusTip(), e.tip);
    EXPECT_TRUE(dialog->toolBar()->actions().contains(e.action));
  }
  SimpleTextDiffWidget *diff = dialog->diffWidget();
  // Title line, four dump lines, closing line; lines 2 and 4 differ.
  EXPECT_EQ(diff->leftView()->lineCount(), 6);
  EXPECT_EQ(diff->differentLines(), (QList<int>{2, 4}));
  dialog->resize(860, 300);
  dialog->show();
  // The constructor's first locate runs from the event loop.
  QTRY_COMPARE_WITH_TIMEOUT(diff->currentDifferentLine(), 2, 30000);
  dialog->nextAction()->trigger();
  EXPECT_EQ(diff->currentDifferentLine(), 4);
  QApplication::processEvents();
  // The selected line keeps its differing byte red in both views: byte 2
  // of the line (address, colon, then " XX" a byte) at columns 16 and 17.
  for (TextView *view : {diff->leftView(), diff->rightView()}) {
    SCOPED_TRACE(view->objectName().toStdString());
    const QImage shot = view->grab().toImage();
    const QRect r = view->textRect();
    const int top = r.top() + 2 + (4 - view->topLine()) * view->lineHeight();
    const auto cell = [&](int column) {
      return QRect(r.left() + 2 + (column - view->leftColumn()) * view->charWidth(), top, view->charWidth(),
                   view->lineHeight());
    };
    ASSERT_TRUE(shot.rect().contains(cell(17)));
    // Drawn as selected: the address's first cell has the selection's background.
    EXPECT_EQ(shot.pixelColor(cell(0).topLeft()), view->selectionBackground());
    int red = 0, redElsewhere = 0;
    for (int column : {16, 17, 13, 14}) {
      const QRect c = cell(column);
      for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
          const QColor p = shot.pixelColor(x, y);
          if (p.red() - std::max(p.green(), p.blue()) > 80)
            ++(column >= 16 ? red : redElsewhere);
        }
    }
    EXPECT_GT(red, 4) << "the differing byte is not red in the selected line";
    EXPECT_EQ(redElsewhere, 0) << "an equal byte is red";
  }
  save(dialog.get(), QStringLiteral("verify-diff-dialog.png"));
  dialog->previousAction()->trigger();
  EXPECT_EQ(diff->currentDifferentLine(), 2);
}

TEST_F(CompareWindows, CompareDocumentPicture)
{
  // Two versions of one of the IDE's own sources, from the history when
  // there is one.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  bool okOld = false, okNew = false;
  const QString path = QStringLiteral("gui/editor/CodeEdit.cpp");
  QProcess log;
  log.setWorkingDirectory(QStringLiteral(MORVALEN_TEST_DATA "/../../.."));
  log.start(QStringLiteral("git"), {QStringLiteral("log"), QStringLiteral("--format=%H"), QStringLiteral("-n"),
                                    QStringLiteral("2"), QStringLiteral("--"), path});
  const QStringList commits = log.waitForFinished(60000)
                                  ? QString::fromLatin1(log.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)
                                  : QStringList();
  QByteArray newer, older;
  if (commits.size() == 2) {
    newer = gitShow(commits[0], path, &okNew);
    older = gitShow(commits[1], path, &okOld);
  }
  if (!okNew || !okOld || older == newer || older.isEmpty()) {
    QFile f(QStringLiteral(MORVALEN_TEST_DATA "/../DiffDisplayWidget.cpp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    newer = f.readAll();
    older = newer;
    older.replace("namespace {", "namespace\n{");
    older.replace("emit note", "Q_EMIT note");
  }
  const QString a = dir.filePath("CodeEdit.cpp.orig"), b = dir.filePath("CodeEdit.cpp");
  writeFile(a, older);
  writeFile(b, newer);
  DiffDocument doc;
  QSignalSpy messages(&doc, &DiffDocument::message);
  doc.resize(1100, 640);
  doc.setLeftFileName(a);
  doc.setRightFileName(b);
  doc.show();
  doc.recompare();
  ASSERT_GT(doc.displayWidget()->differenceCount(), 0);
  ASSERT_TRUE(waitFor(messages));
  doc.nextDifference();
  QApplication::processEvents();
  save(&doc, QStringLiteral("compare-document.png"));
  doc.viewAboveAndBelow();
  QApplication::processEvents();
  save(&doc, QStringLiteral("compare-document-above-below.png"));
}
