// The variable windows' options and context menu in a debug session of the
// variables program on the simulator, changed through Tools > Options as
// the user changes them: the rows of an open watch window follow the
// default radix and the floating-point format at once, a character pointer
// is a string or an address as the option says when its row is made, the
// row tips list the radixes chosen, an array longer than the prompt size
// asks for its element count, and the data operations of a row's context
// menu write the program's variable.  Expected values are gdb-multiarch's
// (its print formats and its printf) for the program as it is loaded.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "Path.h"

#include "CallsWindow.h"
#include "DebuggerBreakpoint.h"
#include "EvaluationContext.h"
#include "GUIBuilder.h"
#include "ExpressionValue.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmCodeEdit.h"
#include "TolmPopupMenu.h"
#include "VariableView.h"
#include "VariableViewItem.h"
#include "WatchWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// gdb-multiarch's answers ("$1 = ..." without "$1 = ", or printf's line)
// for the commands, run on the program's file: what the program holds as
// it is loaded.
QStringList gdbAnswers(const QString &elf, const QStringList &commands)
{
  QStringList arguments{"-batch", "-nx"};
  for (const QString &c : commands)
    arguments << "-ex" << c;
  arguments << elf;
  QProcess gdb;
  gdb.start("gdb-multiarch", arguments);
  if (!gdb.waitForFinished(60000))
    return {};
  QStringList answers;
  for (const QString &line : QString::fromUtf8(gdb.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    answers << (line.startsWith('$') ? line.section(" = ", 1) : line).trimmed();
  return answers;
}

// A number written in a radix, with or without its "0x" or "0b" prefix.
qint64 parsed(QString text, int radix, bool *ok)
{
  text = text.trimmed();
  if (radix == 16 && text.startsWith("0x", Qt::CaseInsensitive))
    text = text.mid(2);
  if (radix == 2 && text.startsWith("0b", Qt::CaseInsensitive))
    text = text.mid(2);
  return text.toLongLong(ok, radix);
}

class VariableWindowOptions : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return int(TolmDialog::Yes);
    }));
    makeWindow();
  }
  void TearDown() override
  {
    VariableView::dialogRunner() = nullptr;
    if (window_ && window_->state() == TolmWindow::Stopped)
      window_->debugStopClicked();
    tearDownIde();
  }

  // The variables program stopped at main, with the watch window shown.
  void startShown()
  {
    ASSERT_TRUE(!QStandardPaths::findExecutable("gdb-multiarch").isEmpty()) << "gdb-multiarch is needed";
    open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    for (WatchWindow *w : window_->findChildren<WatchWindow *>())
      if (w->actionName() == QLatin1String("Watch1Window"))
        watch_ = w;
    ASSERT_NE(watch_, nullptr);
    watch_->showWindow();
    ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
    ASSERT_EQ(function(), "main");
  }

  bool change(const char *key, const QString &value)
  {
    const bool done = changeInOptionsDialog(command("ToolOptions"), {{QString::fromLatin1(key), value}});
    QApplication::processEvents();
    return done;
  }

  VariableViewItem *row(const QString &expression) const
  {
    for (QTreeWidgetItem *item : watch_->view()->allItems())
      if (auto *r = dynamic_cast<VariableViewItem *>(item); r && r->expression == expression)
        return r;
    return nullptr;
  }
  QString shown(const QString &expression) const
  {
    VariableViewItem *r = row(expression);
    return r ? r->text(VariableView::ValueColumn) : QStringLiteral("<no row>");
  }

  // The row's context menu, as a right click on it opens it.
  QAction *menuAction(VariableViewItem *r, const char *title)
  {
    VariableView *view = watch_->view();
    view->setCurrentItem(r);
    const QPoint at = view->visualItemRect(r).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    TolmPopupMenu *menu = view->popupMenu();
    if (!menu)
      return nullptr;
    QAction *action = actionTitled(menu->actions(), title);
    menu->hide();
    return action;
  }

  // The tip of the row where the mouse rests on it.
  QString tipOf(VariableViewItem *r)
  {
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
    VariableView *view = watch_->view();
    const QPoint at = view->visualItemRect(r).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  // The program's value of the expression, read from the simulator.
  QString programValue(const char *expression)
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    if (!d || d->frameCount() < 1)
      return QStringLiteral("<no frame>");
    EvaluationContext context;
    context.frame = d->frame(0);
    ExpressionValue value;
    if (!d->evaluate(context, QString::fromLatin1(expression), value))
      return QStringLiteral("<not evaluated>");
    return value.toText(10, false, false);
  }

  QStringList boxes_;
  WatchWindow *watch_ = nullptr;
};

} // namespace

