// "Application Monospace Font": the data views of the running IDE (the
// Memory window, the file comparison's views and the binary editor) take
// the font saved in the settings when the window is made, and take a new
// one from Tools > Options at once, open views included.
#include "BinaryEdit.h"
#include "DiffDocument.h"
#include "DiffTextView.h"
#include "IdeTestFixture.h"
#include "MemoryWindow.h"
#include "MemoryWindowView.h"
#include "OptionsDialogDriver.h"
#include "PaintHelpers.h"
#include "Path.h"
#include "TolmCodeEdit.h"

#include <QFile>
#include <QFont>
#include <QTest>

namespace {

const char monospaceKey[] = "Environment/Application Monospace Font";

class MonospaceFont : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    previous_ = fixedPitchFont();
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::No); })));
  }
  void TearDown() override
  {
    tearDownIde();
    setFixedPitchFont(previous_);
  }

  // The fonts of the views as the user has them open, one name a view.
  QList<QPair<QString, QFont>> viewFonts()
  {
    QList<QPair<QString, QFont>> fonts;
    if (auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1")))
      fonts << qMakePair(QStringLiteral("memory"), memory->view()->font());
    for (QWidget *editor : window_->editors())
      if (auto *document = qobject_cast<DiffDocument *>(editor))
        for (DiffTextView *view : document->findChildren<DiffTextView *>())
          fonts << qMakePair(QStringLiteral("comparison"), view->font());
    for (QWidget *editor : window_->binaryEditors())
      if (auto *binary = qobject_cast<BinaryEdit *>(editor))
        fonts << qMakePair(QStringLiteral("binary"), binary->font());
    return fonts;
  }

  // File > New File Comparison, as the menu runs it.
  void newComparison()
  {
    QAction *action = command("NewFileComparison");
    ASSERT_NE(action, nullptr);
    window_->focusEdit(text_);
    QCoreApplication::processEvents();
    window_->updateGUI();
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
  }

  void openViews()
  {
    // A comparison is made beside an open editor, as from the File menu.
    const QString source = root_.filePath("main.c");
    QFile text(source);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("int main(void)\n{\n  return 0;\n}\n");
    text.close();
    window_->show();
    text_ = window_->openTextFile(Path(source));
    ASSERT_NE(text_, nullptr);
    auto *memory = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
    ASSERT_NE(memory, nullptr);
    memory->showWindow();
    ASSERT_NO_FATAL_FAILURE(newComparison());
    const QString path = root_.filePath("bytes.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02\x03\x04", 4);
    file.close();
    ASSERT_NE(window_->openBinaryFile(Path(path)), nullptr);
    QCoreApplication::processEvents();
  }

  // Every view shows the family and size of the font.
  void expectViewsIn(const QFont &font)
  {
    const QList<QPair<QString, QFont>> fonts = viewFonts();
    QStringList kinds;
    for (const auto &pair : fonts) {
      kinds << pair.first;
      EXPECT_EQ(pair.second.family(), font.family()) << pair.first.toStdString();
      EXPECT_EQ(pair.second.pointSize(), font.pointSize()) << pair.first.toStdString();
    }
    QStringList editors;
    for (QWidget *editor : window_->editors())
      editors << editor->metaObject()->className();
    EXPECT_TRUE(kinds.contains("memory") && kinds.contains("comparison") && kinds.contains("binary"))
      << kinds.join(", ").toStdString() << " among the editors " << editors.join(", ").toStdString();
  }

  QStringList boxes_;
  QFont previous_;
  TolmCodeEdit *text_ = nullptr;
};

} // namespace

TEST_F(MonospaceFont, TheDataViewsFollowTheApplicationMonospaceFont)
{
  // An installed fixed-pitch family in two sizes the views do not use
  // by default, so that each step shows.
  const QString family = findFixedPitchFont(10).family();
  const QFont saved(family, 19), chosen(family, 23);
  EnvironmentSettings::instance()->setSetting(monospaceKey, saved.toString());
  makeWindow();
  ASSERT_NO_FATAL_FAILURE(openViews());
  {
    SCOPED_TRACE("at start-up");
    expectViewsIn(saved);
  }
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{monospaceKey, chosen.toString()}}));
  EXPECT_EQ(EnvironmentSettings::instance()->option(monospaceKey)->valueText(), chosen.toString());
  {
    SCOPED_TRACE("after Tools > Options");
    expectViewsIn(chosen);
  }
  // The new font applies at once: no restart is asked for.
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
  // A view opened afterwards has it too.
  const QString later = root_.filePath("later.bin");
  QFile file(later);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\x05\x06", 2);
  file.close();
  auto *binary = qobject_cast<BinaryEdit *>(window_->openBinaryFile(Path(later)));
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(binary->font().family(), chosen.family());
  EXPECT_EQ(binary->font().pointSize(), chosen.pointSize());
}
