// The variable view and windows without a target: the merge of listings
// (changed members mark their rows and parents), display formats, the
// autos scan, watches with side effects, the "Watches" session element,
// lazy updates of hidden windows, the list template's next field and the
// escaped value tips.
#include "AutosWindow.h"
#include "DebugWindowHost.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "LocalsWindow.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmAction.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"
#include "VariableViewItem.h"
#include "WatchExpressionCheck.h"
#include "WatchVariableView.h"
#include "WatchWindow.h"
#include "XMLElement.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QInputDialog>
#include <QDomDocument>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A debugger that lists a fixed value for each expression and counts the
// evaluations.
class CountingDebugger : public SymbolicDebuggerInterface
{
public:
  // Keeps the order and every repetition, so a test can compare the whole list and see both which
  // expressions were evaluated and how often. Only evaluateInto adds to it.
  QStringList evaluated;
  // Apart from evaluateInto, the overrides answer with false, zero, null or an empty list or text,
  // and leave their output parameters as the caller set them. A test that needs a real answer has
  // to override the method, as StoringDebugger does for evaluate and assignExpression.
  void deleteBreakpoint(DebuggerBreakpoint *) override {}
  int frameCount() override { return 0; }
  Frame * frame(int index) override { return nullptr; }
  bool functionAt(uint32_t address, QString &name, uint32_t &start) override { return false; }
  bool dataSymbolAt(uint32_t address, QString &name, uint32_t &start) override { return false; }
  bool setPC(uint32_t address, int frameIndex) override { return false; }
  bool describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile, int &line, uint32_t &pc, uint32_t &sp) override { return false; }
  bool setPCToLine(const QString &sourceFile, int line, int frameIndex) override { return false; }
  QStringList loadedFiles() override { return {}; }
  QStringList sourceFiles(const QString &programFile) override { return {}; }
  void linesWithCode(const QString &programFile, const QString &sourceFile, std::vector<int> &lines) override {}
  QStringList symbolNames(const QString &programFile, bool functionsOnly) override { return {}; }
  ObjectFileInterface * symbolInformation(const QString &programFile) override { return nullptr; }
  DebuggerBreakpoint *setLineBreakpoint(const QString &programFile, const QString &sourceFile, int line, int ignoreCount, bool useHardware, int reserved, const QString &action, const QString &hardwareBreakpoint) override { return nullptr; }
  DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &context, const QString &expression, const QString &accessType, int ignoreCount, bool useHardware, int reserved, const QString &action, const QString &hardwareBreakpoint) override { return nullptr; }
  bool lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line, uint32_t &value) override { return false; }
  int accessSize(int argument) override { return 0; }
  QString codeAddressText(uint32_t address) override { return QString(); }
  QString dataAddressText(uint32_t address) override { return QString(); }
  uint32_t addressOfLine(const QString &programFile, const QString &sourceFile, int line) override { return 0; }
  int lineOfAddress(uint32_t address, QString &programFile, QString &sourceFile) override { return 0; }
  std::set<DebuggerBreakpoint *> refreshTargetState() override { return {}; }
  QString stopReasonText() override { return QString(); }
  int targetState() override { return 0; }
  int targetFlags() override { return 0; }
  void start(int mode) override {}
  void go() override {}
  void stop() override {}
  void stepInto() override {}
  void stepOver() override {}
  void stepOut(Frame *frame) override {}
  int poll() override { return 0; }
  void globals(Frame *frame, VariableListBuilder *builder) override {}
  void locals(Frame *frame, VariableListBuilder *builder) override {}
  void autos(Frame *frame, VariableListBuilder *builder) override {}
  int registerNumber(const QString &name) override { return 0; }
  QString registerName(int number) override { return QString(); }
  uint64_t readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber) override { return 0; }
  void writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber) override {}
  // Notes the expression first, then lists a single int row. The value is 7 for every expression
  // and every call, so evaluating the same watch again gives an equal listing.
  bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression, VariableListBuilder *builder) override { evaluated << expression; builder->begin(context, ExpressionValue()); builder->addValue(name, expression, ExpressionValue::fromSigned(7, 4), "int", "0x20000000"); return true; }
  bool evaluate(const EvaluationContext &context, const QString &expression, ExpressionValue &value) override { return false; }
  void assignExpression(const EvaluationContext &context, const QString &expression, const ExpressionValue &value) override {}
  QStringList memorySpaces() override { return {}; }
  uint32_t readableLength(const QString &space, uint32_t address) override { return 0; }
  void readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized, MemoryDump *receiver) override {}
  void writeValue(const QString &space, uint32_t address, uint64_t value, int width, bool sized) override {}
  uint32_t readBytes(const QString &space, uint32_t address, uint32_t length, unsigned char *buffer) override { return 0; }
  uint32_t writeBytes(const QString &space, uint32_t address, uint32_t length, const unsigned char *bytes) override { return 0; }
  bool loadSymbols(const QString &path, bool loadDebugInformation) override { return false; }
  void unloadSymbols(const QString &path) override {}
  QStringList exceptionGroups() override { return {}; }
  QStringList exceptionNames(const QString &group) override { return {}; }
  bool isExceptionEnabled(const QString &name) override { return false; }
  void enableException(const QString &name, bool enabled) override {}
  QStringList locateRegisterNames() override { return {}; }
  void refreshFrames() override {}
  void setFrameRegisters(const std::vector<uint32_t> &registers) override {}
  void setFramePC(uint32_t address) override {}
  QString disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target) override { return QString(); }
  void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) override {}
  bool lineStartingAt(uint32_t address, QString &sourceFile, int &line) override { return false; }
  QString symbolAt(uint32_t address) override { return QString(); }
  bool hostShowLabels() override { return false; }
  bool hostShowSource() override { return false; }
  void hostReportError(const QString &text) override {}
  QString hostLocateSourceFile(const QString &path) override { return QString(); }
  QString hostSourceLine(const QString &path, int line) override { return QString(); }
  int hostMaximumBacktraceCalls() override { return 0; }
};