// The default radix and the floating-point format reach the rows of the
// open watch window as soon as OK is pressed, without a step.
TEST_F(VariableWindowOptions, TheOpenWindowFollowsTheRadixAndFloatingPointFormat)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  watch_->addWatch("table[3]");
  watch_->addWatch("counter/2.0");
  QApplication::processEvents();
  const QStringList gdb = gdbAnswers(elf_, {"print/d table[3]", "print/x table[3]", "print/t table[3]",
                                            "print/o table[3]", "printf \"%g\\n\", counter/2.0",
                                            "printf \"%f\\n\", counter/2.0", "printf \"%e\\n\", counter/2.0"});
  ASSERT_EQ(gdb.size(), 7) << gdb.join("\n").toStdString();
  const struct
  {
    const char *mode;
    int radix;
    QString reference;
  } radixes[] = {{"Decimal", 10, gdb[0]}, {"Hexadecimal", 16, gdb[1]}, {"Binary", 2, gdb[2]}, {"Octal", 8, gdb[3]},
                 {"Decimal", 10, gdb[0]}};
  for (const auto &r : radixes) {
    SCOPED_TRACE(r.mode);
    ASSERT_TRUE(change("Environment/Debugger/Default Variable Display Mode", r.mode));
    bool ok = false, referenceOk = false;
    const qint64 value = parsed(shown("table[3]"), r.radix, &ok);
    const qint64 reference = parsed(r.reference, r.radix, &referenceOk);
    ASSERT_TRUE(referenceOk) << r.reference.toStdString();
    EXPECT_TRUE(ok) << shown("table[3]").toStdString();
    EXPECT_EQ(value, reference) << shown("table[3]").toStdString();
  }
  const struct
  {
    const char *directive;
    QString reference;
  } formats[] = {{"%e", gdb[6]}, {"%f", gdb[5]}, {"%g", gdb[4]}};
  for (const auto &f : formats) {
    SCOPED_TRACE(f.directive);
    ASSERT_TRUE(change("Environment/Debugger/Floating Point Format Display", f.directive));
    EXPECT_EQ(shown("counter/2.0"), f.reference);
  }
}

// "Display Char Ptr As String" decides how a character pointer's row shows
// when it is made: the text gdb prints, or the address alone.
TEST_F(VariableWindowOptions, ACharacterPointerIsAStringOrAnAddressAsTheOptionSays)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  const QStringList gdb = gdbAnswers(elf_, {"print label", "print/x (unsigned)label"});
  ASSERT_EQ(gdb.size(), 2) << gdb.join("\n").toStdString();
  const QString text = gdb[0].mid(gdb[0].indexOf('"'));
  ASSERT_TRUE(text.startsWith('"')) << gdb[0].toStdString();
  bool ok = false;
  const uint address = gdb[1].toUInt(&ok, 16);
  ASSERT_TRUE(ok) << gdb[1].toStdString();
  ASSERT_TRUE(change("Environment/Debugger/Default Variable Display Mode", "Hexadecimal"));
  for (const char *asString : {"No", "Yes"}) {
    SCOPED_TRACE(asString);
    ASSERT_TRUE(change("Environment/Debugger/Display Char Ptr As String", asString));
    watch_->removeWatch("label");
    watch_->addWatch("label");
    QApplication::processEvents();
    const QString value = shown("label");
    EXPECT_EQ(value.contains(text), QString(asString) == "Yes") << value.toStdString();
    if (QString(asString) == "No") {
      bool valueOk = false;
      EXPECT_EQ(parsed(value, 16, &valueOk), qint64(address)) << value.toStdString();
      EXPECT_TRUE(valueOk) << value.toStdString();
    }
  }
}

