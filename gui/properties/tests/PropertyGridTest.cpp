// The property grid on the example solution: its rows and groups, the
// editor of every property kind of the standard, GCC and ARM tables, and
// values set through the grid that reach the solution file and the
// commands zephbuild runs.

#include "PropertiesTestSupport.h"

#include "COMPortEditor.h"
#include "EnumerationEditor.h"
#include "ExtendedEnumerationEditor.h"
#include "FileSystemLocationEditor.h"
#include "FloatingPointFormatEditor.h"
#include "IntegerEditor.h"
#include "JavaScriptPropertyEditor.h"
#include "NodePropertyValues.h"
#include "ProjectPropertyValue.h"
#include "PropertyClass.h"
#include "PropertyEditing.h"
#include "PropertyGridItem.h"
#include "PropertyGridModel.h"
#include "PropertyListView.h"
#include "PropertyOperations.h"
#include "PropertyValueList.h"
#include "QPathListEdit.h"
#include "SimplePropertyValue.h"
#include "StringListText.h"
#include "StringEditor.h"
#include "StringListPropertyEditor.h"
#include "TargetSelectionWidget.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "MessageBoxTitleLabel.h"
#include "TolmListBox.h"

#include <QFile>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>

#include <map>
#include <memory>

namespace {

class Recorder : public PropertyOperations
{
public:
  void propertyChanged(PropertyValue *value) override { changed.append(value); }
  void favoritesChanged(PropertyValue *value) override { favourites.append(value); }
  QList<PropertyValue *> changed, favourites;
};

// Answers message boxes with a button and counts them.
class Answering
{
public:
  explicit Answering(int code)
  {
    previous = TolmMessageBox::setAnswerer([this, code](TolmMessageBox &box) {
      headings.append(box.windowTitle());
      texts.append(box.text());
      return code;
    });
  }
  ~Answering() { TolmMessageBox::setAnswerer(previous); }
  QStringList headings, texts;
  TolmMessageBox::Answerer previous;
};

// Runs editors without showing them: the test fills them and accepts.
class EditorAnswers
{
public:
  explicit EditorAnswers(std::function<int(PropertyEditor *)> answer)
  {
    previous = PropertyEditing::setEditorRunner(std::move(answer));
  }
  ~EditorAnswers() { PropertyEditing::setEditorRunner(previous); }
  PropertyEditing::EditorRunner previous;
};

QString readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString zephbuildShow(const QString &solution, const QString &configuration)
{
  QProcess process;
  process.setWorkingDirectory(QFileInfo(solution).absolutePath());
  process.start(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/zephbuild"),
                {"-config", configuration, "-show", "-threadnum", "1", "-project", "hello", solution});
  if (!process.waitForFinished(120000))
    return QStringLiteral("zephbuild did not finish");
  return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

class PropertyGridTest : public HelloSolution
{
protected:
  PropertyGridItem *row(PropertyListView &grid, const char *name)
  {
    const PropertyClass *c = system->propertyClass(QString::fromLatin1(name));
    return c ? grid.rowFor(c) : nullptr;
  }
};

TEST_F(PropertyGridTest, GroupsSearchAndStates)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Debug"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  grid.resize(600, 800);
  Recorder recorder;
  grid.showProperties(values.get(), &recorder, QString(), QString(), false, QString(), false);
  EXPECT_EQ(grid.rowCount(), values->size());
  EXPECT_TRUE(grid.isGrouped());
  EXPECT_EQ(grid.headerItem()->text(0), QStringLiteral("Property"));
  EXPECT_EQ(grid.headerItem()->text(1), QStringLiteral("Setting"));
  // Every property row sits under the group row of its class's group.
  for (PropertyValue *value : *values) {
    PropertyGridItem *r = grid.rowFor(value->propertyClass());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->QTreeWidgetItem::parent(), nullptr);
    const QString group = value->propertyClass()->group();
    EXPECT_EQ(r->QTreeWidgetItem::parent()->text(0), group.isEmpty() ? QStringLiteral("(Miscellaneous)") : group);
    EXPECT_EQ(r->text(0), value->propertyClass()->shortDescription());
  }
  // The first property row is current.
  EXPECT_EQ(grid.currentItem(), grid.topLevelItem(0)->child(0));

  grid.showProperties(values.get(), &recorder, QString(), QStringLiteral("no such words"), false, QString(), false);
  EXPECT_EQ(grid.topLevelItemCount(), 0);
  EXPECT_EQ(grid.emptyText(), QStringLiteral("No matches"));