// A host whose state and debugger are plain fields. A test sets them to choose between no target,
// a stopped program and a running one, and calls invalidate() to act as a stop.
class FakeHost : public DebugWindowHost
{
public:
  int currentState = Idle;
  // Not owned. Tests put the address of a local debugger here, while the host belongs to the
  // fixture and outlives the test body. Null also means that no target is connected, because
  // isTargetConnected looks only at this pointer.
  SymbolicDebuggerInterface *debugger = nullptr;
  bool isTargetConnected() const override { return debugger != nullptr; }
  int state() const override { return currentState; }
  SymbolicDebuggerInterface *currentDebugger() const override { return debugger; }
  void openTextInNewEditor(const QString &, const QStringList &) override {}
  void invalidate() { emit invalidateDisplayWindows(); }
};

// A view whose update does nothing, so a listing made by a test is not replaced by one the view
// fetches itself.
class TestView : public VariableView
{
public:
  explicit TestView(DebugWindowHost *host) : VariableView(host, nullptr, 0) {}
  void update(const EvaluationContext &) override {}
};

// One listing of a structure s with members f and g.
void listStruct(VariableView &view, int f, int g)
{
  // beginListing and endListing enclose one complete listing. Whatever is not added between them
  // counts as no longer listed, so each call has to name every row that is to stay.
  view.beginListing();
  EvaluationContext context;
  view.begin(context, ExpressionValue());
  // Rows added until endStruct gets this token back become children of s. That makes s.f and s.g
  // members, at offsets 0 and 4, while n, added after endStruct, is a top-level row.
  void *token = view.beginStruct("s", "s", ExpressionValue::fromString("{...}"), "struct pair", "0x20000000", 8);
  view.addValue("f", "s.f", ExpressionValue::fromSigned(f, 4), "int", "0x20000000");
  view.addValue("g", "s.g", ExpressionValue::fromSigned(g, 4), "int", "0x20000004");
  view.endStruct(token);
  view.addValue("n", "n", ExpressionValue::fromSigned(1, 4), "int", "0x20000008");
  view.endListing();
}

// Finds a row by its full expression ("s.f"), not by the name it displays ("f"), searching depth
// first and returning the first match or null. Tests look rows up again after a listing, because a
// row that is no longer listed is removed.
VariableViewItem *row(VariableView &view, const QString &expression)
{
  // The type is spelled out because the lambda calls itself, which a lambda held in an auto
  // variable cannot do through its own name.
  std::function<VariableViewItem *(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) -> VariableViewItem * {
    // The cast gives null for an item of another type. Such an item never matches, but its
    // children are still searched.
    auto *r = dynamic_cast<VariableViewItem *>(item);
    if (r && r->expression == expression)
      return r;
    for (int i = 0; item && i < item->childCount(); ++i)
      if (VariableViewItem *found = find(item->child(i)))
        return found;
    return nullptr;
  };
  for (int i = 0; i < view.topLevelItemCount(); ++i)
    if (VariableViewItem *found = find(view.topLevelItem(i)))
      return found;
  return nullptr;
}

