// The selection in the build log's text page takes the editors' Selection
// colour as soon as the colour scheme setting changes (the scheme page of
// Tools › Options writes that setting on OK); with the colour unset again
// the logs go back to their own dark blue.
#include "BuildLog.h"
#include "EditorColorScheme.h"
#include "EnvironmentSettings.h"
#include "IdeTestFixture.h"
#include "OutputWindow.h"
#include "StringListText.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class LogSelectionColour : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); });
    makeWindow();
  }
  void TearDown() override
  {
    settings_->setSetting(QStringLiteral("Text Editor/Color Scheme V4"), QString());
    tearDownIde();
  }

  // How often the colour fills the grabbed text page.
  static int pixelsOf(const QImage &image, const QColor &colour)
  {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += QColor(image.pixel(x, y)) == colour;
    return n;
  }
};

TEST_F(LogSelectionColour, TheSelectionTakesTheSchemesSelectionColour)
{
  BuildLog *log = window_->buildLog();
  ASSERT_NE(log, nullptr);
  OutputLog *text = log->textLog();
  ASSERT_NE(text, nullptr);
  // The transcript shown as text, with the focus (a log shows its
  // selection while it has the focus).
  window_->resize(1000, 700);
  window_->show();
  QApplication::setActiveWindow(window_);
  OutputWindow *output = window_->outputWindow();
  ASSERT_NE(output, nullptr);
  output->showLog(QStringLiteral("&Transcript"));
  output->showWindow();
  log->showView(1);
  text->append(QStringLiteral("arm-none-eabi-gcc -c main.c -o main.o\n"));
  text->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(text->isVisible());
  ASSERT_TRUE(text->hasFocus());
  text->selectAll();

  const struct
  {
    const char *what;
    QColor selection; // invalid: unset
    QColor shown;
  } rows[] = {{"green", QColor(0, 160, 0), QColor(0, 160, 0)},
              {"orange", QColor(255, 128, 0), QColor(255, 128, 0)},
              {"unset", QColor(), QColor(Qt::darkBlue)}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    EditorColorScheme scheme = EditorColorScheme::builtIn().front();
    scheme.entries[EditorColorScheme::Selection].text = row.selection;
    settings_->setSetting(QStringLiteral("Text Editor/Color Scheme V4"), joinStringList(scheme.write()));
    QApplication::processEvents();
    const QImage image = text->grab().toImage();
    // The selected characters' cells are filled with the colour.
    EXPECT_GT(pixelsOf(image, row.shown), 100);
    for (const auto &other : rows)
      if (other.shown != row.shown)
        EXPECT_EQ(pixelsOf(image, other.shown), 0) << other.what;
  }
}

} // namespace