  grid.showPropertiesByState(values.get(), &recorder, QString());
  EXPECT_FALSE(grid.isGrouped());
  QStringList groups;
  for (int i = 0; i < grid.topLevelItemCount(); ++i)
    groups << grid.topLevelItem(i)->text(0);
  EXPECT_EQ(groups, QStringList({"Overridden Options", "Default Options", "(Information)"}));
  // The badge is drawn from the trace.
  EXPECT_EQ(row(grid, "c_preprocessor_definitions")->badgeText(), QStringLiteral("inherits"));
  EXPECT_FALSE(row(grid, "c_preprocessor_definitions")->badgePixmap(1, 0).isNull());
  EXPECT_TRUE(row(grid, "gcc_optimization_level") != nullptr);
}

TEST_F(PropertyGridTest, EveryKindOfTheTablesOpensItsEditor)
{
  std::map<int, int> seen;
  int opened = 0;
  for (PropertyClass *c : system->registry()) {
    ProjectPropertyValue value(c, QStringLiteral("Common"), project);
    std::unique_ptr<PropertyEditor> editor(PropertyEditing::editorFor(&value, nullptr));
    const char *expected = nullptr;
    switch (c->type()) {
    case PropertyClass::Boolean:
    case PropertyClass::Enumeration:
      expected = c->enumerationLabels().isEmpty() ? "EnumerationEditor" : "ExtendedEnumerationEditor";
      break;
    case PropertyClass::Integer:
    case PropertyClass::IntegerRange:
      expected = "IntegerEditor";
      break;
    case PropertyClass::IntegerHex:
    case PropertyClass::String:
      expected = "StringEditor";
      break;
    case PropertyClass::FileName:
    case PropertyClass::ProjFileName:
    case PropertyClass::DirPath:
      expected = "FileSystemLocationEditor";
      break;
    case PropertyClass::StringList:
      expected = "StringListPropertyEditor";
      break;
    case PropertyClass::JavaScript:
    case PropertyClass::BuildCommand:
      expected = "JavaScriptPropertyEditor";
      break;
    case PropertyClass::SerialPortName:
      expected = "COMPortEditor";
      break;
    default:
      break;
    }
    ++seen[c->type()];
    if (!expected) {
      EXPECT_EQ(editor, nullptr) << c->name();
      continue;
    }
    ASSERT_NE(editor, nullptr) << c->name();
    EXPECT_STREQ(editor->metaObject()->className(), expected) << c->name();
    EXPECT_EQ(editor->headingLabel()->text(), QStringLiteral("Set ") + c->shortDescription()) << c->name();
    // An untouched editor gives the value back as it was.
    editor->load(&value);
    const QString before = value.valueText();
    const QString after = editor->result(true);
    if (c->type() == PropertyClass::Integer || c->type() == PropertyClass::IntegerRange)
      EXPECT_EQ(after.toInt(), value.intValue()) << c->name();
    else if (c->type() == PropertyClass::StringList)
      EXPECT_EQ(after, joinStringList(value.stringListValue())) << c->name();
    else if (c->type() == PropertyClass::Boolean || c->type() == PropertyClass::Enumeration)
      EXPECT_TRUE(c->enumerates().contains(after) || after.isEmpty()) << c->name();
    ++opened;
  }
  // The tables hold every common kind.
  for (int type : {PropertyClass::Boolean, PropertyClass::IntegerRange, PropertyClass::IntegerHex, PropertyClass::String,
                   PropertyClass::FileName, PropertyClass::StringList, PropertyClass::DirPath,
                   PropertyClass::Enumeration, PropertyClass::BuildCommand})
    EXPECT_GT(seen[type], 0) << PropertyClass::typeName(type).toStdString();
  EXPECT_GT(opened, 100);
}