// The row tip of an integer lists the radixes chosen under Extended Data
// Tips Options, each with the value gdb's print format gives.
TEST_F(VariableWindowOptions, TheRowTipListsTheChosenRadixes)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  watch_->addWatch("table[3]");
  QApplication::processEvents();
  VariableViewItem *r = row("table[3]");
  ASSERT_NE(r, nullptr);
  const QStringList gdb = gdbAnswers(elf_, {"print/d table[3]", "print/x table[3]", "print/t table[3]",
                                            "print/o table[3]", "print/u table[3]"});
  ASSERT_EQ(gdb.size(), 5) << gdb.join("\n").toStdString();
  const struct
  {
    const char *key, *label;
    int radix;
    QString reference;
  } radixes[] = {{"Decimal", "Decimal:", 10, gdb[0]},
                 {"Hexadecimal", "Hexadecimal:", 16, gdb[1]},
                 {"Binary", "Binary:", 2, gdb[2]},
                 {"Octal", "Octal:", 8, gdb[3]},
                 {"Unsigned Decimal", "Unsigned:", 10, gdb[4]}};
  const QString prefix = QStringLiteral("Environment/Debugger/Extended Tooltip Display Mode/");
  // Each choice in turn alone (ASCII off), then all of them.
  for (int only = 0; only <= int(std::size(radixes)); ++only) {
    QList<QPair<QString, QString>> changes{{prefix + "ASCII", "No"}};
    for (int i = 0; i < int(std::size(radixes)); ++i)
      changes << qMakePair(prefix + radixes[i].key, QString(only == i || only == int(std::size(radixes)) ? "Yes" : "No"));
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), changes));
    const QString tip = tipOf(row("table[3]"));
    SCOPED_TRACE(tip.toStdString());
    EXPECT_FALSE(tip.contains("ASCII:"));
    for (int i = 0; i < int(std::size(radixes)); ++i) {
      const bool wanted = only == i || only == int(std::size(radixes));
      const QRegularExpression cell(QStringLiteral("<b>%1</b></td><td[^>]*>([^<]*)</td>")
                                      .arg(QRegularExpression::escape(radixes[i].label)));
      const QRegularExpressionMatch m = cell.match(tip);
      ASSERT_EQ(m.hasMatch(), wanted) << radixes[i].label;
      if (wanted) {
        bool ok = false, referenceOk = false;
        EXPECT_EQ(parsed(m.captured(1), radixes[i].radix, &ok), parsed(radixes[i].reference, radixes[i].radix, &referenceOk))
          << radixes[i].label << " " << m.captured(1).toStdString();
        EXPECT_TRUE(ok && referenceOk) << radixes[i].label;
      }
    }
  }
}

