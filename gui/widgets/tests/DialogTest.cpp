#include "DialogTestHelpers.h"
#include "DisclosurePanel.h"
#include "EnvironmentPropertyValue.h"
#include "GuiText.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "MessageBoxTitleLabel.h"
#include "TestApplication.h"
#include "TolmDialog.h"
#include "TolmFrame.h"

#include <QFile>
#include <QVBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct RowCase {
  const char *what;
  int code0, code1, code2;
  QStringList texts;
  int defaultIndex, escapeIndex;
};

QStringList rowTexts(const TolmDialog &d) {
  QStringList out;
  for (int i = 0; i < 3; ++i)
    if (QPushButton *b = d.buttonAt(i))
      out << b->text() + "=" + b->objectName();
  return out;
}
}  // namespace

TEST(TolmDialog, ButtonRowFromCodes) {
  testApplication();
  const RowCase cases[] = {
      {"no codes", 0, 0, 0, {"OK=button1"}, -1, -1},
      {"yes default, no escape", 0x103, 0x204, 0, {"&Yes=button1", "&No=button2"}, 0, 1},
      {"third without second", 1, 0, 2, {"OK=button1"}, -1, -1},
      {"second without first", 0, 3, 0, {"OK=button1"}, -1, -1},
      {"later default wins", 0x101, 0x102, 0, {"OK=button1", "Cancel=button2"}, 1, -1},
      {"code above 25", 26, 0, 0, {"OK=button1"}, -1, -1},
      {"three buttons", 0x10A, 11, 0x202, {"Save &All=button1", "Save &None=button2", "Cancel=button3"}, 0, 2},
      {"recover, discard", 0x118, 25, 0, {"&Recover=button1", "&Discard=button2"}, 0, -1},
      {"retry ignore cancel", 0x106, 7, 0x202, {"&Retry=button1", "&Ignore=button2", "Cancel=button3"}, 0, 2},
  };
  for (const RowCase &c : cases) {
    SCOPED_TRACE(c.what);
    TolmDialog d;
    d.setButtons(c.code0, c.code1, c.code2);
    EXPECT_EQ(rowTexts(d), c.texts);
    EXPECT_EQ(d.defaultButtonIndex(), c.defaultIndex);
    EXPECT_EQ(d.escapeButtonIndex(), c.escapeIndex);
    EXPECT_EQ(d.buttonCount(), c.texts.size());
    if (c.defaultIndex >= 0)
      EXPECT_TRUE(d.buttonAt(c.defaultIndex)->isDefault());
  }
  // Every code's text, in the order of the codes.
  const QStringList all = {"OK", "Cancel", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "Yes to &All",
                           "N&o to All", "Save &All", "Save &None", "&Install", "&Overwrite", "As &Binary",
                           "As &Text", "Save &As", "&Save", "C&lose", "&Back", "&Forward", "< &Prev", "&Next >",
                           "Go To", "&Recover", "&Discard"};
  for (int code = 1; code <= 25; ++code)
    EXPECT_EQ(TolmDialog::buttonText(code), all[code - 1]) << code;
}

TEST(TolmDialog, ExecReturnsTheClickedButtonsCode) {
  testApplication();
  struct Case {
    int code0, code1, code2;
    const char *click;
    int expected;
  } cases[] = {
      {0x103, 0x204, 0, "&Yes", 3},        {0x103, 0x204, 0, "&No", 4},
      {0x10A, 11, 0x202, "Save &None", 11}, {0x10A, 11, 0x202, "Cancel", 2},
      {0x118, 25, 0, "&Discard", 25},      {0, 0, 0, "OK", 1},
      // A button that also accepts or rejects ends with QDialog's result.
      {0x2101, 0, 0, "OK", QDialog::Accepted},
      {0x101, 0x4202, 0, "Cancel", QDialog::Rejected},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.click);
    TolmDialog d;
    d.setButtons(c.code0, c.code1, c.code2);
    clickWhenShown(c.click);
    EXPECT_EQ(d.exec(), c.expected);
  }
}

