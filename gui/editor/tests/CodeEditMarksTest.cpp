// The icon column and the mark bands: bookmark swatches, the breakpoint
// kinds, the place mark, diagnostics and the execution arrow, each centred
// in its row, later marks over earlier ones; the bands of bookmarked,
// breakpoint and execution lines with and without an icon column.

#include "CodeEdit.h"
#include "CodeEditMarks.h"
#include "TolmLinearGradient.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMap>
#include <QPainter>
#include <QTest>

namespace {

// An editor whose breakpoint kinds come from a table.
class MarkedEdit : public CodeEdit {
public:
  QMap<int, QPair<int, bool>> states; // line -> kind, trace point
  int breakpointState(int line, bool *alternative) override {
    const QPair<int, bool> s = states.value(line, {1, false});
    if (alternative) *alternative = s.second;
    return s.first;
  }
};

struct Marked {
  QApplication *application = testApplication();
  MarkedEdit edit;
  Marked() {
    edit.resize(520, 300);
    edit.setHighlightCursorLine(false);
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << QStringLiteral("int line%1 = %1;").arg(i);
    edit.document()->setText(lines.join('\n'));
    edit.document()->setCaret(11, 0);
    edit.show();
    QApplication::processEvents();
  }
  QImage shot() {
    QApplication::processEvents();
    return edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect iconCell(int row) const { return QRect(0, row * edit.lineHeight(), edit.iconGutterWidth(), edit.lineHeight()); }
};

// What the icon column of a row must show: the gutter's colour with the
// icons drawn over it in order, each centred.
QImage expectedCell(const QSize &size, const QColor &gutter, const QList<QPixmap> &icons) {
  QImage cell(size, QImage::Format_RGB32);
  cell.fill(gutter);
  QPainter p(&cell);
  for (const QPixmap &icon : icons) {
    const QPixmap pm = CodeEditMarks::fitted(icon, size.height());
    p.drawPixmap((size.width() - pm.width()) / 2, (size.height() - pm.height()) / 2, pm);
  }
  return cell;
}

enum Expect { None = -1 };

struct IconCase {
  const char *name;
  int flags;         // the line's flags
  int state;         // breakpoint kind
  bool trace;        // second icon set
  bool execution;    // the execution line
  bool diagnostics;  // diagnostic icons on
  QList<int> icons;  // CodeEditMarks icons in drawing order; 100 + n: swatch of fill n
};

QList<QPixmap> pixmaps(const QList<int> &icons) {
  QList<QPixmap> out;
  for (int i : icons)
    out << (i >= 100 ? CodeEditMarks::bookmarkSwatch(i - 100) : CodeEditMarks::pixmap(CodeEditMarks::Icon(i)));
  return out;
}

} // namespace

TEST(CodeEditMarks, TheIconColumnShowsEachMarkCentredInItsRow) {
  using namespace CodeEditMarks;
  const int green = TolmLinearGradient::Green, blue = TolmLinearGradient::Blue;
  const IconCase cases[] = {
      {"plain line", 0, 1, false, false, false, {}},
      {"unknown kind is none", 0, -1, false, false, false, {}},
      {"green bookmark", CodeEditBuffer::Bookmarked | (green << 16), 1, false, false, false, {100 + green}},
      {"bookmark without colour has no swatch", CodeEditBuffer::Bookmarked, 1, false, false, false, {}},
      {"enabled breakpoint", 0, 2, false, false, false, {BreakpointEnabled}},
      {"disabled breakpoint", 0, 3, false, false, false, {BreakpointDisabled}},
      {"breakpoint that can't be set", 0, 4, false, false, false, {BreakpointInvalid}},
      {"enabled trace point", 0, 2, true, false, false, {TraceEnabled}},
      {"disabled trace point", 0, 3, true, false, false, {TraceDisabled}},
      {"a line that takes a breakpoint", 0, 0, false, false, false, {Place}},
      {"error with diagnostics off", CodeEditBuffer::BuildError, 1, false, false, false, {}},
      {"error", CodeEditBuffer::BuildError, 1, false, false, true, {Error}},
      {"warning", CodeEditBuffer::BuildWarning, 1, false, false, true, {Warning}},
      {"error wins over warning", CodeEditBuffer::BuildError | CodeEditBuffer::BuildWarning, 1, false, false, true,
       {Error}},
      {"execution line", 0, 1, false, true, false, {ExecutionArrow}},
      {"everything, in order", CodeEditBuffer::Bookmarked | (blue << 16) | CodeEditBuffer::BuildWarning, 2, false,
       true, true, {100 + blue, BreakpointEnabled, Warning, ExecutionArrow}},
  };
  for (const IconCase &c : cases) {
    Marked m;
    const int row = 3;
    m.edit.document()->buffer().setLineFlags(row, c.flags);
    m.edit.states[row] = {c.state, c.trace};
    m.edit.setDiagnosticIcons(c.diagnostics);
    m.edit.setExecutionLine(c.execution ? row : -1);
    const QImage shot = m.shot();
    const QRect cell = m.iconCell(row);
    const QColor gutter = m.edit.palette().color(QPalette::Midlight);
    EXPECT_EQ(shot.copy(cell), expectedCell(cell.size(), gutter, pixmaps(c.icons))) << c.name;
    // The rows around it stay bare.
    EXPECT_EQ(shot.copy(m.iconCell(row - 1)), expectedCell(cell.size(), gutter, {})) << c.name;
    EXPECT_EQ(shot.copy(m.iconCell(row + 1)), expectedCell(cell.size(), gutter, {})) << c.name;
    if (c.name == std::string("everything, in order"))
      shot.save(screensDirectory() + "/editor-marks.png");
  }
}

// The icons are told apart by their centres as a user tells them apart.
TEST(CodeEditMarks, TheIconsLookLikeTheirKinds) {
  using namespace CodeEditMarks;
  struct Look {
    Icon icon;
    const char *name;
    bool (*matches)(QColor);
  };
  const Look looks[] = {
      {BreakpointEnabled, "enabled: red", [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }},
      {BreakpointDisabled, "disabled: hollow", [](QColor c) { return c == QColor(Qt::white); }},
      {BreakpointInvalid, "invalid: dull bar", [](QColor c) { return c.red() < 170 && c.red() > 100 && c.green() < c.red(); }},
      {ExecutionArrow, "arrow: yellow", [](QColor c) { return c.red() > 200 && c.green() > 190 && c.blue() < 100; }},
      {Error, "error: white cross", [](QColor c) { return c == QColor(Qt::white); }},
      {Warning, "warning: black mark", [](QColor c) { return c == QColor(Qt::black); }},
  };
  testApplication();
  for (const Look &l : looks) {
    const QImage img = pixmap(l.icon).toImage();
    ASSERT_EQ(img.size(), QSize(16, 16)) << l.name;
    EXPECT_TRUE(l.matches(img.pixelColor(8, 8))) << l.name << " " << img.pixelColor(8, 8).name().toStdString();
    EXPECT_EQ(img.pixelColor(8, 8).rgb(), centreColour(l.icon).rgb()) << l.name;
    // Each icon leaves its corners clear.
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << l.name;
  }
  // The error icon is red around its cross.
  const QColor ring = pixmap(Error).toImage().pixelColor(8, 3);
  EXPECT_TRUE(ring.red() > 180 && ring.green() < 90) << ring.name().toStdString();
  // A swatch is the colour's gradient: its middle row is the gradient's
  // colour there.
  const QImage swatch = bookmarkSwatch(TolmLinearGradient::Green).toImage();
  const QImage reference = roundedGradientImage(TolmLinearGradient(TolmLinearGradient::Green), 16, 16);
  EXPECT_EQ(swatch.pixelColor(8, 8), reference.pixelColor(8, 8));
  EXPECT_NE(swatch.pixelColor(8, 8), bookmarkSwatch(TolmLinearGradient::Red).toImage().pixelColor(8, 8));
}

namespace {
struct BandCase {
  const char *name;
  int gutter;            // icon column width
  bool highlightMarks;   // highlight bookmarked and breakpoint lines
  int flags, state;
  bool execution, focused;
  QColor band;           // expected colour in the text area, invalid = the background
};
} // namespace

TEST(CodeEditMarks, MarkBandsFollowTheIconColumnAndTheHighlightSettings) {
  const QColor cyan("#00FFFF"), pink("#FFC0C0"), focused(0xbc, 0xff, 0xba), unfocused(0xea, 0xff, 0xee);
  const BandCase cases[] = {
      {"bookmark, icon column", 30, false, CodeEditBuffer::Bookmarked | (5 << 16), 1, false, false, QColor()},
      {"bookmark, icon column, highlighted", 30, true, CodeEditBuffer::Bookmarked | (5 << 16), 1, false, false, cyan},
      {"bookmark, no icon column", 0, false, CodeEditBuffer::Bookmarked, 1, false, false, cyan},
      {"breakpoint, icon column", 30, false, 0, 2, false, false, QColor()},
      {"breakpoint, icon column, highlighted", 30, true, 0, 2, false, false, pink},
      {"breakpoint, no icon column", 0, false, 0, 2, false, false, pink},
      {"disabled breakpoint is not banded", 0, false, 0, 3, false, false, QColor()},
      {"execution, focused", 30, false, 0, 1, true, true, focused},
      {"execution, not focused", 30, false, 0, 1, true, false, unfocused},
      {"execution over a breakpoint band", 0, false, 0, 2, true, false, unfocused},
      {"execution, no icon column", 0, false, 0, 1, true, true, focused},
  };
  for (const BandCase &c : cases) {
    Marked m;
    m.edit.setIconGutterWidth(c.gutter);
    m.edit.setHighlightBookmarkedLines(c.highlightMarks);
    m.edit.setHighlightBreakpointLines(c.highlightMarks);
    m.edit.setExecutionLineColours(focused, unfocused);
    const int row = 4;
    m.edit.document()->buffer().setLineFlags(row, c.flags);
    m.edit.states[row] = {c.state, false};
    m.edit.setExecutionLine(c.execution ? row : -1);
    if (c.focused) {
      m.edit.activateWindow();
      m.edit.setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return m.edit.hasFocus(); }, 30000)) << c.name;
    } else {
      m.edit.clearFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !m.edit.hasFocus(); }, 30000)) << c.name;
    }
    const QImage shot = m.shot();
    const QColor base = m.edit.palette().color(QPalette::Base);
    const int x = m.edit.textAreaWidth() - 20, lh = m.edit.lineHeight();
    const QColor expected = c.band.isValid() ? c.band : base;
    EXPECT_EQ(shot.pixelColor(x, row * lh + lh / 2), expected) << c.name;
    // The whole row from the text column on, and not the rows around it.
    EXPECT_EQ(shot.pixelColor(m.edit.gutterWidth(), row * lh + 1), expected) << c.name;
    EXPECT_EQ(shot.pixelColor(x, (row + 1) * lh + lh / 2), base) << c.name;
    EXPECT_EQ(shot.pixelColor(x, (row - 1) * lh + lh / 2), base) << c.name;
  }
}

