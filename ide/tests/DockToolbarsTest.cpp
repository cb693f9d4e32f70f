// The tool strips of the dock windows as the View menu shows and hides them:
// every window that has a strip follows the command, each through its own
// "Dock Toolbar" setting, and a window made again later starts as the user
// left it.
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"
#include "Settings.h"
#include "WidgetStrip.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

class DockToolbars : public SampleSolutionTest
{
protected:
  // The entry of the menu bar's View menu that runs the command.
  QAction *viewEntry(const char *name) const
  {
    for (QAction *top : window_->menuBar()->actions())
      if (top->text().trimmed() == "&View" && top->menu())
        for (QAction *a : top->menu()->actions())
          if (a->objectName() == name)
            return a;
    return nullptr;
  }

  // "caption=shown" or "caption=hidden" for every dock window with a strip.
  QStringList strips() const
  {
    QStringList list;
    for (TolmDockWindow *dock : window_->findChildren<TolmDockWindow *>())
      if (dock->hasToolStrip())
        list << dock->caption() + (dock->toolStrip()->isHidden() ? "=hidden" : "=shown");
    list.sort();
    return list;
  }

  static QStringList all(const QStringList &list, const QString &state)
  {
    QStringList out;
    for (const QString &entry : list)
      out << entry.section('=', 0, 0) + "=" + state;
    return out;
  }

  // What the settings file holds for the window; a value equal to the
  // default ("Yes") is not written.
  QString storedSetting(const QString &caption) const
  {
    return settings_->settingsFile(1)->value("Environment/" + caption + "/Dock Toolbar", "Yes");
  }
};

TEST_F(DockToolbars, TheViewMenuHidesAndShowsEveryDockWindowsToolStripAndTheChoiceOutlivesTheWindow)
{
  const QStringList before = strips();
  // The Output and Windows windows build their strips with their contents.
  ASSERT_TRUE(before.contains("Output=shown")) << before.join(", ").toStdString();
  ASSERT_TRUE(before.contains("Windows=shown")) << before.join(", ").toStdString();
  EXPECT_EQ(before, all(before, "shown"));

  struct Step
  {
    const char *command;
    const char *state;
    const char *stored;
  };
  const Step steps[] = {
      {"ViewHideDockToolbars", "hidden", "No"},
      {"ViewShowDockToolbars", "shown", "Yes"},
      {"ViewHideDockToolbars", "hidden", "No"},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.command);
    QAction *entry = viewEntry(step.command);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(strips(), all(before, step.state));
    EXPECT_EQ(storedSetting("Output"), step.stored);
    EXPECT_EQ(storedSetting("Windows"), step.stored);
  }

  // The main window made again, as at the next start, keeps the strips
  // hidden; Show brings them back there too.
  delete window_;
  window_ = makeMainWindow(builder_);
  window_->setPerspective("Standard");
  EXPECT_EQ(strips(), all(before, "hidden"));
  viewEntry("ViewShowDockToolbars")->trigger();
  EXPECT_EQ(strips(), all(before, "shown"));
}

} // namespace
