// The bands of the cursor line and the execution line take the colour
// scheme's colours: every built-in scheme, with and without its own
// colours for them.

#include "EditorColorScheme.h"
#include "TolmCodeEdit.h"

#include "GuiTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
// Qt allows one application object per process, so an existing one is reused and a new one is made
// only when no test has done so yet.
QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  return testApplication();
}
} // namespace

TEST(CodeEditSchemeBands, CursorAndExecutionLinesInEveryBuiltInScheme) {
  application();
  // A copy, because the loop assigns through the reference current() returns; the last line puts
  // this scheme back for later tests.
  const EditorColorScheme kept = EditorColorScheme::current();
  const QList<EditorColorScheme> schemes = EditorColorScheme::builtIn();
  ASSERT_GE(schemes.size(), 3);
  bool sawDarkBand = false;
  for (const EditorColorScheme &scheme : schemes) {
    // Set before the editor is built, so that it is constructed and painted under this scheme.
    EditorColorScheme::current() = scheme;
    TolmCodeEdit edit;
    edit.resize(500, 260);
    edit.setText("a\nb\nc\nd\ne\nf\n");
    edit.document()->setCaret(2, 0);
    edit.setExecutionLine(4);
    edit.show();
    QApplication::processEvents();
    edit.clearFocus();
    QApplication::processEvents();
    const QImage shot = edit.grab().toImage();
    // Near the right end of the text area, clear of the one-letter lines, so the pixel shows the
    // band and not a glyph. Rows count from 0: with a line height of 16, the caret's row 2 is
    // sampled at y = 33.
    const int x = edit.textAreaWidth() - 10, lh = edit.lineHeight();
    const QColor background = scheme.entries[EditorColorScheme::Background].text.isValid()
                                  ? scheme.entries[EditorColorScheme::Background].text
                                  : QColor(Qt::white);
    const QColor cursor = scheme.entries[EditorColorScheme::CursorLine].text;
    EXPECT_EQ(shot.pixelColor(x, 2 * lh + 1), cursor.isValid() ? cursor : QColor(0xee, 0xf3, 0xfb))
        << scheme.name.toStdString();
    // Makes sure the list holds at least one scheme with a dark cursor band of its own, so the
    // loop has not compared light bands alone.
    sawDarkBand = sawDarkBand || (cursor.isValid() && cursor.lightness() < 100);
    // Not focused: the non-focused execution colour, or no band at all.
    const QColor execution = scheme.entries[21].text;
    EXPECT_EQ(shot.pixelColor(x, 4 * lh + 1), execution.isValid() ? execution : background) << scheme.name.toStdString();
    // Row 3 lies between the two bands and must stay plain, which shows that neither spills over.
    EXPECT_EQ(shot.pixelColor(x, 3 * lh + 1), background) << scheme.name.toStdString();
    if (scheme.name == "Morvalen Dark") shot.save(screensDirectory() + "/code-edit-dark-bands.png");
  }
  EXPECT_TRUE(sawDarkBand);
  EditorColorScheme::current() = kept;
}
