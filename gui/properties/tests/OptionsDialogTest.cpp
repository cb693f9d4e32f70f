// The environment options dialog over the IDE's own option definitions:
// Cancel leaves the settings files as they were, OK writes the changed key,
// "Set to default value" removes it; the search filters every page; the
// form editors write only when applied.

#include "PropertiesTestSupport.h"

#include "BooleanCheckBoxPropertyAcceptor.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "OptionsWidget.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertySheet.h"
#include "PropertyValueList.h"
#include "SearchBox.h"
#include "SimplePropertyValue.h"
#include "StringComboBoxPropertyAcceptor.h"
#include "StringListEditPropertyAcceptor.h"
#include "StringRadioButtonGroupPropertyAcceptor.h"
#include "IntegerSpinBoxPropertyAcceptor.h"
#include "BooleanCheckListItemPropertyAcceptor.h"
#include "FontCombo.h"
#include "FontComboPropertyAcceptor.h"
#include "IntegerLineEditPropertyAcceptor.h"
#include "PathEditPropertyAcceptor.h"
#include "StringLineEditPropertyAcceptor.h"
#include "StringTextEditPropertyAcceptor.h"
#include "DisclosurePanel.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

QByteArray bytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class OptionsDialogTest : public HelloSolution
{
protected:
  void SetUp() override
  {
    HelloSolution::SetUp();
    settings->setSaveEnabled(true);
    rootFile = EnvironmentSettings::rootUserDirectory() + "/settings.xml";
    versionFile = EnvironmentSettings::tolmUserDir() + "/settings.xml";
    // Files as the settings store writes them, with a key of each scope.
    option("Environment/Build/Building Threads")->setValue(QStringLiteral("4"));
    option("Environment/Properties Windows/Show Details")->setValue(QStringLiteral("No"));
    ASSERT_TRUE(settings->saveSettings());
  }
  // The row of an option in its page's grid.
  PropertyGridItem *rowOf(EnvironmentOptionsDialog &dialog, const char *key, EnvironmentPropertyOptionsWidget **page)
  {
    EnvironmentPropertyValue *value = option(key);
    for (const QString &name : dialog.pageNames()) {
      EnvironmentPropertyOptionsWidget *p = dialog.optionsPage(name);
      if (PropertyGridItem *row = p->grid()->rowFor(value->propertyClass())) {
        *page = p;
        return row;
      }
    }
    return nullptr;
  }
  QString rootFile, versionFile;
};

TEST_F(OptionsDialogTest, CancelKeepsTheFilesOkWritesDefaultRemoves)
{
  const QByteArray root = bytes(rootFile), version = bytes(versionFile);
  ASSERT_TRUE(version.contains("Building Threads") || root.contains("Building Threads"));
  const char key[] = "Environment/Error Display Timeout";
  {
    EnvironmentOptionsDialog dialog(nullptr, settings.get());
    EXPECT_GT(dialog.pageCount(), 3);
    EnvironmentPropertyOptionsWidget *page = nullptr;
    PropertyGridItem *row = rowOf(dialog, key, &page);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->setValue(row->propertyValue(), QStringLiteral("5")));
    PropertyGridItem *threads = rowOf(dialog, "Environment/Build/Building Threads", &page);
    ASSERT_NE(threads, nullptr);
    ASSERT_TRUE(threads->setValue(threads->propertyValue(), QStringLiteral("0")));
    EXPECT_EQ(option(key)->valueText(), QStringLiteral("5"));
    dialog.reject();
  }
  EXPECT_EQ(option(key)->valueText(), option(key)->propertyClass()->defaultValue());
  EXPECT_EQ(option("Environment/Build/Building Threads")->valueText(), QStringLiteral("4"));
  ASSERT_TRUE(settings->saveSettings());
  EXPECT_EQ(QString::fromUtf8(bytes(rootFile)), QString::fromUtf8(root));
  EXPECT_EQ(QString::fromUtf8(bytes(versionFile)), QString::fromUtf8(version));

  {
    EnvironmentOptionsDialog dialog(nullptr, settings.get());
    EnvironmentPropertyOptionsWidget *page = nullptr;
    PropertyGridItem *row = rowOf(dialog, key, &page);
    ASSERT_TRUE(row->setValue(row->propertyValue(), QStringLiteral("5")));
    dialog.accept();
  }
  const QByteArray written = bytes(versionFile) + bytes(rootFile);
  EXPECT_TRUE(written.contains("<setting name=\"Environment/Error Display Timeout\">5</setting>")) << written.constData();

  {
    EnvironmentOptionsDialog dialog(nullptr, settings.get());
    EnvironmentPropertyOptionsWidget *page = nullptr;
    PropertyGridItem *row = rowOf(dialog, key, &page);
    page->grid()->setCurrentItem(row);
    std::unique_ptr<TolmPopupMenu> menu(page->defaultValueMenu(row));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Set to default value"));
    menu->actions().first()->trigger();
    // A row at its default has no menu.
    EXPECT_EQ(page->defaultValueMenu(row), nullptr);
    dialog.accept();
  }
  const QByteArray after = bytes(versionFile) + bytes(rootFile);
  EXPECT_FALSE(after.contains("Error Display Timeout")) << after.constData();
  EXPECT_TRUE(after.contains("Building Threads"));
}