class Variables : public ::testing::Test
{
protected:
  // Runs before each test body, since Qt widgets can be created only once an application object
  // exists. Each test gets a new fixture, so the host starts Idle and without a debugger.
  void SetUp() override { testApplication(); }
  FakeHost host;
};

TEST_F(Variables, AChangedMemberMarksItsRowAndItsParents)
{
  TestView view(&host);
  listStruct(view, 1, 2);
  // The first listing changes nothing.
  for (const char *e : {"s", "s.f", "s.g", "n"}) {
    // Stops the test here if a row is absent, as the lines below dereference the result of row()
    // without a check.
    ASSERT_NE(row(view, e), nullptr) << e;
    EXPECT_EQ(row(view, e)->state, int(VariableViewItem::Unchanged)) << e;
    EXPECT_EQ(row(view, e)->columnStyle(1), 0) << e;
  }
  // Kept to compare addresses after the next listing. The merge has to reuse the item itself, not
  // replace it with an equal one, because choices such as radix, displayMode and nextField are
  // stored in the item.
  VariableViewItem *f = row(view, "s.f");
  listStruct(view, 1, 2);
  EXPECT_EQ(row(view, "s.f"), f) << "an unchanged row keeps its place";
  EXPECT_EQ(f->columnStyle(1), 0);
  // Only f differs from the listing before (1 becomes 5). The mark has to reach s, whose own text
  // "{...}" is the same, so that a change shows on a collapsed structure, but not the sibling s.g
  // or the unrelated n.
  listStruct(view, 5, 2);
  EXPECT_EQ(row(view, "s.f")->state, int(VariableViewItem::Changed));
  EXPECT_EQ(row(view, "s.f")->columnStyle(1), 0x0F10);
  EXPECT_EQ(row(view, "s")->state, int(VariableViewItem::Changed));
  EXPECT_EQ(row(view, "s")->columnStyle(1), 0x0F10);
  EXPECT_EQ(row(view, "s.g")->columnStyle(1), 0);
  EXPECT_EQ(row(view, "n")->columnStyle(1), 0);
  // The value before the listing that brought 5, so the merge must save the old value before it
  // stores the new one.
  EXPECT_EQ(row(view, "s.f")->previousValue.toInt64(), 1);
  // The next stop without a change clears the marks.
  listStruct(view, 5, 2);
  EXPECT_EQ(row(view, "s.f")->columnStyle(1), 0);
  EXPECT_EQ(row(view, "s")->columnStyle(1), 0);
  // A row no longer listed goes.
  view.beginListing();
  // Leaving out s takes its members with it, so n is the only row left.
  view.addValue("n", "n", ExpressionValue::fromSigned(1, 4), "int", "0x20000008");
  view.endListing();
  EXPECT_EQ(row(view, "s"), nullptr);
  EXPECT_EQ(view.topLevelItemCount(), 1);
}

TEST_F(Variables, FormatsApplyToAStructureAndItsMembers)
{
  TestView view(&host);
  listStruct(view, 26, 2);
  // The showAs methods work on the current row. Here that is s, which has no number of its own, so
  // the effect is seen in its member s.f.
  view.setCurrentItem(row(view, "s"));
  view.showAsDecimal(true);
  EXPECT_EQ(row(view, "s.f")->radix, 10);
  EXPECT_EQ(row(view, "s.f")->text(1), "26");
  view.showAsHexadecimal(true);
  // 26 is 0x1a, padded to eight digits for a value of four bytes.
  EXPECT_EQ(row(view, "s.f")->text(1), "0x0000001a");
  // n is outside the structure and keeps -1, the radix of a row for which no format was chosen.
  EXPECT_EQ(row(view, "n")->radix, -1);
  // The choice survives the next listing.
  listStruct(view, 27, 2);
  EXPECT_EQ(row(view, "s.f")->text(1), "0x0000001b");
}