TEST_F(PropertyGridTest, EditorWidgets)
{
  // An IntegerRange of 0 to 7 can't leave its range.
  PropertyClass range(QStringLiteral("r"), PropertyClass::IntegerRange, 0, 7, "P", "G", "Range", "", 3);
  SimplePropertyValue rangeValue(&range, QStringLiteral("3"));
  IntegerEditor integer(&rangeValue);
  integer.spinBox()->setValue(99);
  EXPECT_EQ(integer.result(true), QStringLiteral("7"));
  integer.spinBox()->setValue(-5);
  EXPECT_EQ(integer.result(true), QStringLiteral("0"));

  // A Boolean without labels offers No and Yes.
  PropertyClass flag(QStringLiteral("b"), "P", "G", "Flag", "", false);
  SimplePropertyValue flagValue(&flag, QStringLiteral("Yes"));
  EnumerationEditor enumeration(&flagValue);
  ASSERT_EQ(enumeration.comboBox()->count(), 2);
  EXPECT_EQ(enumeration.comboBox()->itemText(0), QStringLiteral("No"));
  EXPECT_EQ(enumeration.comboBox()->itemText(1), QStringLiteral("Yes"));
  EXPECT_EQ(enumeration.result(true), QStringLiteral("Yes"));

  // Floating-point formats.
  PropertyClass format(QStringLiteral("f"), PropertyClass::String, "P", "G", "Format", "", "%g");
  SimplePropertyValue formatValue(&format, QStringLiteral("%.3f"));
  FloatingPointFormatEditor fp(&formatValue);
  EXPECT_EQ(fp.formatCombo()->currentText(), QStringLiteral("Fixed (%f)"));
  EXPECT_EQ(fp.precisionCombo()->currentText(), QStringLiteral("3"));
  fp.loadText(QStringLiteral("%g"));
  EXPECT_EQ(fp.formatCombo()->currentText(), QStringLiteral("General (%g)"));
  EXPECT_EQ(fp.precisionCombo()->currentText(), QStringLiteral("9"));
  fp.formatCombo()->setCurrentIndex(2);
  fp.precisionCombo()->setCurrentIndex(11);
  EXPECT_EQ(fp.result(true), QStringLiteral("%.12e"));

  // The floating-point format option has its own editor.
  std::unique_ptr<PropertyEditor> floating(
      PropertyEditing::editorFor(option("Environment/Debugger/Floating Point Format Display"), nullptr));
  ASSERT_NE(floating, nullptr);
  EXPECT_STREQ(floating->metaObject()->className(), "FloatingPointFormatEditor");

  // A list item with ";" comes back escaped; script lines are joined by
  // line feeds.
  PropertyClass list(QStringLiteral("l"), PropertyClass::StringList, "P", "G", "List", "");
  SimplePropertyValue listValue(&list, QString());
  StringListPropertyEditor lines(&listValue);
  lines.listEdit()->textEdit()->setPlainText(QStringLiteral("a;b\n\nc"));
  EXPECT_EQ(lines.result(true), QStringLiteral("a\\;b;c"));
  PropertyClass script(QStringLiteral("s"), PropertyClass::JavaScript, "P", "G", "Script", "");
  SimplePropertyValue scriptValue(&script, QString());
  JavaScriptPropertyEditor js(&scriptValue);
  js.listEdit()->textEdit()->setPlainText(QStringLiteral("one\ntwo\nthree"));
  EXPECT_EQ(js.result(true), QStringLiteral("one\ntwo\nthree"));

  // Environment values get no macro panel; project values do.
  StringEditor environmentString(option("Environment/General/Solution Directory"));
  EXPECT_TRUE(environmentString.macroText().isEmpty());
  ProjectPropertyValue output(system->propertyClass("build_output_directory"), "Debug", project);
  StringEditor projectString(&output);
  EXPECT_TRUE(projectString.macroText().contains("$(ProjectName)=hello\n")) << projectString.macroText();
}

TEST_F(PropertyGridTest, FixedChoicesRefuseOtherTexts)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  grid.showProperties(values.get(), nullptr, QString(), QString(), false, QString(), false);
  PropertyGridItem *level = row(grid, "gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  const QString before = level->propertyValue()->valueText();
  EXPECT_FALSE(level->setValue(level->propertyValue(), QStringLiteral("Level 99")));
  EXPECT_EQ(level->propertyValue()->valueText(), before);
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, level->propertyValue()->propertyClass(), "Common"), QString());
  EXPECT_TRUE(level->setValue(level->propertyValue(), QStringLiteral("Level 3")));
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, level->propertyValue()->propertyClass(), "Common"),
            QStringLiteral("Level 3"));

  // The chooser of an enumeration with labels refuses a group title.
  for (PropertyClass *c : system->registry()) {
    if (c->type() != PropertyClass::Enumeration || c->enumerationLabels().isEmpty() || c->isEditable())
      continue;
    ProjectPropertyValue value(c, "Common", project);
    ExtendedEnumerationEditor editor(&value);
    Answering answers(TolmDialog::Ok);
    editor.listBoxCurrentChanged(0); // a title row, or no value
    if (!c->enumerationValues().contains(editor.chooser()->list()->item(0)->text().simplified())) {
      editor.accept();
      EXPECT_EQ(editor.QDialog::result(), 0) << c->name();
      EXPECT_EQ(answers.headings.size(), 1) << c->name();
      EXPECT_EQ(editor.result(true), QString()) << c->name();
    }
    break;
  }
}