TEST(TolmDialog, GeometryIsStoredOnEscapeButNotOnAPlainButton) {
  testApplication();
  TemporarySettings temporary;
  const QString key = "Environment/Breakpoint Dialog/Geometry";
  {
    TolmDialog d(nullptr, "plain", true, "Breakpoint Dialog", QSize(400, 300), {}, temporary.settings.get());
    d.setButtons(0x101, 0x202);
    whenModalShows([](QWidget *w) {
      w->setGeometry(40, 30, 320, 210);
      QTest::mouseClick(pushButtonWithText(w, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), 1);
  }
  EXPECT_FALSE(temporary.savedVersionFile().contains(key));
  {
    TolmDialog d(nullptr, "escaped", true, "Breakpoint Dialog", QSize(400, 300), {}, temporary.settings.get());
    d.setButtons(0x101, 0x202);
    whenModalShows([](QWidget *w) {
      w->setGeometry(10, 20, 300, 200);
      QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
  }
  const QString file = temporary.savedVersionFile();
  EXPECT_TRUE(file.contains(key)) << file;
  EXPECT_TRUE(file.contains("10,20,300,200")) << file;
  // The next dialog with the key opens on the stored rectangle.
  TolmDialog again(nullptr, "again", true, "Breakpoint Dialog", QSize(400, 300), {}, temporary.settings.get());
  EXPECT_EQ(again.geometry(), QRect(10, 20, 300, 200));
}

TEST(TolmDialog, InitialGeometry) {
  testApplication();
  TemporarySettings temporary;
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  ASSERT_GE(desktop.width(), 700);
  ASSERT_GE(desktop.height(), 550);
  QWidget parent;
  parent.resize(1000, 800);
  {
    TolmDialog d(&parent, "centred", true, "Centred Dialog", QSize(400, 300), {}, temporary.settings.get());
    EXPECT_EQ(d.geometry(), QRect(300, 250, 400, 300));
  }
  {
    // Over the parent window where it is, not at the screen's corner; a
    // child widget's dialog is centred over its window.
    QWidget moved;
    moved.setGeometry(200, 100, 600, 500);
    QWidget inside(&moved);
    inside.setGeometry(10, 10, 50, 50);
    TolmDialog d(&inside, "over", true, "Over Dialog", QSize(400, 300), {}, temporary.settings.get());
    EXPECT_EQ(d.geometry(), QRect(300, 200, 400, 300));
    // Kept on the screen when the window hangs over its edge.
    moved.setGeometry(desktop.right() - 100, 100, 600, 500);
    TolmDialog edge(&moved, "edge", true, "Edge Dialog", QSize(400, 300), {}, temporary.settings.get());
    EXPECT_EQ(edge.geometry().right(), desktop.right());
  }
  struct Case {
    const char *stored;
    QRect expected;
  } cases[] = {
      {"10,20,300,200", QRect(10, 20, 300, 200)},
      {"10,20,300", QRect(300, 250, 400, 300)},     // three fields: ignored
      {"10,20,x,200", QRect(300, 250, 400, 300)},   // not a number: ignored
      {"0,0,0,0", QRect(300, 250, 400, 300)},       // no size: ignored
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    temporary.settings->setSetting("Environment/Stored Dialog/Geometry", c.stored);
    TolmDialog d(&parent, "stored", true, "Stored Dialog", QSize(400, 300), {}, temporary.settings.get());
    EXPECT_EQ(d.geometry(), c.expected);
  }
  // A rectangle wholly off the desktop only sets the size.
  temporary.settings->setSetting("Environment/Off Dialog/Geometry",
                                 QString("%1,%2,250,150").arg(desktop.right() + 100).arg(desktop.bottom() + 100));
  TolmDialog off(nullptr, "off", true, "Off Dialog", QSize(-1, -1), {}, temporary.settings.get());
  EXPECT_EQ(off.size(), QSize(250, 150));
}

TEST(TolmDialog, FramesInOrderOfFirstRequest) {
  testApplication();
  TolmDialog d;
  QFrame *header = d.headerFrame();
  QFrame *main = d.mainFrame();
  TolmFrame *buttons = d.buttonFrame();
  EXPECT_EQ(d.headerFrame(), header);
  EXPECT_EQ(header->objectName(), "tolm-dialog-header-frame");
  EXPECT_EQ(main->objectName(), "tolm-dialog-main-frame");
  EXPECT_EQ(buttons->objectName(), "tolm-dialog-button-frame");
  EXPECT_EQ(d.dialogLayout()->indexOf(header), 0);
  EXPECT_EQ(d.dialogLayout()->indexOf(main), 1);
  EXPECT_EQ(d.dialogLayout()->indexOf(buttons), 2);
  d.setHeading("Breakpoint Properties");
  ASSERT_NE(d.headingLabel(), nullptr);
  EXPECT_EQ(d.headingLabel()->titleGradient().fillNumber(), 44);
}

TEST(TolmDialog, DisclosurePanelRestoresTheSizeOfEachState) {
  testApplication();
  TolmDialog d;
  DisclosurePanel *panel = d.disclosurePanel();
  d.show();
  d.resize(300, 200);  // concealed
  QApplication::processEvents();
  panel->reveal();
  d.setMinimumSize(0, 0);
  d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  d.resize(380, 330);  // revealed
  QApplication::processEvents();
  panel->conceal();
  EXPECT_EQ(d.size(), QSize(300, 200));
  panel->reveal();
  EXPECT_EQ(d.size(), QSize(380, 330));
}

TEST(GuiText, CaptionsAndHintsFromTheGuiDescription) {
  testApplication();
  const QMap<QString, QString> texts = {{"breakpoint-dialog.caption", "New Breakpoint"},
                                        {"template-search.description", "Search templates"}};
  GuiTextSource previous = setGuiTextSource([&](const QString &key) { return texts.value(key); });
  TolmDialog dialog(nullptr, "breakpoint-dialog:gradient");
  EXPECT_EQ(dialog.windowTitle(), "New Breakpoint");
  TolmDialog unknown(nullptr, "no-such-dialog");
  EXPECT_EQ(unknown.windowTitle(), "");
  SearchBox search(nullptr, "template-search:flat");
  EXPECT_EQ(search.lineEdit()->placeholderText(), "Search templates");
  setGuiTextSource(previous);
}

TEST(TolmDialog, TheBusyCursorOfTheOpenerIsPutBackAfterTheDialog) {
  testApplication();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    TolmDialog dialog;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