// An array longer than "Array Elements Prompt Size" asks for its element
// count when it is opened, and lists that many elements, with gdb's
// values; one within the size opens without a question.
TEST_F(VariableWindowOptions, ALongArrayAsksForItsCountWhenOpened)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  const QStringList gdb = gdbAnswers(elf_, {"print table", "print sizeof(table)/sizeof(table[0])"});
  ASSERT_EQ(gdb.size(), 2) << gdb.join("\n").toStdString();
  QStringList elements = gdb[0].mid(1, gdb[0].size() - 2).split(',');
  for (QString &e : elements)
    e = e.trimmed();
  const unsigned length = gdb[1].toUInt();
  ASSERT_EQ(unsigned(elements.size()), length);
  ASSERT_TRUE(change("Environment/Debugger/Default Variable Display Mode", "Decimal"));
  const struct
  {
    QString promptSize;
    bool asked;
    int answer;
    int listed;
  } cases[] = {{QString::number(length - 1), true, 2, 2},
               {QString::number(length - 1), true, -1, 0},
               {QString::number(length), false, 0, int(length)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.promptSize.toStdString() + " answer " + std::to_string(c.answer));
    ASSERT_TRUE(change("Environment/Debugger/Array Elements Prompt Size", c.promptSize));
    watch_->removeWatch("table");
    watch_->addWatch("table");
    QApplication::processEvents();
    QStringList asked;
    VariableView::dialogRunner() = [&](QInputDialog &dialog) {
      asked << dialog.windowTitle() + "|" + dialog.labelText() + "|" + QString::number(dialog.intValue());
      if (c.answer < 0)
        return int(QDialog::Rejected);
      dialog.setIntValue(c.answer);
      return int(QDialog::Accepted);
    };
    VariableViewItem *table = row("table");
    ASSERT_NE(table, nullptr);
    table->setExpanded(true);
    QApplication::processEvents();
    VariableView::dialogRunner() = nullptr;
    EXPECT_EQ(asked, c.asked ? QStringList{"Array display|Number of elements|" + QString::number(length)} : QStringList());
    QStringList listed;
    for (int i = 0; i < int(length); ++i)
      if (VariableViewItem *e = row(QStringLiteral("table[%1]").arg(i)))
        listed << e->text(VariableView::ValueColumn);
    EXPECT_EQ(listed, elements.mid(0, c.listed));
  }
}

// Set To Zero, Set To One, Invert and Negate of a row's context menu write
// the program's variable; the row shows what the program then holds.
TEST_F(VariableWindowOptions, TheDataOperationsOfTheContextMenuWriteTheVariable)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  ASSERT_TRUE(change("Environment/Debugger/Default Variable Display Mode", "Decimal"));
  watch_->addWatch("counter");
  QApplication::processEvents();
  const QStringList gdb = gdbAnswers(elf_, {"print counter", "print ~counter", "print -(~counter)"});
  ASSERT_EQ(gdb.size(), 3) << gdb.join("\n").toStdString();
  ASSERT_EQ(shown("counter"), gdb[0]);
  const struct
  {
    const char *title;
    QString expected;
  } steps[] = {{"Invert", gdb[1]}, {"Negate", gdb[2]}, {"Set To Zero", "0"}, {"Set To One", "1"}, {"Negate", "-1"},
               {"Invert", "0"}};
  for (const auto &s : steps) {
    SCOPED_TRACE(s.title);
    VariableViewItem *r = row("counter");
    ASSERT_NE(r, nullptr);
    QAction *action = menuAction(r, s.title);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QApplication::processEvents();
    EXPECT_EQ(programValue("counter"), s.expected);
    EXPECT_EQ(shown("counter"), s.expected);
  }
}

