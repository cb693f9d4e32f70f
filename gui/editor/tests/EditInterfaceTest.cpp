// The code editor through the main window's interface to its editors: the
// file's path, size, line count and time (against stat and wc), the
// editing states (writable, read-only file, locked), the enabling of the
// editing commands, and the question before closing.

#include "CodeEdit.h"
#include "GuiTestSupport.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A file written by printf.
QString printed(const QTemporaryDir &dir, const QString &name, const QString &format)
{
  const QString path = dir.filePath(name);
  QProcess p;
  p.setStandardOutputFile(path);
  p.start("printf", {format});
  p.waitForFinished(60000);
  return path;
}

} // namespace

static_assert(std::is_same_v<decltype(std::declval<const CodeEdit &>().filePath()), Path>,
              "the editors' file path is a Path");

TEST(EditInterface, FileFactsAreThoseOfTheFileOnDisk)
{
  testApplication();
  QTemporaryDir dir;
  CodeEdit editor;
  Edit &edit = editor;
  // Before a load: no file.
  EXPECT_TRUE(edit.fileTime.isNull());
  EXPECT_EQ(edit.fileSize(), -1);
  EXPECT_TRUE(edit.filePath().toString().isEmpty());
  const struct
  {
    const char *name, *format;
  } files[] = {{"lf.c", "int a;\\nint b;\\n"},
               {"crlf.c", "one\\r\\ntwo\\r\\nthree"},
               {"empty.c", ""},
               {"long.c", "%0300d\\n%0300d\\n%0300d\\n"}};
  for (const auto &f : files) {
    const QString path = printed(dir, f.name, f.format);
    ASSERT_TRUE(edit.load(Path(path))) << f.name;
    EXPECT_EQ(edit.filePath(), Path(path)) << f.name;
    EXPECT_EQ(edit.fileSize(), run("stat", {"-c", "%s", path}).toInt()) << f.name;
    // wc counts line breaks; the text after the last one is a line more.
    EXPECT_EQ(edit.lineCount(), run("sh", {"-c", "wc -l < '" + path + "'"}).toInt() + 1) << f.name;
    EXPECT_EQ(edit.fileTime.toSecsSinceEpoch(), run("stat", {"-c", "%Y", path}).toLongLong()) << f.name;
    EXPECT_FALSE(edit.isModified()) << f.name;
  }
  // A save records the new time and size.
  editor.setText("changed\n");
  ASSERT_TRUE(edit.save());
  const QString last = dir.filePath("long.c");
  EXPECT_EQ(edit.fileSize(), run("stat", {"-c", "%s", last}).toInt());
  EXPECT_EQ(edit.fileTime.toSecsSinceEpoch(), run("stat", {"-c", "%Y", last}).toLongLong());
}

TEST(EditInterface, EditingStatesAndTheCommandsTheyEnable)
{
  testApplication();
  QTemporaryDir dir;
  const QString path = printed(dir, "f.c", "x\\n");
  CodeEdit editor;
  Edit &edit = editor;
  ASSERT_TRUE(edit.load(Path(path)));
  // (state, force) -> read-only, can edit.
  const struct
  {
    int state;
    bool force, readOnly, canEdit;
  } steps[] = {{Edit::Writable, false, false, true},       {Edit::ReadOnlyFile, false, true, false},
               {Edit::LockedReadOnly, false, true, false}, {Edit::Writable, false, true, false},
               {Edit::ReadOnlyFile, false, true, false},   {Edit::Writable, true, false, true}};
  for (const auto &s : steps) {
    edit.setModState(s.state, s.force);
    EXPECT_EQ(edit.isReadOnly(), s.readOnly) << s.state << " " << s.force;
    EXPECT_EQ(edit.canEdit(), s.canEdit) << s.state << " " << s.force;
    // Commands that change the text follow the editing state; the others
    // do not.
    EXPECT_EQ(edit.isCommandEnabled(7), s.canEdit);
    EXPECT_EQ(edit.isCommandEnabled(90), s.canEdit);
    EXPECT_TRUE(edit.isCommandEnabled(2));
  }
  // The file made read-only outside: refreshing finds it so.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
  if (!QFileInfo(path).isWritable()) {
    edit.refreshModState();
    EXPECT_TRUE(edit.isReadOnly());
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    edit.refreshModState();
    EXPECT_FALSE(edit.isReadOnly());
    // A locked editor stays locked.
    edit.setModState(Edit::LockedReadOnly, true);
    edit.refreshModState();
    EXPECT_FALSE(edit.canEdit());
    edit.setModState(Edit::Writable, true);
  }
  // Never enabled: 1, 28, 29, 118 to 121; undo and redo by their lists.
  for (int never : {1, 28, 29, 118, 121})
    EXPECT_FALSE(edit.isCommandEnabled(never)) << never;
  EXPECT_FALSE(edit.isCommandEnabled(41));
  EXPECT_FALSE(edit.isCommandEnabled(42));
  editor.document()->setCaret(0, 0);
  editor.insertAsPaste("y");
  EXPECT_TRUE(edit.isCommandEnabled(41));
  EXPECT_TRUE(edit.isCommandEnabled(43));
  EXPECT_FALSE(edit.isCommandEnabled(42));
  editor.undo();
  EXPECT_TRUE(edit.isCommandEnabled(42));
  EXPECT_TRUE(edit.isCommandEnabled(44));
}