TEST_F(PropertyGridTest, PublicConfigurationWarning)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Release"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  Recorder recorder;
  grid.showProperties(values.get(), &recorder, QString(), QString(), false, QString(), false);
  PropertyGridItem *level = row(grid, "gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(project->configurationNode("Release"), nullptr);
  {
    Answering no(TolmDialog::No);
    EXPECT_FALSE(level->setValue(level->propertyValue(), QStringLiteral("Level 1")));
    ASSERT_EQ(no.headings.size(), 1);
    EXPECT_TRUE(no.texts.first().contains("<b>Release</b> which is a public configuration")) << no.texts.first();
    EXPECT_EQ(project->configurationNode("Release"), nullptr);
    EXPECT_TRUE(recorder.changed.isEmpty());
  }
  {
    Answering yes(TolmDialog::Yes);
    EXPECT_TRUE(level->setValue(level->propertyValue(), QStringLiteral("Level 1")));
    EXPECT_EQ(yes.headings.size(), 1);
    EXPECT_EQ(level->rememberedConfiguration(), QStringLiteral("Release"));
    EXPECT_EQ(recorder.changed.size(), 1);
    // The node holds Release settings now: no more warnings.
    PropertyGridItem *info = row(grid, "build_debug_information");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->setValue(info->propertyValue(), QStringLiteral("Yes")));
    EXPECT_EQ(yes.headings.size(), 1);
  }
  // Common and private configurations never warn.
  std::unique_ptr<PropertyValueList> common(NodePropertyValues::nodePropertyValues(project, "Common"));
  grid.showProperties(common.get(), &recorder, QString(), QString(), false, QString(), false);
  Answering none(TolmDialog::No);
  PropertyGridItem *commonLevel = row(grid, "gcc_optimization_level");
  EXPECT_TRUE(commonLevel->setValue(commonLevel->propertyValue(), QStringLiteral("Level 2")));
  EXPECT_TRUE(none.headings.isEmpty());
}

TEST_F(PropertyGridTest, ContextMenuUseInheritedAndFavorites)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  Recorder recorder;
  grid.showProperties(values.get(), &recorder, QString(), QString(), false, QString(), false);
  PropertyGridItem *core = row(grid, "arm_core_type");
  grid.setCurrentItem(core);
  option("Environment/Properties Windows/Favorites Grouped")->setValue("Yes");
  std::unique_ptr<TolmPopupMenu> menu(grid.contextMenuFor(core));
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction *a : menu->actions())
    texts << a->text();
  EXPECT_EQ(texts, QStringList({"&Use Inherited Value", "Make &Favorite", "&Copy Property Value",
                                "Copy Property &Name", "Copy Property &Save Name"}));
  grid.toggleFavorite();
  EXPECT_EQ(PropertyGridModel::favorites(), QStringList{"arm_core_type"});
  EXPECT_EQ(recorder.favourites.size(), 1);
  option("Environment/Properties Windows/Favorites Grouped")->setValue("No");
  menu.reset(grid.contextMenuFor(core));
  for (QAction *a : menu->actions())
    EXPECT_FALSE(a->text().contains("Favorite"));
  // No menu for information values.
  EXPECT_EQ(grid.contextMenuFor(row(grid, "full_project_directory")), nullptr);

  grid.useInheritedValue();
  EXPECT_TRUE(ProjectSystem::localPropertyValue(project, core->propertyValue()->propertyClass(), "Common").isNull());
  EXPECT_EQ(recorder.changed.size(), 1);
  EXPECT_TRUE(core->propertyValue()->isInherited());
}