TEST_F(OptionsDialogTest, SearchFiltersEveryPageAndTheDescriptionFollows)
{
  EnvironmentOptionsDialog dialog(nullptr, settings.get());
  EnvironmentOptionsDialog::setRememberedPage("Building");
  dialog.showRememberedPage();
  EXPECT_EQ(dialog.currentPageName(), QStringLiteral("Building"));
  QMap<QString, int> before;
  for (const QString &name : dialog.pageNames())
    before[name] = dialog.optionsPage(name)->grid()->rowCount();
  dialog.searchBox()->lineEdit()->setText(QStringLiteral("threads"));
  int kept = 0;
  for (const QString &name : dialog.pageNames()) {
    PropertyListView *grid = dialog.optionsPage(name)->grid();
    EXPECT_LE(grid->rowCount(), before[name]) << name;
    kept += grid->rowCount();
    for (QTreeWidgetItem *item : grid->allItems())
      if (auto *row = dynamic_cast<PropertyGridItem *>(item)) {
        const QString text = row->propertyValue()->propertyClass()->searchText() + row->propertyValue()->lowerValueText();
        EXPECT_TRUE(text.contains("threads")) << name << ": " << row->text(0);
      }
  }
  EXPECT_GT(kept, 0);
  // The label shows the current row's short and long description.
  EnvironmentPropertyOptionsWidget *page = dialog.optionsPage("Building");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->grid()->currentPropertyRow(), nullptr);
  EXPECT_TRUE(page->descriptionLabel()->text().startsWith("<b>")) << page->descriptionLabel()->text();

  // A word that only another category holds: that category is shown, and
  // the buttons of the categories without a match are off.
  QString elsewhere, word;
  for (const QString &name : dialog.pageNames())
    if (name != "Building" && dialog.optionsPage(name))
      for (PropertyValue *value : *dialog.optionsPage(name)->values()) {
        const QString candidate = value->propertyClass()->shortDescription().section(' ', 0, 0).toLower();
        if (candidate.size() > 5 && dialog.optionsPage("Building")->matchCount(candidate) == 0) {
          elsewhere = name;
          word = candidate;
          break;
        }
      }
  ASSERT_FALSE(word.isEmpty());
  dialog.showPage("Building");
  dialog.searchBox()->lineEdit()->setText(word);
  EXPECT_NE(dialog.currentPageName(), QStringLiteral("Building")) << word.toStdString();
  EXPECT_GT(dialog.optionsPage(dialog.currentPageName())->grid()->rowCount(), 0) << word.toStdString();
  ASSERT_NE(dialog.stripButton("Building"), nullptr);
  EXPECT_FALSE(dialog.stripButton("Building")->isEnabled());
  EXPECT_TRUE(dialog.stripButton(dialog.currentPageName())->isEnabled());
  dialog.searchBox()->lineEdit()->clear();
  EXPECT_TRUE(dialog.stripButton("Building")->isEnabled());
  dialog.showPage("Building");
  dialog.reject();
  EXPECT_EQ(EnvironmentOptionsDialog::rememberedPage(), QStringLiteral("Building"));
}