TEST_F(Variables, TheAutosOfALine)
{
  // Names come in the order they first appear, each once. An element with a constant index is
  // listed as well as its array (a[0]), but a[i] gives only a and i. A member after a dot is
  // listed with its structure (s.f), while one after an arrow gives the bare name. Keywords,
  // types, called functions and comments give nothing.
  const struct
  {
    const char *line;
    QStringList autos;
  } rows[] = {
    {"x = a[0] + s.f;", {"x", "a", "a[0]", "s", "s.f"}},
    {"b = a[i];", {"b", "a", "i"}},
    {"total = combine(a, s); /* main-call */", {"total", "a", "s"}},
    {"if (p->next == 0) return count;", {"p", "next", "count"}},
    {"for (int i = 0; i < n; ++i) // loop", {"i", "n"}},
    {"", {}},
  };
  for (const auto &r : rows)
    EXPECT_EQ(AutosWindow::scanLine(r.line), r.autos) << r.line;
}

TEST_F(Variables, SideEffectsAreFoundOutsideQuotes)
{
  // The effect is the operator as written, with compound ones whole ("<<=" and not "="), and "f()"
  // for a call of f. The rows with an empty effect are near misses: comparisons that contain "=",
  // the parentheses of sizeof and of a cast, operators inside quotes, and two minus signs kept
  // apart by a space.
  const struct
  {
    const char *expression;
    const char *effect;
  } rows[] = {
    {"x++", "++"}, {"--x", "--"}, {"x = 1", "="}, {"a[i] += 2", "+="}, {"v <<= 1", "<<="}, {"f(x)", "f()"},
    {"x == 1", ""}, {"x != y", ""}, {"a <= b && b >= c", ""}, {"sizeof(x)", ""}, {"(int)x + 1", ""},
    {"s.f * -1", ""}, {"\"a=b\"", ""}, {"'='", ""}, {"x - -1", ""},
  };
  for (const auto &r : rows)
    EXPECT_EQ(WatchExpressionCheck::sideEffect(r.expression), QString::fromLatin1(r.effect)) << r.expression;
}

TEST_F(Variables, AWatchWithASideEffectIsNeverEvaluatedNorRestoredIntoEvaluation)
{
  CountingDebugger debugger;
  host.debugger = &debugger;
  // Set before the first addWatch, because with a stopped target a watch is evaluated as soon as
  // it is added.
  host.currentState = DebugWindowHost::Stopped;
  QMainWindow frame;
  WatchWindow watch(&host, &frame, 1);
  watch.addWatch("counter");
  watch.addWatch("counter++");
  watch.addWatch("reset_all()");
  // One entry after three additions: adding a watch evaluates that watch alone, not the rows
  // already there, and the two refused ones never reach the debugger.
  EXPECT_EQ(debugger.evaluated, QStringList{"counter"});
  for (int stop = 0; stop < 3; ++stop)
    watch.updateDisplay();
  // One evaluation from adding the watch and one from each of the three updates make four.
  EXPECT_EQ(debugger.evaluated, QStringList(4, "counter"));
  // The refused watch keeps its row, in the Error state, and its Value column names the operator
  // that caused the refusal.
  VariableViewItem *refused = watch.watchView()->findTopLevel("counter++");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->state, int(VariableViewItem::Error));
  EXPECT_TRUE(refused->text(1).contains("'++'")) << refused->text(1);

  // Through the session file: still refused.
  QDomDocument document;
  QDomElement session = document.createElement("session");
  document.appendChild(session);
  watch.saveSession(session, document, QDir::tempPath());
  WatchWindow again(&host, &frame, 2);
  again.restoreSession(session, QDir::tempPath());
  // Cleared after the restore, so that the check below counts only what updateDisplay evaluates.
  debugger.evaluated.clear();
  again.updateDisplay();
  EXPECT_EQ(debugger.evaluated, QStringList{"counter"});
  EXPECT_EQ(again.watchView()->findTopLevel("reset_all()")->state, int(VariableViewItem::Error));
}

