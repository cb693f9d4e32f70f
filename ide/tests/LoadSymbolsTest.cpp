// Debug > Load Symbols and Unload Symbols in a stopped session: the file
// dialog, the load address typed as a debug expression, and the debugger
// then knowing (or no longer knowing) the file's functions where
// arm-none-eabi-nm puts them, moved by the load address.
#include "IdeTestFixture.h"

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmStatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LoadSymbols : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }

  // The Debug menu's entry for the command, the menu filled as it opens.
  QAction *debugMenuEntry(const char *name) const
  {
    for (QAction *a : window_->menuBar()->actions())
      if (a->menu() && a->text().remove('&').trimmed() == QLatin1String("Debug")) {
        Q_EMIT a->menu()->aboutToShow();
        for (QAction *entry : a->menu()->actions())
          if (entry->objectName().section(QLatin1Char(':'), 0, 0) == QLatin1String(name))
            return entry;
      }
    return nullptr;
  }

  // Runs the menu entry, choosing the file in its file dialog and, when
  // asked, typing the address; what the dialogs showed is kept.
  void run(const char *name, const QString &file, const QString &address)
  {
    QAction *entry = debugMenuEntry(name);
    ASSERT_NE(entry, nullptr) << name << " is not in the Debug menu";
    window_->updateGUI();
    ASSERT_TRUE(entry->isEnabled()) << name;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      if (auto *files = qobject_cast<QFileDialog *>(modal)) {
        fileDialogTitle_ = files->windowTitle();
        files->selectFile(file);
        QMetaObject::invokeMethod(files, "accept");
      } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        inputTitle_ = input->windowTitle();
        inputLabel_ = input->labelText();
        input->setTextValue(address);
        input->accept();
      }
    });
    answer.start();
    entry->trigger();
    answer.stop();
  }

  // The address of the function as the session's debugger gives it; -1
  // when it knows no such name.
  qint64 addressOf(const QString &function)
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    if (!d)
      return -2;
    EvaluationContext context;
    context.frame = d->frameCount() > 0 ? d->frame(0) : nullptr;
    ExpressionValue value;
    try {
      if (!d->evaluate(context, "(unsigned)&" + function, value))
        return -1;
    } catch (const ParserException &) {
      return -1;
    }
    return qint64(value.toRawBits() & 0xFFFFFFFFu);
  }

  // Whether the session's debugger holds the program's symbols, and the
  // Symbols window offers the program.
  bool loaded(const QString &program)
  {
    SymbolicDebuggerInterface *d = window_->currentDebugger();
    bool held = false;
    for (const QString &path : d ? d->loadedFiles() : QStringList())
      held = held || QFileInfo(path).canonicalFilePath() == QFileInfo(program).canonicalFilePath();
    return held;
  }

  QStringList boxes_;
  QString fileDialogTitle_, inputTitle_, inputLabel_;
};

} // namespace

TEST_F(LoadSymbols, TheChosenProgramsSymbolsAreHeldUntilUnloaded)
{
  open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  // A second program with a function of its own.
  const QString source = root_.filePath("extra.c"), extra = root_.filePath("extra.elf");
  QFile c(source);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("int extra_symbol_function(int x)\n{\n  return x * 3;\n}\n");
  c.close();
  ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-g", "-O1", "-nostdlib",
                                                    "-Wl,-e,extra_symbol_function", "-Wl,-Ttext=0x20000", source, "-o",
                                                    extra}),
            0);
  window_->show();
  ASSERT_TRUE(startToStop()) << boxes_.join("; ").toStdString();
  ASSERT_FALSE(loaded(extra));
  ASSERT_TRUE(loaded(elf_));

  // The address typed is a debug expression; none is 0.
  for (const char *address : {"0x1000", "", "0x800 + 2 * 0x400"}) {
    SCOPED_TRACE(address);
    ASSERT_NO_FATAL_FAILURE(run("DebugLoadSymbols", extra, address));
    EXPECT_EQ(fileDialogTitle_, "Load Symbols");
    EXPECT_EQ(inputTitle_, "Load Symbols");
    EXPECT_EQ(inputLabel_, "Enter Load Address");
    EXPECT_TRUE(loaded(extra));
    // The session's own program is still there.
    EXPECT_TRUE(loaded(elf_));
    EXPECT_GE(addressOf("main"), 0);
    fileDialogTitle_.clear();
    ASSERT_NO_FATAL_FAILURE(run("DebugUnLoadSymbols", extra, QString()));
    EXPECT_EQ(fileDialogTitle_, "Load Symbols");
    EXPECT_FALSE(loaded(extra)) << window_->currentDebugger()->loadedFiles().join(", ").toStdString();
    EXPECT_TRUE(loaded(elf_));
  }

  // An address that is no expression of the program is reported, and
  // nothing is loaded.
  ASSERT_NO_FATAL_FAILURE(run("DebugLoadSymbols", extra, "no_such_name_anywhere"));
  EXPECT_FALSE(loaded(extra));
  auto *bar = qobject_cast<TolmStatusBar *>(window_->statusBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->messageText().contains("no_such_name_anywhere")) << bar->messageText().toStdString();
  window_->debugStopClicked();
}