TEST_F(OptionsDialogTest, FormEditorsWriteOnlyWhenApplied)
{
  EnvironmentPropertyValue *details = option("Environment/Properties Windows/Show Details");
  ASSERT_EQ(details->valueText(), QStringLiteral("No"));
  PropertyValueList values;
  values.append(details);
  values.append(option("Environment/Properties Windows/Property Display Format"));
  values.append(option("Environment/Build/Building Threads"));
  values.append(option("Text Editor/Font"));
  values.append(option("Environment/Project Explorer/Favorite Properties"));
  PropertySheet sheet;
  PropertySheet::populate(&sheet, values, QString());
  // Two groups: two green titles; the font gets no row.
  QList<TitleLabel *> titles = sheet.findChildren<TitleLabel *>();
  EXPECT_EQ(titles.size(), 3);
  auto *box = sheet.findChild<BooleanCheckBoxPropertyAcceptor *>();
  ASSERT_NE(box, nullptr);
  box->setCheckState(Qt::PartiallyChecked);
  EXPECT_EQ(details->valueText(), QStringLiteral("No"));
  box->apply();
  EXPECT_EQ(details->valueText(), QStringLiteral("Yes"));

  // A combo box on a text none of its values shows and stores the first.
  PropertyClass choice(QStringLiteral("choice"), PropertyClass::Enumeration, QStringList{"One", "Two"}, "P", "G",
                       "Choice", "", "One");
  SimplePropertyValue odd(&choice, QStringLiteral("Three"));
  StringComboBoxPropertyAcceptor combo(nullptr, &odd);
  EXPECT_EQ(combo.currentText(), QStringLiteral("One"));
  combo.apply();
  EXPECT_EQ(odd.valueText(), QStringLiteral("One"));
  // Radio buttons on such a text check none and store nothing.
  SimplePropertyValue other(&choice, QStringLiteral("Three"));
  StringRadioButtonGroupPropertyAcceptor radios(nullptr, &other, true);
  EXPECT_EQ(radios.buttons()->checkedButton(), nullptr);
  radios.apply();
  EXPECT_EQ(other.valueText(), QStringLiteral("Three"));
  // A list with an escaped ";" shows as one line and comes back the same.
  PropertyClass list(QStringLiteral("list"), PropertyClass::StringList, "P", "G", "List", "");
  SimplePropertyValue items(&list, QStringLiteral("a\\;b"));
  StringListEditPropertyAcceptor lines(nullptr, &items);
  EXPECT_EQ(lines.toPlainText(), QStringLiteral("a;b"));
  lines.setPlainText(lines.toPlainText() + "\n\n");
  lines.apply();
  EXPECT_EQ(items.valueText(), QStringLiteral("a\\;b"));
  // A spin box shows the special value at its minimum.
  PropertyClass count(QStringLiteral("count"), PropertyClass::IntegerRange, 0, 9, "P", "G", "Count", "", 0);
  count.setSpecialValue(QStringLiteral("None"));
  SimplePropertyValue zero(&count, QStringLiteral("0"));
  IntegerSpinBoxPropertyAcceptor spin(nullptr, &zero);
  EXPECT_EQ(spin.text(), QStringLiteral("None"));
  // A hexadecimal value is shown and stored in hexadecimal.
  PropertyClass address(QStringLiteral("address"), PropertyClass::IntegerHex, 0, 0xFFFF, "P", "G", "Address", "", 0);
  SimplePropertyValue at(&address, QStringLiteral("0x1F"));
  IntegerSpinBoxPropertyAcceptor hex(nullptr, &at, 16);
  EXPECT_EQ(hex.value(), 0x1F);
  EXPECT_EQ(hex.text().toLower(), QStringLiteral("0x1f"));
  hex.setValue(0x2A0);
  hex.apply();
  EXPECT_EQ(at.intValue(), 0x2A0);
  EXPECT_TRUE(at.valueText().toLower().startsWith("0x")) << at.valueText();

  // Help texts from outside keep simple markup only.
  PropertyClass hostile(QStringLiteral("h"), "P", "G", "Hostile", "<b>Bold</b> <a href=\"x\">link</a>", false);
  SimplePropertyValue hostileValue(&hostile, QStringLiteral("No"));
  BooleanCheckBoxPropertyAcceptor hostileBox(nullptr, &hostileValue);
  EXPECT_EQ(hostileBox.whatsThis(), QStringLiteral("<b>Bold</b> &lt;a href=\"x\"&gt;link&lt;/a&gt;"));

  // The options form picks the editor by type and labels in sentence case.
  OptionsWidget form;
  form.addProperty(option("Environment/Properties Windows/Property Display Format"));
  EXPECT_NE(form.findChild<StringComboBoxPropertyAcceptor *>(), nullptr);
  EXPECT_EQ(OptionsWidget::labelText(option("Environment/Properties Windows/Property Display Format")),
            QStringLiteral("Properties displayed:    "));
}