TEST_F(Variables, TheWatchesSessionElementRoundTrips)
{
  // The host has no debugger in this test: adding, saving and restoring watches must work without
  // a target.
  QTemporaryDir dir;
  QMainWindow frame;
  WatchWindow watch(&host, &frame, 1);
  // The file lies below the directory later given to saveSession, so it is written relative to it,
  // as "src/main.c". Restoring with the same directory gives the full path again.
  watch.addWatch(dir.filePath("src/main.c"), 12, "count", "count");
  // The name and the expression differ on purpose. The row shows "first" in column 0, but
  // findTopLevel and watchedExpressions go by "table[0]".
  watch.addWatch(QString(), 0, "first", "table[0]");
  VariableViewItem *first = watch.watchView()->findTopLevel("table[0]");
  ASSERT_NE(first, nullptr);
  first->radix = 2;
  first->elementCount = 7;
  first->displayMode = 2;
  VariableViewItem *count = watch.watchView()->findTopLevel("count");
  count->nextField = QString(2000, 'n');
  // Index 2 is "Each Second". The session element stores this text, not the index.
  watch.frequencyCombo()->setCurrentIndex(2);
  QDomDocument document;
  QDomElement session = document.createElement("session");
  document.appendChild(session);
  watch.saveSession(session, document, dir.path());
  const QDomElement watches = session.firstChildElement("Watches");
  ASSERT_FALSE(watches.isNull());
  EXPECT_EQ(watches.attribute("update"), "Each Second");
  const QDomElement w = watches.firstChildElement("Watchpoint");
  EXPECT_EQ(w.attribute("filename"), "src/main.c");
  EXPECT_EQ(w.attribute("linenumber"), "12");
  EXPECT_EQ(w.attribute("name"), "count");
  // The "list" attribute carries the row's nextField, which must not be cut short.
  EXPECT_EQ(w.attribute("list").size(), 2000);

  WatchWindow again(&host, &frame, 2);
  again.restoreSession(session, dir.path());
  EXPECT_EQ(again.watchedExpressions(), (QStringList{"count", "table[0]"}));
  VariableViewItem *c = again.watchView()->findTopLevel("count");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fileContext.toString(), dir.filePath("src/main.c"));
  EXPECT_EQ(c->lineContext, 12);
  EXPECT_EQ(c->nextField, QString(2000, 'n'));
  VariableViewItem *t = again.watchView()->findTopLevel("table[0]");
  EXPECT_EQ(t->text(0), "first");
  EXPECT_EQ(t->radix, 2);
  EXPECT_EQ(t->elementCount, 7u);
  EXPECT_EQ(t->displayMode, 2);
  EXPECT_EQ(again.frequencyCombo()->currentText(), "Each Second");
  // Written again, the element is the same.
  QDomDocument second;
  QDomElement secondSession = second.createElement("session");
  second.appendChild(secondSession);
  again.saveSession(secondSession, second, dir.path());
  QDomElement a = secondSession.firstChildElement("Watches");
  // "active" may differ between the two windows, so it is copied over before the comparison.
  // Everything else, including the order of the watches, has to give the same text.
  a.setAttribute("active", watches.attribute("active"));
  EXPECT_EQ(second.toString(), document.toString());
}

TEST_F(Variables, TheListTemplatesNextFieldHasNoLengthLimit)
{
  const QString field(5000, 'x');
  // CURRENT stands for the element at hand and the field is appended as it is, so the result is as
  // long as the prefix and the field together.
  EXPECT_EQ(VariableView::listNextExpression(field), "(*($(T))CURRENT)." + field);
  TestView view(&host);
  view.beginListing();
  view.addValue("p", "p", ExpressionValue::fromUnsigned(0x20000000, 4), "struct node *", "0x20000010");
  view.endListing();
  // Set on the row directly, without the dialog. listTemplate builds its answer from this field
  // when it is asked.
  row(view, "p")->nextField = field;
  // The result needs a cast to XMLElement, and null means that the row has no list template. The
  // attribute text is UTF-8.
  auto *list = static_cast<const XMLElement *>(view.listTemplate("p"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QString::fromUtf8(list->attribute("Next")), "(*($(T))CURRENT)." + field);
}

TEST_F(Variables, ValueTipsEscapeTheExpressionAndTheTexts)
{
  TestView view(&host);
  view.beginListing();
  // The expression, the type and the location all contain characters that rich text would take as
  // markup. Unescaped, "<b>" would vanish from the tip and turn the text after it bold.
  view.addValue("a<b>&c", "a<b>&c", ExpressionValue::fromSigned(65, 4), "vector<int>", "<register r0>");
  view.endListing();
  const QString tip = view.tipText(row(view, "a<b>&c"));
  EXPECT_TRUE(tip.contains("<u>a&lt;b&gt;&amp;c</u>")) << tip;
  EXPECT_FALSE(tip.contains("a<b>")) << tip;
  EXPECT_TRUE(tip.contains("vector&lt;int&gt;")) << tip;
  EXPECT_TRUE(tip.contains("&lt;register r0&gt;")) << tip;
  // The tip's own tags must stay as they are, so escaping applies to the inserted texts and not to
  // the finished tip.
  EXPECT_TRUE(tip.contains("<b>Hexadecimal:</b>")) << tip;
}

// A locals window that counts its updates.
class CountingLocals : public LocalsWindow
{
public:
  using LocalsWindow::LocalsWindow;
  // Counts, then lets the real update run, so that the window goes through its normal valid and
  // invalid states.
  void updateDisplay() override
  {
    ++updates;
    LocalsWindow::updateDisplay();
  }
  int updates = 0;
};

TEST_F(Variables, AHiddenWindowUpdatesOnlyWhenShown)
{
  QMainWindow frame;
  // Created with new because the main window becomes its parent and deletes it.
  auto *locals = new CountingLocals(&host, &frame);
  frame.addDockWidget(Qt::RightDockWidgetArea, locals);
  frame.show();
  locals->hide();
  host.currentState = DebugWindowHost::Stopped;
  // Taken after show() and hide(), so updates caused by setting up the windows do not count.
  const int before = locals->updates;
  for (int stop = 0; stop < 5; ++stop)
    host.invalidate();
  // Five stops cause no update, but the window must know that its contents are out of date. It
  // then makes up for all five with a single update when shown.
  EXPECT_EQ(locals->updates, before);
  EXPECT_FALSE(locals->isValid());
  locals->show();
  // Lets pending events run before the count is checked, so an update that show() leaves to the
  // event loop is included.
  QCoreApplication::processEvents();
  EXPECT_EQ(locals->updates, before + 1);
  // Shown, it follows every stop.
  host.invalidate();
  // No events are processed in between: a visible window updates while the signal is being
  // emitted.
  EXPECT_EQ(locals->updates, before + 2);
}

} // namespace