// Values set through the grid and its editors are what the solution file
// then holds and what zephbuild builds with.
TEST_F(PropertyGridTest, EditedValuesReachTheSolutionFileAndTheBuild)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  grid.showProperties(values.get(), nullptr, QString(), QString(), false, QString(), false);

  // The drop-down of an enumeration.
  PropertyGridItem *level = row(grid, "gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  grid.setCurrentItem(level);
  ASSERT_NE(level->editButton(), nullptr);
  level->editProperty();
  ASSERT_NE(level->choiceList(), nullptr);
  const int at = level->propertyValue()->propertyClass()->enumerates().indexOf("Level 3");
  ASSERT_GE(at, 0);
  level->choiceList()->setCurrentRow(at);
  level->setValue();

  // The list editor of the preprocessor definitions and of the options.
  {
    EditorAnswers answers([](PropertyEditor *editor) {
      auto *list = dynamic_cast<StringListPropertyEditor *>(editor);
      if (!list)
        return int(QDialog::Rejected);
      const QString name = editor->value()->propertyClass()->name();
      list->listEdit()->textEdit()->setPlainText(name == "c_preprocessor_definitions"
                                                     ? QStringLiteral("GRID_ONE=1\nGRID_TWO")
                                                     : QStringLiteral("-fstack-usage"));
      return int(QDialog::Accepted);
    });
    for (const char *name : {"c_preprocessor_definitions", "c_additional_options"}) {
      PropertyGridItem *r = row(grid, name);
      ASSERT_NE(r, nullptr) << name;
      r->editPropertyUsingDialog();
    }
  }
  // The line edit of a directory.
  PropertyGridItem *intermediate = row(grid, "build_intermediate_directory");
  ASSERT_NE(intermediate, nullptr);
  grid.setCurrentItem(intermediate);
  auto *edit = qobject_cast<QLineEdit *>(intermediate->editor());
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("grid_obj"));

  ASSERT_TRUE(system->writeSolution(system->solution()));
  const QString written = readFile(solutionFile);

  // The same settings made through the project system's own calls on a
  // fresh copy give the same file.
  const QString other = directory.path() + "/engine";
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), other}), 0);
  {
    ARMProjectSystem engine(QString(), QStringList{QString()}, false);
    engine.openSolution(other + "/hello.kqp", nullptr, nullptr, nullptr);
    ProjectElement *p = ProjectSystem::findProject(engine.solution(), "hello");
    ASSERT_NE(p, nullptr);
    engine.setPropertyValue(p, engine.propertyClass("gcc_optimization_level"), "Common", "Level 3");
    engine.setPropertyValue(p, engine.propertyClass("c_preprocessor_definitions"), "Common", "GRID_ONE=1;GRID_TWO");
    engine.setPropertyValue(p, engine.propertyClass("c_additional_options"), "Common", "-fstack-usage");
    engine.setPropertyValue(p, engine.propertyClass("build_intermediate_directory"), "Common", "grid_obj");
    ASSERT_TRUE(engine.writeSolution(engine.solution()));
  }
  system.reset();
  EXPECT_EQ(written, readFile(other + "/hello.kqp"));
  EXPECT_TRUE(written.contains("gcc_optimization_level=\"Level 3\"")) << written;

  // zephbuild reads the file and builds with the values.
  const QString shown = zephbuildShow(solutionFile, "Debug");
  QString compile;
  // The compiler's word is quoted when the installation's path needs it.
  static const QRegularExpression compiler(QStringLiteral("/cc1'? "));
  for (const QString &line : shown.split('\n'))
    if (line.contains(compiler) && line.contains("main.c"))
      compile = line;
  ASSERT_FALSE(compile.isEmpty()) << shown;
  EXPECT_TRUE(compile.contains(" -DGRID_ONE=1 ")) << compile;
  EXPECT_TRUE(compile.contains(" -DGRID_TWO ")) << compile;
  EXPECT_TRUE(compile.contains(" -fstack-usage")) << compile;
  EXPECT_TRUE(compile.contains(" -MD grid_obj/main.d ")) << compile;
  // The project's own Common setting comes before the solution's Debug one.
  EXPECT_TRUE(compile.contains(" -O3 ")) << compile;
}

} // namespace

#include <QTest>

namespace {

// The user's way: the row's drop-down button, the keyboard in the list.
TEST_F(PropertyGridTest, DropDownChoiceByMouseAndKeyboard)
{
  std::unique_ptr<PropertyValueList> values(NodePropertyValues::nodePropertyValues(project, "Common"));
  PropertyListView grid(nullptr, QStringLiteral("grid"), 2);
  grid.resize(600, 500);
  Recorder recorder;
  grid.showProperties(values.get(), &recorder, QString(), QString(), false, QString(), false);
  grid.show();
  QApplication::processEvents();
  PropertyGridItem *level = row(grid, "gcc_optimization_level");
  ASSERT_NE(level, nullptr);
  grid.setCurrentItem(level);
  grid.scrollToItem(level);
  QApplication::processEvents();
  ASSERT_NE(level->editButton(), nullptr);
  QTest::mouseClick(level->editButton(), Qt::LeftButton);
  ASSERT_NE(level->choiceList(), nullptr);
  const QStringList choices = level->propertyValue()->propertyClass()->enumerates();
  const int start = level->choiceList()->currentRow();
  ASSERT_LT(start + 1, choices.size());
  QTest::keyClick(level->choiceList(), Qt::Key_Down);
  QTest::keyClick(level->choiceList(), Qt::Key_Return);
  EXPECT_EQ(ProjectSystem::localPropertyValue(project, level->propertyValue()->propertyClass(), "Common"),
            choices[start + 1]);
  EXPECT_EQ(recorder.changed.size(), 1);
  EXPECT_EQ(level->choiceList(), nullptr);
}

} // namespace
