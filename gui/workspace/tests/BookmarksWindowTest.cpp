#include "BookmarksWindow.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "PaletteStrip.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"
#include "TolmToolButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>

namespace {

// Flattens a menu into strings that can be compared in order: "-" for a separator, "[palette]" for
// a colour strip, otherwise the action's text.
QStringList menuTexts(QMenu *menu)
{
  QStringList texts;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator())
      texts << QStringLiteral("-");
    else if (auto *w = qobject_cast<QWidgetAction *>(a); w && qobject_cast<PaletteStrip *>(w->defaultWidget()))
      texts << QStringLiteral("[palette]");
    else
      texts << a->text();
  }
  return texts;
}

QDomElement session(QDomDocument &doc, int count)
{
  QDomElement root = doc.createElement(QStringLiteral("Bookmarks"));
  doc.appendChild(root);
  for (int i = 0; i < count; ++i) {
    QDomElement e = doc.createElement(QStringLiteral("BookmarkItem"));
    e.setAttribute(QStringLiteral("path"), QStringLiteral("/work/blinky/src/file%1.c").arg(i));
    e.setAttribute(QStringLiteral("line"), i * 10);
    e.setAttribute(QStringLiteral("column"), 0);
    // Even items are Blue and odd ones Red, so the first saved item is expected to be Blue.
    e.setAttribute(QStringLiteral("fill"), i % 2 ? QStringLiteral("Red") : QStringLiteral("Blue"));
    e.setAttribute(QStringLiteral("text"), QStringLiteral("line %1").arg(i * 10 + 1));
    root.appendChild(e);
  }
  return root;
}

} // namespace

TEST(BookmarksWindowParts, SessionMenusClearingAndTheDefaultFill)
{
  testApplication();
  int asked = 0;
  // Answers message boxes without showing them. The previous answerer is put back at the end,
  // since this one refers to a local counter.
  const TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &) {
    ++asked;
    return 2; // refuse
  });
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings;
    settings.setSaveEnabled(false);
    settings.defineSettings();
    QMainWindow frame;
    BookmarksWindow w(&frame);
    EXPECT_EQ(w.listView()->headerItem()->text(1), QStringLiteral("File Location"));

    // Three bookmarks restored after five: exactly three rows, no question.
    QDomDocument five, three;
    w.restoreSession(session(five, 5));
    EXPECT_EQ(w.listView()->topLevelItemCount(), 5);
    // Five rows become three, so restoring replaces the list and does not append to it.
    w.restoreSession(session(three, 3));
    EXPECT_EQ(w.listView()->topLevelItemCount(), 3);
    EXPECT_EQ(asked, 0);
    // A round trip keeps the rows.
    QDomDocument saved;
    QDomElement out = saved.createElement(QStringLiteral("Bookmarks"));
    saved.appendChild(out);
    w.saveSession(out);
    EXPECT_EQ(out.childNodes().size(), 3);
    EXPECT_EQ(out.firstChildElement().attribute(QStringLiteral("fill")), QStringLiteral("Blue"));

    // A bookmark on the first line shows line 1 in the edit dialog's bookmark.
    EXPECT_EQ(w.bookmarkForEdit(0).line(), 1);
    EXPECT_EQ(w.bookmarkForEdit(0).title(), QStringLiteral("line 1"));
    // There is no row 7, and the result is an empty bookmark.
    EXPECT_EQ(w.bookmarkForEdit(7).location(), QString());

    // The colour column offers only the palette; the text column the commands and the flag submenu.
    QTreeWidgetItem *row = w.listView()->topLevelItem(1);
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> colour(w.contextMenuFor(row, 0));
    ASSERT_TRUE(colour);
    EXPECT_EQ(menuTexts(colour.get()), QStringList{QStringLiteral("[palette]")});
    std::unique_ptr<QMenu> text(w.contextMenuFor(row, 2));
    ASSERT_TRUE(text);
    const QStringList items = menuTexts(text.get());
    // Stops the test here if the size is wrong, because the next lines index up to item 4.
    ASSERT_EQ(items.size(), 5) << items.join('|');
    EXPECT_EQ(items[2], QStringLiteral("-"));
    EXPECT_EQ(items[4], QStringLiteral("Fla&g"));
    QMenu *flag = text->actions()[4]->menu();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(menuTexts(flag), QStringList{QStringLiteral("[palette]")});
    EXPECT_EQ(w.contextMenuFor(nullptr, 1), nullptr);

    // Clearing asks; refused, nothing goes; with the setting off, all go
    // without a question, each telling its editor.
    w.clearAllBookmarks();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.listView()->topLevelItemCount(), 3);
    w.autoconfirmSetting()->setPropertyValue(QStringLiteral("No"));
    QSignalSpy removed(&w, &BookmarksWindow::bookmarkRemoved);
    w.clearAllBookmarks();
    // The count is still 1, so the second clearing did not ask.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.listView()->topLevelItemCount(), 0);
    EXPECT_EQ(removed.size(), 3);

    // The default fill button follows the setting at once.
    const qint64 before = w.defaultFillButton()->icon().pixmap(16, 16).toImage().pixel(8, 8);
    EXPECT_EQ(w.defaultFillButton()->toolTip(), QStringLiteral("Default Bookmark Fill"));
    w.setDefaultBookmarkFill(QStringLiteral("Red"));
    EXPECT_EQ(settings.option(QStringLiteral("Environment/Bookmark Default Fill"))->propertyValue(), QStringLiteral("Red"));
    const qint64 after = w.defaultFillButton()->icon().pixmap(16, 16).toImage().pixel(8, 8);
    EXPECT_NE(before, after);

    w.restoreSession(session(five, 5));
    // Without a parent the window can be shown and grabbed on its own, as the frame is never
    // shown.
    w.setParent(nullptr);
    w.resize(420, 200);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.grab().save(screensDirectory() + "/bookmarks-window-session.png"));
  }
  EnvironmentSettings::setRootUserDirectory(QString());
  TolmMessageBox::setAnswerer(previous);
}