TEST(EditInterface, CloseAsksAboutAModifiedDocument)
{
  testApplication();
  QTemporaryDir dir;
  const QString path = printed(dir, "f.c", "kept\\n");
  // (answer) -> closed, file text afterwards.
  const struct
  {
    int answer;
    bool closed;
    const char *onDisk;
  } cases[] = {{TolmDialog::Cancel, false, "kept\n"}, {TolmDialog::No, true, "kept\n"}, {TolmDialog::Yes, true, "new kept\n"}};
  for (const auto &c : cases) {
    CodeEdit editor;
    Edit &edit = editor;
    ASSERT_TRUE(edit.load(Path(path)));
    editor.show();
    QStringList asked;
    const auto previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
      asked << box.text();
      return c.answer;
    });
    editor.document()->setCaret(0, 0);
    editor.insertAsPaste("new ");
    ASSERT_TRUE(edit.isModified());
    EXPECT_EQ(edit.close(true), c.closed) << c.answer;
    EXPECT_EQ(editor.isVisible(), !c.closed) << c.answer;
    TolmMessageBox::setAnswerer(previous);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Do you want to save the changes made to " + path + "?");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(c.onDisk)) << c.answer;
    // Discarded or saved, nothing asks again.
    if (c.closed)
      EXPECT_EQ(edit.maybeSave(), 1);
    // Put the file back for the next case.
    f.close();
    QFile w(path);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write("kept\n");
  }
}

// Drops: text from elsewhere is pasted at the drop point (one undo step);
// the editor's own selection dropped elsewhere moves or copies there, the
// drop point after the selection corrected for the removed text; dropped
// onto itself it only loses the selection.  Expected texts are Python's
// slicing of the same strings.
TEST(CodeEditDrops, MoveCopyAndForeignText)
{
  testApplication();
  const QString text = "alpha beta\ngamma delta\nepsilon";
  struct Case
  {
    const char *name;
    CodeBufferPosition from, to; // the selection, none when equal
    CodeBufferPosition drop;
    bool own, move;
    const char *dropped;
  } cases[] = {
    {"foreign", {0, 0}, {0, 0}, {1, 6}, false, false, "XY"},
    {"move down", {0, 0}, {0, 6}, {1, 6}, true, true, "alpha "},
    {"move on the same line", {1, 0}, {1, 6}, {1, 11}, true, true, "gamma "},
    {"move up", {2, 0}, {2, 7}, {0, 0}, true, true, "epsilon"},
    {"copy", {0, 6}, {0, 10}, {2, 7}, true, false, "beta"},
    {"onto itself", {0, 0}, {0, 10}, {0, 3}, true, true, "alpha beta"},
  };
  for (const Case &c : cases) {
    CodeEdit editor;
    editor.setText(text);
    CodeEditDocument &d = *editor.document();
    if (c.from != c.to)
      d.setSelection(c.from, c.to);
    editor.dropText(c.drop, QString::fromUtf8(c.dropped), c.own, c.move);
    // The reference: the same edit with Python's string slicing.
    auto offset = [&](CodeBufferPosition p) {
      const QStringList lines = text.split('\n');
      int n = 0;
      for (int i = 0; i < p.line; ++i)
        n += int(lines[i].size()) + 1;
      return n + p.column;
    };
    const int a = offset(c.from), b = offset(c.to), at = offset(c.drop);
    QString script;
    if (!c.own)
      script = QStringLiteral("t[:%1]+s+t[%1:]").arg(at);
    else if (at >= a && at <= b && a != b)
      script = "t";
    else if (c.move)
      script = at > b ? QStringLiteral("t[:%1]+t[%2:%3]+s+t[%3:]").arg(a).arg(b).arg(at)
                      : QStringLiteral("t[:%1]+s+t[%1:%2]+t[%3:]").arg(at).arg(a).arg(b);
    else
      script = QStringLiteral("t[:%1]+s+t[%1:]").arg(at);
    QProcess python;
    python.start("python3", {"-c", "import sys\nt=sys.argv[1]\ns=sys.argv[2]\nsys.stdout.write(" + script + ")",
                             text, QString::fromUtf8(c.dropped)});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(d.text(), QString::fromUtf8(python.readAllStandardOutput())) << c.name;
    // One step undoes it.
    editor.undo();
    EXPECT_EQ(d.text(), text) << c.name;
  }
}

TEST(CodeEditDrops, DropEventsFollowTheSetting)
{
  testApplication();
  for (bool on : {true, false}) {
    CodeEdit editor;
    editor.resize(500, 300);
    editor.setText("one\ntwo\n");
    editor.show();
    CodeEdit::setDragDropEditing(on);
    QMimeData data;
    data.setText("NEW");
    const QPoint at(editor.gutterWidth() + 2, editor.lineHeight() + editor.lineHeight() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &enter);
    EXPECT_EQ(enter.isAccepted(), on);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &drop);
    EXPECT_EQ(editor.text(), on ? "one\nNEWtwo\n" : "one\ntwo\n") << on;
  }
  CodeEdit::setDragDropEditing(true);
}