// A picture of the editor on one of our own sources with every kind of mark.
TEST(CodeEditMarks, Picture) {
  Marked m;
  m.edit.resize(760, 420);
  QFile f(QStringLiteral(MORVALEN_TEST_DATA "/../CodeEditMarks.cpp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  m.edit.document()->setText(QString::fromUtf8(f.readAll()));
  m.edit.setDiagnosticIcons(true);
  m.edit.setHighlightBreakpointLines(true);
  CodeEditBuffer &b = m.edit.document()->buffer();
  m.edit.setLineBookmark(1, TolmLinearGradient::Blue);
  m.edit.setLineBookmark(3, TolmLinearGradient::Orange);
  for (int l : {5, 6, 7, 8, 9, 10}) m.edit.states[l] = {0, false};
  m.edit.states[6] = {2, false};
  m.edit.states[8] = {3, false};
  m.edit.states[10] = {4, false};
  m.edit.states[12] = {2, true};
  b.setLineFlags(14, CodeEditBuffer::BuildError);
  b.setLineFlags(16, CodeEditBuffer::BuildWarning);
  m.edit.setExecutionLine(18);
  m.edit.document()->setCaret(18, 0);
  const QImage shot = m.shot();
  ASSERT_TRUE(shot.save(screensDirectory() + "/editor-gutter-marks.png"));
  shot.save(QStringLiteral(MORVALEN_BUILD_DIR "/screens/editor-rest/editor-gutter-marks.png"));
}