namespace {

// A plain test without the fixture, so it has to set up the application itself.
TEST(ColumnStyle, IsKeptPerColumnAndRepaintsOnlyOnAChange)
{
  testApplication();
  TolmListView list;
  list.setColumnCount(3);
  auto *item = new TolmListViewItem(&list, QStringList{"a", "b", "c"});
  int repaints = 0;
  // Counts itemChanged as a repaint. The connection is made after the item is created, so filling
  // in its texts is not counted.
  QObject::connect(&list, &QTreeWidget::itemChanged, [&repaints](QTreeWidgetItem *, int) { ++repaints; });
  // Never styled: clearing changes nothing.
  item->setColumnStyle(1, 0);
  EXPECT_EQ(repaints, 0);
  // Column -1 stands for all columns.
  item->setColumnStyle(-1, 0x0F10);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(item->columnStyle(c), 0x0F10) << c;
  // How many signals one call sends is left open. What matters is that there is at least one, and
  // that setting the same style again adds none.
  const int afterFirst = repaints;
  EXPECT_GT(afterFirst, 0);
  item->setColumnStyle(-1, 0x0F10);
  EXPECT_EQ(repaints, afterFirst);
  // The background fill is another map.
  EXPECT_EQ(item->columnFill(1), 0);
  // Clears one column only; its neighbour must keep the style set through -1.
  item->setColumnStyle(1, 0);
  EXPECT_EQ(item->columnStyle(1), 0);
  EXPECT_EQ(item->columnStyle(0), 0x0F10);
}

} // namespace

namespace {

// A debugger that stores what is assigned and answers it when read; the
// listing of a pointer asks the view how to show it, as the ARM debugger's
// evaluator does.
class StoringDebugger : public CountingDebugger
{
public:
  QMap<QString, ExpressionValue> stored;
  QStringList assigned;
  // The view's replies to pointerDisplay, one for each evaluateInto, so last() is the mode used in
  // the latest listing.
  QList<int> answers;
  void assignExpression(const EvaluationContext &, const QString &expression, const ExpressionValue &value) override
  {
    // Written in decimal whatever the row's radix is, so "0x1F" typed into u is noted as "u=31".
    assigned << expression + "=" + value.toText(10, false, false);
    stored[expression] = value;
  }
  bool evaluate(const EvaluationContext &, const QString &expression, ExpressionValue &value) override
  {
    // An expression that was neither assigned nor stored by the test cannot be read, and value is
    // left as it was.
    if (!stored.contains(expression))
      return false;
    value = stored[expression];
    return true;
  }
  bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression,
                    VariableListBuilder *builder) override
  {
    evaluated << expression;
    builder->begin(context, ExpressionValue());
    uint32_t count = 0;
    // Asked before the row is added, as the answer decides how the pointer is listed. Every
    // expression is treated as an int pointer to 0x20000000, and count is passed only because the
    // call needs it.
    const int answer = builder->pointerDisplay(expression, "int", 0x20000000, count);
    answers << answer;
    builder->addValue(name, expression, ExpressionValue::fromUnsigned(0x20000000, 4), "int *", "0x20000010");
    return true;
  }
};