TEST_F(OptionsDialogTest, Picture)
{
  EnvironmentOptionsDialog dialog(nullptr, settings.get());
  dialog.resize(760, 560);
  EnvironmentOptionsDialog::setRememberedPage("Text Editor");
  dialog.showRememberedPage();
  dialog.show();
  QApplication::processEvents();
  ASSERT_TRUE(dialog.grab().save(screensDirectory() + "/options-dialog.png"));
  dialog.reject();
}

} // namespace

namespace {

TEST_F(OptionsDialogTest, SheetPagesApplyOnOkOnly)
{
  EnvironmentPropertyValue *details = option("Environment/Properties Windows/Show Details");
  ASSERT_EQ(details->valueText(), QStringLiteral("No"));
  const PropertyValueList *windows = settings->pages().value("Windows");
  ASSERT_NE(windows, nullptr);
  for (int answer : {0, 1}) {
    EnvironmentOptionsDialog dialog(nullptr, settings.get());
    auto *sheetPage = new EnvironmentPropertyOptionsWidget(dialog.pages(), "Windows as form", windows, "Windows",
                                                           false, 5);
    dialog.addPage("Windows as form", sheetPage);
    BooleanCheckBoxPropertyAcceptor *box = nullptr;
    for (auto *b : sheetPage->sheet()->findChildren<BooleanCheckBoxPropertyAcceptor *>())
      if (b->acceptedValue() == details)
        box = b;
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    if (answer == 0) {
      dialog.reject();
      EXPECT_EQ(details->valueText(), QStringLiteral("No"));
    } else {
      dialog.accept();
      EXPECT_EQ(details->valueText(), QStringLiteral("Yes"));
      EXPECT_FALSE(dialog.acceptors().isEmpty());
    }
  }
}

TEST_F(OptionsDialogTest, SheetGroupsAndPicture)
{
  const PropertyValueList *windows = settings->pages().value("Windows");
  ASSERT_NE(windows, nullptr);
  EnvironmentPropertyOptionsWidget page(nullptr, "Windows", windows, "Windows", false, 5);
  page.resize(640, 700);
  QStringList groups;
  for (const PropertyValue *value : *windows)
    if (value->propertyClass()->page() == "Windows" && !groups.contains(value->propertyClass()->group()))
      groups << value->propertyClass()->group();
  const QList<TitleLabel *> titles = page.sheet()->findChildren<TitleLabel *>();
  ASSERT_EQ(titles.size(), groups.size());
  for (int i = 0; i < titles.size(); ++i)
    EXPECT_EQ(titles[i]->text(), groups[i]);
  // Every title but the first is at least 50 pixels high in its row.
  QGridLayout *grid = page.sheet()->grid();
  int seen = 0;
  for (int row = 0; row < grid->rowCount(); ++row)
    if (QLayoutItem *item = grid->itemAtPosition(row, 0))
      if (qobject_cast<TitleLabel *>(item->widget())) {
        EXPECT_EQ(grid->rowMinimumHeight(row), seen == 0 ? 0 : 50) << row;
        ++seen;
      }
  page.show();
  QApplication::processEvents();
  ASSERT_TRUE(page.grab().save(screensDirectory() + "/options-page-form.png"));
}

// A form page of the options dialog with one editor of each remaining kind:
// what the user types is stored when OK is pressed and never on Cancel.
TEST_F(OptionsDialogTest, TypedFormEditorsStoreOnOkOnly)
{
  PropertyClass name(QStringLiteral("name"), PropertyClass::String, "P", "G", "Board name", "The board's name.");
  PropertyClass base(QStringLiteral("base"), PropertyClass::Integer, "P", "G", "Base", "The base address.");
  PropertyClass notes(QStringLiteral("notes"), PropertyClass::String, "P", "G", "Notes", "Free text.");
  PropertyClass file(QStringLiteral("file"), PropertyClass::FileName, "P", "G", "Map file", "The memory map.");
  PropertyClass font(QStringLiteral("font"), PropertyClass::FixedPitchFont, "P", "G", "Font", "");
  PropertyClass flag(QStringLiteral("flag"), "P", "G", "Trace", "", false);
  // A family the combo box lists: the first it offers.
  const QString family = FontCombo().itemText(0);
  ASSERT_FALSE(family.isEmpty());

  const struct
  {
    bool ok;
  } answers[] = {{false}, {true}};
  for (const auto &answer : answers) {
    SCOPED_TRACE(answer.ok ? "OK" : "Cancel");
    SimplePropertyValue nameValue(&name, QStringLiteral("old"));
    SimplePropertyValue baseValue(&base, QStringLiteral("16"));
    SimplePropertyValue notesValue(&notes, QStringLiteral("one"));
    SimplePropertyValue fileValue(&file, QStringLiteral("/tmp/a.xml"));
    SimplePropertyValue fontValue(&font, QFont(QStringLiteral("courier"), 12).toString());
    SimplePropertyValue flagValue(&flag, QStringLiteral("No"));

    EnvironmentOptionsDialog dialog(nullptr, settings.get());
    auto *form = new OptionsWidget(dialog.pages(), QStringLiteral("form"));
    form->addStringProperty(&nameValue);
    auto *baseEdit = new IntegerLineEditPropertyAcceptor(form, &baseValue);
    form->addWidget(baseEdit);
    auto *notesEdit = new StringTextEditPropertyAcceptor(form, &notesValue);
    form->addWidget(notesEdit);
    form->addPathProperty(&fileValue, 0, PathEditPropertyAcceptor::OpenButton);
    form->addFixedPitchFontProperty(&fontValue);
    auto *list = new QTreeWidget(form);
    auto *item = new BooleanCheckListItemPropertyAcceptor(list, QStringLiteral("Trace"), &flagValue);
    form->addWidget(list);
    dialog.addPage(QStringLiteral("form"), form);
    dialog.showPage(QStringLiteral("form"));
    dialog.show();

    // Each shows its value, and its help text as "What's This".
    auto *nameEdit = form->findChild<StringLineEditPropertyAcceptor *>();
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_EQ(nameEdit->text(), "old");
    EXPECT_EQ(nameEdit->whatsThis(), "The board's name.");
    EXPECT_EQ(baseEdit->text(), "16");
    EXPECT_EQ(notesEdit->toPlainText(), "one");
    EXPECT_FALSE(notesEdit->acceptRichText());
    auto *path = form->findChild<PathEditPropertyAcceptor *>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), "/tmp/a.xml");
    ASSERT_NE(path->openButton(), nullptr);
    EXPECT_EQ(path->browseButton()->text(), "Browse");
    EXPECT_EQ(path->openButton()->text(), "Open");
    auto *fonts = form->findChild<FontComboPropertyAcceptor *>();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->sizeBox()->value(), 12);
    EXPECT_EQ(fonts->sizeBox()->suffix(), " pt");
    EXPECT_FALSE(item->isOn());

    // The user's typing and clicks.
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, "Board 7");
    baseEdit->selectAll();
    QTest::keyClicks(baseEdit, "0x20");
    notesEdit->selectAll();
    QTest::keyClicks(notesEdit, "first");
    QTest::keyClick(notesEdit, Qt::Key_Return);
    QTest::keyClicks(notesEdit, "<b>second</b>");
    path->lineEdit()->selectAll();
    QTest::keyClicks(path->lineEdit(), "/tmp/b.xml");
    // The size box keeps to 6..36: 40 is refused as typed.
    fonts->sizeBox()->selectAll();
    QTest::keyClicks(fonts->sizeBox(), "40");
    fonts->sizeBox()->interpretText();
    EXPECT_LE(fonts->sizeBox()->value(), 36);
    fonts->sizeBox()->selectAll();
    QTest::keyClicks(fonts->sizeBox(), "9");
    fonts->sizeBox()->interpretText();
    EXPECT_EQ(fonts->sizeBox()->value(), 9);
    fonts->fontCombo()->setCurrentIndex(0);
    item->setOn(true);

    // Disabling the path editor disables its line and both buttons.
    path->setEnabled(false);
    EXPECT_FALSE(path->lineEdit()->isEnabled());
    EXPECT_FALSE(path->browseButton()->isEnabled());
    EXPECT_FALSE(path->openButton()->isEnabled());
    path->setEnabled(true);
    EXPECT_TRUE(path->openButton()->isEnabled());

    // Nothing is stored before the dialog closes.
    EXPECT_EQ(nameValue.valueText(), "old");
    EXPECT_EQ(flagValue.valueText(), "No");
    if (!answer.ok) {
      dialog.reject();
      EXPECT_EQ(nameValue.valueText(), "old");
      EXPECT_EQ(baseValue.valueText(), "16");
      EXPECT_EQ(notesValue.valueText(), "one");
      EXPECT_EQ(fileValue.valueText(), "/tmp/a.xml");
      EXPECT_EQ(fontValue.valueText(), QFont(QStringLiteral("courier"), 12).toString());
      EXPECT_EQ(flagValue.valueText(), "No");
      continue;
    }
    dialog.accept();
    EXPECT_EQ(nameValue.valueText(), "Board 7");
    // The integer line stores its text unchanged.
    EXPECT_EQ(baseValue.valueText(), "0x20");
    // The text editor keeps markup as typed text.
    EXPECT_EQ(notesValue.valueText(), "first\n<b>second</b>");
    EXPECT_EQ(fileValue.valueText(), "/tmp/b.xml");
    QFont expected(family);
    expected.setPointSize(9);
    EXPECT_EQ(fontValue.valueText(), expected.toString());
    EXPECT_EQ(flagValue.valueText(), "Yes");
  }
}