// Data tips in the stopped program's source, as Tools > Options sets them:
// the value gdb prints for the word under the mouse, an array cut short at
// "Data Tips Display a Maximum Of", nothing with the tips off.
TEST_F(VariableWindowOptions, DataTipsFollowTheirOptions)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  const QString source = sample_ + "/vars.c";
  TolmCodeEdit *edit = window_->openTextFile(Path(source));
  ASSERT_NE(edit, nullptr);
  settings_->setSetting(QStringLiteral("Text Editor/Show Tooltip"), QStringLiteral("No"));
  const QStringList gdb = gdbAnswers(elf_, {"print table", "print counter"});
  ASSERT_EQ(gdb.size(), 2) << gdb.join("\n").toStdString();
  const QStringList elements = gdb[0].mid(1, gdb[0].size() - 2).split(QRegularExpression(",\\s*"));
  // The word's line and column in the source.
  auto tipOn = [&](const char *declaration, const char *word) {
    const QStringList lines = edit->lines();
    int line = -1;
    for (int i = 0; i < lines.size() && line < 0; ++i)
      if (lines[i].startsWith(QLatin1String(declaration)))
        line = i;
    if (line < 0)
      return QStringLiteral("<no line>");
    edit->setTopLine(qMax(0, line - 2));
    QApplication::processEvents();
    const int column = int(lines[line].indexOf(QLatin1String(word))) + 1;
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
    const QPoint at(edit->gutterWidth() + edit->characterWidth() * (column - edit->leftColumn()) + 1,
                    (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  auto numbers = [](const QString &text) {
    QStringList out;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("-?\\d+")).globalMatch(text);
    while (it.hasNext())
      out << it.next().captured(0);
    return out;
  };
  ASSERT_TRUE(change("Environment/Debugger/Default Variable Display Mode", "Decimal"));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/Debugger/Show Data Tips", "Yes"},
                                                             {"Environment/Debugger/Maximum Array Elements Displayed", "32"}}));
  QString tip = tipOn("int counter", "counter");
  EXPECT_TRUE(tip.contains("counter = ")) << tip.toStdString();
  EXPECT_EQ(numbers(tip.section(" = ", 1)), QStringList{gdb[1]}) << tip.toStdString();
  tip = tipOn("int table[4]", "table");
  EXPECT_EQ(numbers(tip.section(" = ", 1)), elements) << tip.toStdString();
  EXPECT_FALSE(tip.contains("...")) << tip.toStdString();
  ASSERT_TRUE(change("Environment/Debugger/Maximum Array Elements Displayed", "1"));
  tip = tipOn("int table[4]", "table");
  const QStringList cut = numbers(tip.section(" = ", 1));
  EXPECT_FALSE(cut.isEmpty()) << tip.toStdString();
  EXPECT_LT(cut.size(), elements.size()) << tip.toStdString();
  EXPECT_EQ(cut, elements.mid(0, cut.size())) << tip.toStdString();
  EXPECT_TRUE(tip.contains("...")) << tip.toStdString();
  ASSERT_TRUE(change("Environment/Debugger/Show Data Tips", "No"));
  EXPECT_EQ(tipOn("int counter", "counter"), QString());
}

// "Maximum Backtrace Calls" changed while the program stands in combine()
// (called by main, called by the start-up code): the open call stack
// window lists at most that many calls at once, innermost first, and all
// of them again when the limit is raised.
TEST_F(VariableWindowOptions, TheOpenCallStackFollowsTheBacktraceLimit)
{
  ASSERT_NO_FATAL_FAILURE(startShown());
  const QString source = QFileInfo(sample_ + "/vars.c").absoluteFilePath();
  int line = -1;
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size() && line < 0; ++i)
      if (lines[i].contains("/* combine-sum */"))
        line = i + 1;
  }
  ASSERT_GT(line, 0);
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  DebuggerBreakpoint *b = d->setLineBreakpoint(QString(), source, line, 0, true, 0, "Stop", QString());
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  d->deleteBreakpoint(b);
  ASSERT_EQ(window_->stopLine(), line);
  command("ShowCallsWindow")->trigger();
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject("$ide_calls_window"));
  ASSERT_NE(calls, nullptr);
  calls->setShowFramesPastMain(true);
  QApplication::processEvents();
  auto functions = [calls] {
    QStringList names;
    for (int i = 0; i < calls->listView()->topLevelItemCount(); ++i)
      if (auto *item = dynamic_cast<CallStackItem *>(calls->listView()->topLevelItem(i)))
        names << item->row.functionName;
    return names;
  };
  const QStringList whole = functions();
  ASSERT_GT(whole.size(), 2) << whole.join(", ").toStdString();
  ASSERT_EQ(whole.mid(0, 2), (QStringList{"combine", "main"}));
  const struct
  {
    const char *limit;
    QStringList shown;
  } cases[] = {{"1", whole.mid(0, 1)}, {"2", whole.mid(0, 2)}, {"100", whole}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.limit);
    ASSERT_TRUE(change("Environment/Debugger/Maximum Backtrace Calls", c.limit));
    EXPECT_EQ(functions(), c.shown);
    EXPECT_EQ(window_->frameCount(), c.shown.size());
  }
  calls->setShowFramesPastMain(false);
}