// Collects the reasons for refusal so that a test can compare their exact wording.
class RefusingView : public TestView
{
public:
  using TestView::TestView;
  QStringList refusals;
  void refuse(const QString &text) override { refusals << text; }
};

} // namespace

// Editing a Value cell: the text is written in the row's radix (a character
// in the Character display is its code, 0 above 255); text that is no value
// of the row, or an edit while the program runs, is refused with the reason
// and writes nothing; rows without a numeric value open no editor.
TEST_F(Variables, EditedValuesAreWrittenInTheRowsRadixOrRefused)
{
  StoringDebugger debugger;
  host.debugger = &debugger;
  host.currentState = DebugWindowHost::Stopped;
  RefusingView view(&host);
  view.beginListing();
  view.addValue("c", "c", ExpressionValue::fromSigned(1, 1), "char", "0x20000000");
  view.addValue("u", "u", ExpressionValue::fromUnsigned(1, 2), "unsigned short", "0x20000002");
  view.addValue("d", "d", ExpressionValue::fromDouble(8, 1.0), "double", "0x20000008");
  void *token = view.beginStruct("s", "s", ExpressionValue::fromString("{...}"), "struct pair", "0x20000010", 8);
  view.endStruct(token);
  view.endListing();
  // Radix 1 is the Character display, in which typed text is taken as a character and not as a
  // number.
  row(view, "c")->radix = 1;
  struct Case
  {
    const char *expression, *text, *assigned, *refusal;
    int state;
  };
  // An empty assigned or refusal means that none is expected. "A" is written as its code 65, and
  // U+0100 is 256, above 255, so it gives 0. A leading 0 means octal: "017" is 8 + 7 = 15, and
  // "08" is refused because 8 is no octal digit. The last row is a valid number, refused only
  // because of the Running state.
  const Case cases[] = {
    {"c", "A", "c=65", "", DebugWindowHost::Stopped},
    {"c", "\u0100x", "c=0", "", DebugWindowHost::Stopped},
    {"u", "0x1F", "u=31", "", DebugWindowHost::Stopped},
    {"u", "0b101", "u=5", "", DebugWindowHost::Stopped},
    {"u", "017", "u=15", "", DebugWindowHost::Stopped},
    {"d", "2.5", "d=2.5", "", DebugWindowHost::Stopped},
    {"u", "12abc", "", "\"12abc\" is not a value of u (unsigned short).", DebugWindowHost::Stopped},
    {"u", "08", "", "\"08\" is not a value of u (unsigned short).", DebugWindowHost::Stopped},
    {"d", "two", "", "\"two\" is not a value of d (double).", DebugWindowHost::Stopped},
    {"u", "3", "", "The value of u can be changed only while the program is stopped.", DebugWindowHost::Running},
  };
  for (const Case &c : cases) {
    debugger.assigned.clear();
    view.refusals.clear();
    host.currentState = c.state;
    // renamedItem must leave the cell's text alone, both after a refusal and after a successful
    // write.
    const QString before = row(view, c.expression)->text(VariableView::ValueColumn);
    view.renamedItem(row(view, c.expression), VariableView::ValueColumn, QString::fromUtf8(c.text));
    EXPECT_EQ(debugger.assigned.join(","), QString::fromLatin1(c.assigned)) << c.text;
    EXPECT_EQ(view.refusals.join(","), QString::fromUtf8(c.refusal)) << c.text;
    EXPECT_EQ(row(view, c.expression)->text(VariableView::ValueColumn), before) << c.text;
  }
  // A value the debugger does not store is reported.
  host.currentState = DebugWindowHost::Stopped;
  view.refusals.clear();
  debugger.stored["u"] = ExpressionValue::fromUnsigned(1, 2);
  // Accepts an assignment without storing it. evaluate still answers 1 for u after 9 was written,
  // and this difference is what the view has to report.
  struct Ignoring : StoringDebugger
  {
    void assignExpression(const EvaluationContext &, const QString &, const ExpressionValue &) override {}
  } ignoring;
  ignoring.stored["u"] = ExpressionValue::fromUnsigned(1, 2);
  host.debugger = &ignoring;
  view.renamedItem(row(view, "u"), VariableView::ValueColumn, "9");
  EXPECT_EQ(view.refusals, QStringList{"u could not be changed to 9."});
  // Editors: numeric rows only, names never outside a watch view.
  view.show();
  QAbstractItemDelegate *delegate = view.itemDelegate();
  QStyleOptionViewItem option;
  // Tells whether the delegate offers an editor for the cell; null means that it cannot be edited.
  // The editor is deleted at once, and deleting null does nothing.
  auto editor = [&](const char *expression, int column) {
    QWidget *w = delegate->createEditor(view.viewport(), option, view.indexForItem(row(view, expression), column));
    const bool made = w != nullptr;
    delete w;
    return made;
  };
  EXPECT_TRUE(editor("u", VariableView::ValueColumn));
  EXPECT_TRUE(editor("d", VariableView::ValueColumn));
  // The value of s is the text "{...}", which is not numeric, so there is nothing to edit.
  EXPECT_FALSE(editor("s", VariableView::ValueColumn));
  EXPECT_FALSE(editor("u", VariableView::ExpressionColumn));
  EXPECT_FALSE(editor("u", VariableView::TypeColumn));
  // The local debuggers end with this body but the host does not. ignoring is even destroyed
  // before view, so the pointer is cleared while both still exist.
  host.debugger = nullptr;
}

