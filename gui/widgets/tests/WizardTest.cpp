#include "DialogTestHelpers.h"
#include "TestApplication.h"
#include "TolmWizard.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// What the user sees of the wizard: the page title, and the buttons shown
// (upper case when enabled, lower case when disabled).
QString seen(const TolmWizard &w) {
  QString out = w.titleLabel()->text() + ":";
  out += w.backButton()->isEnabled() ? "B" : "b";
  if (!w.nextButton()->isHidden())
    out += w.nextButton()->isEnabled() ? "N" : "n";
  if (!w.finishButton()->isHidden())
    out += w.finishButton()->isEnabled() ? "F" : "f";
  if (!w.cancelButton()->isHidden())
    out += "C";
  return out;
}

struct Wizard {
  TolmWizard wizard;
  QList<QWidget *> pages;
  explicit Wizard(const QStringList &titles) {
    for (const QString &t : titles) {
      auto *p = new QLabel(t);
      pages << p;
      wizard.addPage(p, t);
    }
  }
};
}  // namespace

TEST(TolmWizard, NavigationTable) {
  testApplication();
  struct Case {
    const char *what;
    QStringList titles;
    std::function<void(Wizard &)> setUp;
    std::function<void(Wizard &)> act;
    QString expected;
  } cases[] = {
      {"one page", {"Template"}, {}, {}, "Template:bfC"},
      {"first of three", {"Template", "Location", "Summary"}, {}, {}, "Template:bNC"},
      {"next to the middle", {"Template", "Location", "Summary"}, {}, [](Wizard &w) { w.wizard.next(); },
       "Location:BNC"},
      {"last page", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setFinishEnabled(w.pages[2], true); },
       [](Wizard &w) { w.wizard.next(); w.wizard.next(); }, "Summary:BFC"},
      {"next beyond the last stays", {"Template", "Location"}, {},
       [](Wizard &w) { w.wizard.next(); w.wizard.next(); }, "Location:BfC"},
      {"middle not appropriate: next skips it", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setAppropriate(w.pages[1], false); }, [](Wizard &w) { w.wizard.next(); },
       "Summary:BfC"},
      {"middle not appropriate: back skips it", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setAppropriate(w.pages[1], false); },
       [](Wizard &w) { w.wizard.next(); w.wizard.back(); }, "Template:bNC"},
      {"last not appropriate: finish on the one before", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setAppropriate(w.pages[2], false); }, [](Wizard &w) { w.wizard.next(); },
       "Location:BfC"},
      {"early finish on the first page", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setFinishEnabled(w.pages[0], true); }, {}, "Template:bNFC"},
      {"early finish does not count on the last page", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setFinishEnabled(w.pages[0], true); },
       [](Wizard &w) { w.wizard.next(); w.wizard.next(); }, "Summary:BfC"},
      {"next disabled hides it", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setNextEnabled(w.pages[0], false); }, {}, "Template:bC"},
      {"back disabled on a page", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setBackEnabled(w.pages[1], false); }, [](Wizard &w) { w.wizard.next(); },
       "Location:bNC"},
      {"first page not appropriate: no back from the second", {"Template", "Location", "Summary"},
       [](Wizard &w) { w.wizard.setAppropriate(w.pages[0], false); },
       [](Wizard &w) { w.wizard.showPage(w.pages[1]); }, "Location:bNC"},
      {"removing the visible first page shows the new first", {"Template", "Location", "Summary"}, {},
       [](Wizard &w) { w.wizard.removePage(w.pages[0]); delete w.pages[0]; }, "Location:bNC"},
      {"removing the visible middle page shows the one before", {"Template", "Location", "Summary"}, {},
       [](Wizard &w) { w.wizard.next(); w.wizard.removePage(w.pages[1]); delete w.pages[1]; }, "Template:bNC"},
      {"a page deleted from the stack stops being a page", {"Template", "Location", "Summary"}, {},
       [](Wizard &w) { w.wizard.next(); delete w.pages[1]; }, "Template:bNC"},
      {"back button clicked", {"Template", "Location", "Summary"}, {},
       [](Wizard &w) { w.wizard.next(); w.wizard.next(); QTest::mouseClick(w.wizard.backButton(), Qt::LeftButton); },
       "Location:BNC"},
      {"next button clicked", {"Template", "Location", "Summary"}, {},
       [](Wizard &w) { QTest::mouseClick(w.wizard.nextButton(), Qt::LeftButton); }, "Location:BNC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Wizard w(c.titles);
    if (c.setUp)
      c.setUp(w);
    w.wizard.show();
    if (c.act)
      c.act(w);
    EXPECT_EQ(seen(w.wizard), c.expected);
    // The keyboard follows the buttons.
    EXPECT_EQ(w.wizard.nextKeyEnabled(), w.wizard.nextButton()->isEnabled());
    EXPECT_EQ(w.wizard.backKeyEnabled(), w.wizard.backButton()->isEnabled());
  }
}

TEST(TolmWizard, PagesKeysAndResults) {
  testApplication();
  Wizard w({"Template", "Location", "Summary"});
  EXPECT_EQ(w.wizard.pageCount(), 3);
  EXPECT_EQ(w.wizard.indexOf(w.pages[2]), 2);
  QLabel stranger("x");
  EXPECT_EQ(w.wizard.indexOf(&stranger), -1);
  EXPECT_EQ(w.wizard.page(3), nullptr);
  EXPECT_TRUE(w.wizard.appropriate(&stranger));
  w.wizard.addPage(w.pages[0], "Again");  // warned, no change
  EXPECT_EQ(w.wizard.pageCount(), 3);
  auto *inserted = new QLabel("Options");
  w.wizard.insertPage(inserted, "Options", 1);
  EXPECT_EQ(w.wizard.indexOf(inserted), 1);

  QSignalSpy titles(&w.wizard, &TolmWizard::selected);
  w.wizard.show();
  QApplication::setActiveWindow(&w.wizard);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.wizard));
  QTest::keyClick(&w.wizard, Qt::Key_Right, Qt::AltModifier);
  QTest::keyClick(&w.wizard, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(w.wizard.currentPage(), w.pages[1]);
  QTest::keyClick(&w.wizard, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(w.wizard.currentPage(), inserted);
  QStringList shown;
  for (const QList<QVariant> &args : titles)
    shown << args[0].toString();
  EXPECT_EQ(shown, QStringList({"Template", "Options", "Location", "Options"}));
  // Disabled next: Alt+Right does nothing.
  w.wizard.setNextEnabled(inserted, false);
  QTest::keyClick(&w.wizard, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(w.wizard.currentPage(), inserted);
  w.wizard.hide();

  // Finish accepts, Cancel rejects.
  Wizard f({"Template"});
  f.wizard.setFinishEnabled(f.pages[0], true);
  clickWhenShown("Finish");
  EXPECT_EQ(f.wizard.exec(), QDialog::Accepted);
  clickWhenShown("Cancel");
  EXPECT_EQ(f.wizard.exec(), QDialog::Rejected);
}