// The path editor's Browse: the chosen file or directory replaces the text;
// a dialog closed without a choice keeps it.
TEST_F(OptionsDialogTest, BrowseReplacesThePathOnlyWithAChoice)
{
  static QString chosen;
  static int modeSeen = -1;
  static QString startSeen, captionSeen;
  auto chooser = [](int mode, const QString &start, const QString &, const QString &caption, QWidget *) {
    modeSeen = mode;
    startSeen = start;
    captionSeen = caption;
    return chosen;
  };
  PathEditPropertyAcceptor::Chooser previous = PathEditPropertyAcceptor::setChooser(chooser);
  PropertyClass dir(QStringLiteral("dir"), PropertyClass::DirPath, "P", "G", "Output", "Output directory");
  const struct
  {
    int mode;
    const char *choice;
    const char *shown;
  } rows[] = {{0, "/srv/map.xml", "/srv/map.xml"}, {1, "/srv/out", "/srv/out"}, {1, "", "/start"}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.choice);
    SimplePropertyValue value(&dir, QStringLiteral("/start"));
    OptionsWidget form;
    form.addPathProperty(&value, row.mode, 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *path = form.findChild<PathEditPropertyAcceptor *>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->openButton(), nullptr);
    chosen = QString::fromLatin1(row.choice);
    QTest::mouseClick(path->browseButton(), Qt::LeftButton);
    EXPECT_EQ(modeSeen, row.mode);
    EXPECT_EQ(startSeen, "/start");
    EXPECT_EQ(captionSeen, "Output directory");
    EXPECT_EQ(path->text(), row.shown);
    path->apply();
    EXPECT_EQ(value.valueText(), row.shown);
  }
  PathEditPropertyAcceptor::setChooser(previous);
}

} // namespace