// The pointer display modes answer the debugger with the row's mode; List
// asks for the next field (cancel changes nothing) and makes the template;
// expanding a pointer row lists it as the value it points to.
TEST_F(Variables, PointerModesAreAnsweredToTheDebugger)
{
  StoringDebugger debugger;
  host.debugger = &debugger;
  host.currentState = DebugWindowHost::Stopped;
  TestView view(&host);
  view.beginListing();
  uint32_t count = 0;
  // No row for p exists yet, and the answer is then 0. The question comes before addValue, the
  // same order as in StoringDebugger::evaluateInto.
  EXPECT_EQ(view.pointerDisplay("p", "int", 0x20000000, count), 0);
  view.addValue("p", "p", ExpressionValue::fromUnsigned(0x20000000, 4), "int *", "0x20000010");
  view.endListing();
  VariableViewItem *p = row(view, "p");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isPointer);
  view.setCurrentItem(p);
  view.showAsString();
  // Choosing a mode lists the row again through the debugger, which adds the new answer: 3 for
  // String, 1 for Value and, further down, 0 for List.
  EXPECT_EQ(debugger.answers.last(), 3);
  EXPECT_TRUE(view.modeAction("String")->isChecked());
  view.showAsValue();
  EXPECT_EQ(debugger.answers.last(), 1);
  EXPECT_TRUE(view.modeAction("Value")->isChecked());
  QStringList asked;
  // Takes the place of running the dialog. It sees the dialog as prepared, may change its text,
  // and returns the code that the user's button would give.
  VariableView::dialogRunner() = [&](QInputDialog &dialog) {
    asked << dialog.windowTitle() + "|" + dialog.labelText() + "|" + dialog.textValue();
    return int(QDialog::Rejected);
  };
  // A cancelled dialog must cause no new listing, so the count of evaluations has to stay the
  // same.
  const int listings = debugger.evaluated.size();
  view.showAsList();
  EXPECT_EQ(debugger.evaluated.size(), listings);
  EXPECT_EQ(view.listTemplate("p"), nullptr);
  VariableView::dialogRunner() = [&](QInputDialog &dialog) {
    // The spaces must be trimmed: the template below ends in ".link".
    dialog.setTextValue(" link ");
    return int(QDialog::Accepted);
  };
  view.showAsList();
  // The runner is shared by all views and its lambdas refer to locals of this test. It is reset
  // before the next ASSERT, which could leave the test early.
  VariableView::dialogRunner() = nullptr;
  // Only the first runner notes what it was shown, so there is one entry: title, label and the
  // suggested field "next".
  EXPECT_EQ(asked, QStringList{"List display|Name of next field|next"});
  EXPECT_EQ(debugger.answers.last(), 0);
  auto *list = static_cast<const XMLElement *>(view.listTemplate("p"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(QString::fromUtf8(list->attribute("Next")), "(*($(T))CURRENT).link");
  EXPECT_TRUE(view.modeAction("List")->isChecked());
  // Value removes the list template again.
  view.showAsValue();
  EXPECT_EQ(view.listTemplate("p"), nullptr);
  // Expanding a pointer row shown as its pointer value lists its target.
  row(view, "p")->displayMode = 0;
  view.itemExpanded(row(view, "p"));
  EXPECT_EQ(debugger.answers.last(), 1);
  host.debugger = nullptr;
}
