// The memory window the way a user works it at a stop of the example
// program on the simulator: a range chosen with the mouse and Shift, the
// caret moved between the panes with Ctrl+E, the selection saved through
// the context menu and the file dialog, the wheel at the ends of the view,
// the empty address at the next stop and the automatic refresh.  The bytes
// expected come from arm-none-eabi-objdump -s and objcopy on the program.
#include "IdeTestFixture.h"
#include "MemoryWindow.h"
#include "MemoryWindowView.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <map>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class MemoryWindowRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    open(MORVALEN_INSTALL_TREE "/samples/hello", "hello.kqp", "hello_debugio", "DebugIO");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    ASSERT_TRUE(startToStop()) << boxes.join("; ").toStdString();
    memory_ = qobject_cast<MemoryWindow *>(window_->dockWindow("Memory1"));
    ASSERT_NE(memory_, nullptr);
    memory_->showWindow();
    QCoreApplication::processEvents();
    view_ = memory_->view();
    // The program's constants close the code section: its last 256 bytes,
    // far from the code the debugger may have breakpoints in.
    bytes_ = sectionBytes(elf_, ".text");
    ASSERT_GT(bytes_.size(), 0x200u);
    base_ = (bytes_.rbegin()->first + 1 - 0x100) & ~0xFu;
  }

  void TearDown() override
  {
    if (window_ && window_->currentDebugger())
      window_->debugStopClicked();
    tearDownIde();
  }

  // The bytes of a section as arm-none-eabi-objdump -s prints them:
  // address -> byte.
  static std::map<uint32_t, uint8_t> sectionBytes(const QString &elf, const QString &section)
  {
    std::map<uint32_t, uint8_t> bytes;
    const QString out = toolOutput("arm-none-eabi-objdump", {"-s", "-j", section, elf});
    const QRegularExpression row("^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ){1,4})");
    for (const QString &text : out.split('\n')) {
      const auto m = row.match(text);
      if (!m.hasMatch())
        continue;
      uint32_t at = m.captured(1).toUInt(nullptr, 16);
      for (const QString &group : m.captured(2).split(' ', Qt::SkipEmptyParts))
        for (int i = 0; i + 1 < group.size(); i += 2)
          bytes[at++] = uint8_t(group.mid(i, 2).toUInt(nullptr, 16));
    }
    return bytes;
  }

  static QString hex(uint32_t address) { return "0x" + QString::number(address, 16).toUpper(); }

  // Types the address into the window's field and presses Return.
  void show(uint32_t address)
  {
    QLineEdit *edit = memory_->addressEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, hex(address));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [this, address] { return view_->hasValues() && view_->visibleLines() > 3 && view_->entryAddress(0) == address; },
        30000));
  }

  // A right click on the view: the window's context menu, prepared.
  TolmPopupMenu *contextMenu(const QPoint &at)
  {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view_->mapToGlobal(at));
    QApplication::sendEvent(view_, &event);
    QCoreApplication::processEvents();
    return memory_->contextMenu();
  }

  // An item of a submenu of the context menu.
  static QAction *item(QMenu *menu, const char *submenu, const char *title)
  {
    QAction *sub = actionTitled(menu->actions(), submenu);
    if (!sub || !sub->menu())
      return nullptr;
    return actionTitled(sub->menu()->actions(), title);
  }

  // Answers the next file dialog named so by typing the path into its name
  // field and pressing Return; records its caption and filters.
  void answerFileDialog(const QString &objectName, const QString &path)
  {
    dialogCaption.clear();
    dialogFilters.clear();
    auto *poll = new QTimer;
    poll->setInterval(20);
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::destroyed, [waited] { delete waited; });
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, waited, objectName, path] {
      // A dialog of another name is refused, so that the test fails
      // rather than waits.
      if (waited->elapsed() > 20000) {
        poll->stop();
        poll->deleteLater();
        for (QWidget *w : QApplication::topLevelWidgets())
          if (auto *other = qobject_cast<QFileDialog *>(w); other && other->isVisible())
            other->reject();
        return;
      }
      for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog || dialog->objectName() != objectName || !dialog->isVisible())
          continue;
        poll->stop();
        poll->deleteLater();
        dialogCaption = dialog->windowTitle();
        dialogFilters = dialog->nameFilters();
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        if (!name) {
          dialog->reject();
          return;
        }
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
          dialog->reject();
        return;
      }
    });
    poll->start();
  }

  static QByteArray readFile(const QString &path)
  {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The program's bytes from low to high, both included.
  QByteArray expected(uint32_t low, uint32_t high)
  {
    QByteArray b;
    for (uint32_t a = low; a <= high; ++a)
      b.append(char(bytes_.at(a)));
    return b;
  }

  QStringList boxes;
  QString dialogCaption;
  QStringList dialogFilters;
  MemoryWindow *memory_ = nullptr;
  MemoryWindowView *view_ = nullptr;
  std::map<uint32_t, uint8_t> bytes_;
  uint32_t base_ = 0;
};

// How many pixels of the rectangle have the colour.
int pixelsOf(const QImage &image, const QRect &r, QRgb colour)
{
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
        ++n;
  return n;
}

} // namespace

// A click puts the anchor on a byte and a Shift+click ends the range; the
// range is highlighted in the pane of the caret, Ctrl+E takes the caret
// (and the highlight) to the other pane and back.  Save Selection As is
// offered only with a range; it writes the selected bytes as the program
// holds them, appends the extension to a name without one, keeps a name
// with another extension as typed, and does not write over a file that
// cannot be written.
TEST_F(MemoryWindowRoad, AMouseRangeIsSavedAsTheProgramHoldsIt)
{
  ASSERT_NO_FATAL_FAILURE(show(base_));
  const int columns = view_->columns();
  ASSERT_GE(columns, 8);
  QApplication::setActiveWindow(window_);

  // A plain click: the caret, no range yet.
  const QRect first = view_->cellRect(MemoryWindowView::DataPane, 2, 0);
  QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, first.center());
  EXPECT_EQ(view_->cursorEntry(), 2);
  EXPECT_FALSE(view_->hasSelection());
  TolmPopupMenu *menu = contextMenu(first.center());
  ASSERT_NE(item(menu, "Save Selection As", "Binary File"), nullptr);
  EXPECT_FALSE(item(menu, "Save Selection As", "Binary File")->isEnabled());
  EXPECT_TRUE(item(menu, "Save As", "Binary File")->isEnabled());
  menu->hide();

  // Shift+click on the sixth byte of the next line ends the range.
  const int last = columns + 5;
  const QRect end = view_->cellRect(MemoryWindowView::DataPane, last, 1);
  QTest::mouseClick(view_, Qt::LeftButton, Qt::ShiftModifier, end.center());
  ASSERT_TRUE(view_->hasSelection());
  EXPECT_EQ(view_->selectionLow(), base_ + 2);
  EXPECT_EQ(view_->selectionHigh(), base_ + uint32_t(last));
  EXPECT_EQ(view_->cursorPane(), int(MemoryWindowView::DataPane));
  EXPECT_EQ(view_->cursorEntry(), last);

  // A cell is highlighted when the highlight colour, not the view's white,
  // is the ground its character stands on.  The character's own pixels
  // count for neither: a dense glyph (the byte 0xF0 shows as a tall eth)
  // covers about half of its cell, highlighted or not.
  const QRgb highlight = view_->palette().color(QPalette::Highlight).rgb();
  const QRgb ground = QColor(Qt::white).rgb();
  const auto highlighted = [&](int pane, int entry) {
    const QImage image = view_->grab().toImage();
    const QRect r = view_->cellRect(pane, entry, 0);
    return pixelsOf(image, r, highlight) > pixelsOf(image, r, ground);
  };
  // The caret's pane shows the range, the other pane does not; the bytes
  // outside it are not highlighted.
  EXPECT_TRUE(highlighted(MemoryWindowView::DataPane, columns));
  EXPECT_FALSE(highlighted(MemoryWindowView::TextPane, columns));
  EXPECT_FALSE(highlighted(MemoryWindowView::DataPane, 1));
  EXPECT_FALSE(highlighted(MemoryWindowView::DataPane, last + 2));

  QTest::keyClick(view_, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(view_->cursorPane(), int(MemoryWindowView::TextPane));
  EXPECT_EQ(view_->cursorEntry(), last);
  EXPECT_TRUE(highlighted(MemoryWindowView::TextPane, columns));
  EXPECT_FALSE(highlighted(MemoryWindowView::DataPane, columns));
  QTest::keyClick(view_, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(view_->cursorPane(), int(MemoryWindowView::DataPane));
  EXPECT_EQ(view_->cursorDigit(), 0);
  EXPECT_TRUE(view_->hasSelection());

  // A directory with a dot in its name: the file's own name decides.
  const QString out = root_.path() + "/saved.memory";
  ASSERT_TRUE(QDir().mkpath(out));
  const QByteArray selected = expected(base_ + 2, base_ + uint32_t(last));

  // A name without a dot gets the format's extension.
  menu = contextMenu(end.center());
  QAction *binary = item(menu, "Save Selection As", "Binary File");
  ASSERT_NE(binary, nullptr);
  ASSERT_TRUE(binary->isEnabled());
  answerFileDialog("saveAs file dialog", out + "/selection");
  binary->trigger();
  menu->hide();
  EXPECT_EQ(dialogCaption, "Choose a file");
  EXPECT_EQ(dialogFilters, QStringList{"*.bin"});
  EXPECT_FALSE(QFile::exists(out + "/selection"));
  EXPECT_EQ(readFile(out + "/selection.bin").toHex().toStdString(), selected.toHex().toStdString());

  // An S-record file under a name with another extension: as typed, and
  // objcopy reads the selected bytes from it.
  menu = contextMenu(end.center());
  answerFileDialog("saveAs file dialog", out + "/range.dump");
  item(menu, "Save Selection As", "Motorola S-Record File")->trigger();
  menu->hide();
  EXPECT_EQ(dialogFilters, QStringList{"*.srec"});
  ASSERT_TRUE(QFile::exists(out + "/range.dump"));
  toolOutput("arm-none-eabi-objcopy", {"-I", "srec", "-O", "binary", out + "/range.dump", out + "/range.raw"});
  EXPECT_EQ(readFile(out + "/range.raw").toHex().toStdString(), selected.toHex().toStdString());
  const QString records = QString::fromLatin1(readFile(out + "/range.dump"));
  EXPECT_TRUE(records.contains(QRegularExpression(
      QStringLiteral("^S[123][0-9A-F]{2}0*%1").arg(base_ + 2, 0, 16).toUpper(), QRegularExpression::MultilineOption)))
      << records.toStdString();

  // A file that exists and is read-only.  Whether it can be written is the
  // system's answer (access(2)); a user it stops is warned and nothing is
  // written, one it does not stop (root) overwrites it.
  const QString locked = out + "/locked.bin";
  {
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  const bool writable = ::access(QFile::encodeName(locked).constData(), W_OK) == 0;
  boxes.clear();
  menu = contextMenu(end.center());
  answerFileDialog("saveAs file dialog", locked);
  item(menu, "Save Selection As", "Binary File")->trigger();
  menu->hide();
  if (writable) {
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("; ").toStdString();
    EXPECT_EQ(readFile(locked).toHex().toStdString(), selected.toHex().toStdString());
  } else {
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().toStdString(),
              ("Morvalen for ARM: " + QFileInfo(locked).absoluteFilePath() +
               "\n\nThis file exists and is not writable. Please use a different filename.")
                  .toStdString());
    EXPECT_EQ(readFile(locked), QByteArray("keep"));
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The wheel at the top of the view moves the start address up four lines
// a notch, at the bottom down; with Ctrl held a notch moves a page.  The
// bytes shown there are the program's.
TEST_F(MemoryWindowRoad, TheWheelAtTheEndsMovesTheStartAddress)
{
  const uint32_t start = base_ + 0x40;
  ASSERT_NO_FATAL_FAILURE(show(start));
  const int columns = view_->columns();
  const int lines = view_->visibleLines();
  ASSERT_GE(columns, 8);
  const QPoint centre = view_->rect().center();
  const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(centre, view_->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &event);
  };
  const auto shows = [&](uint32_t address) {
    return QTest::qWaitFor([&] { return view_->hasValues() && view_->entryAddress(0) == address; }, 30000);
  };
  // Each byte shown that the section holds reads as objdump gives it.
  const auto checkBytes = [&] {
    int checked = 0;
    for (int i = 0; i < view_->count(); ++i) {
      const auto at = bytes_.find(view_->entryAddress(i));
      if (at == bytes_.end())
        continue;
      EXPECT_EQ(view_->entryText(i).toStdString(), QString::asprintf("%02X", at->second).toStdString())
          << hex(at->first).toStdString();
      ++checked;
    }
    EXPECT_GT(checked, columns);
  };

  wheel(120, Qt::NoModifier);
  const uint32_t up = start - uint32_t(4 * columns);
  ASSERT_TRUE(shows(up)) << view_->entryAddress(0);
  EXPECT_EQ(memory_->addressEdit()->text(), hex(up));
  checkBytes();
  wheel(-120, Qt::NoModifier);
  ASSERT_TRUE(shows(start)) << view_->entryAddress(0);
  EXPECT_EQ(memory_->addressEdit()->text(), hex(start));
  checkBytes();
  wheel(-240, Qt::NoModifier);
  ASSERT_TRUE(shows(start + uint32_t(8 * columns))) << view_->entryAddress(0);
  wheel(120, Qt::ControlModifier);
  ASSERT_TRUE(shows(start + uint32_t(8 * columns) - uint32_t(lines * columns))) << view_->entryAddress(0);
  wheel(-120, Qt::ControlModifier);
  ASSERT_TRUE(shows(start + uint32_t(8 * columns))) << view_->entryAddress(0);
}

// With Auto Evaluate chosen in the context menu and the address field
// emptied, the next stop leaves the view without values and says so.
TEST_F(MemoryWindowRoad, AnEmptyAddressAtTheNextStopSaysNoRangeIsSelected)
{
  ASSERT_NO_FATAL_FAILURE(show(base_));
  TolmPopupMenu *menu = contextMenu(view_->rect().center());
  QAction *autoEvaluate = actionTitled(menu->actions(), "Auto Evaluate");
  ASSERT_NE(autoEvaluate, nullptr);
  ASSERT_FALSE(autoEvaluate->isChecked());
  autoEvaluate->trigger();
  menu->hide();
  EXPECT_TRUE(autoEvaluate->isChecked());
  QLineEdit *edit = memory_->addressEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  ASSERT_TRUE(edit->text().isEmpty());
  trigger("Debug.StepOver");
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !view_->hasValues(); }, 30000));
  EXPECT_EQ(view_->statusText(), "No address range selected");
}

// A period chosen from the refresh button's menu reads the memory again by
// itself: a byte the target changes shows without the user doing anything,
// marked changed; No Auto Refresh stops that until the button is pressed.
TEST_F(MemoryWindowRoad, AutoRefreshShowsWhatTheTargetChanged)
{
  const uint32_t ram = 0x20000000;
  ASSERT_NO_FATAL_FAILURE(show(ram));
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  ASSERT_NE(d, nullptr);
  unsigned char original = 0;
  ASSERT_EQ(d->readBytes(QString(), ram, 1, &original), 1u);
  uint32_t value = 0;
  int flags = 0;
  ASSERT_TRUE(view_->entryValue(0, value, flags));
  ASSERT_EQ(value, original);

  QToolButton *button = memory_->refreshButton();
  ASSERT_NE(button->menu(), nullptr);
  QAction *everySecond = actionTitled(button->menu()->actions(), "Refresh Every Second");
  QAction *none = actionTitled(button->menu()->actions(), "No Auto Refresh");
  ASSERT_NE(everySecond, nullptr);
  ASSERT_NE(none, nullptr);
  everySecond->trigger();
  EXPECT_TRUE(everySecond->isChecked());
  EXPECT_FALSE(none->isChecked());
  EXPECT_EQ(button->toolTip(), "Refresh Every Second");

  const unsigned char changed = original ^ 0x5A;
  ASSERT_EQ(d->writeBytes(QString(), ram, 1, &changed), 1u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view_->entryValue(0, value, flags) && value == changed; }, 10000))
      << value;
  EXPECT_TRUE(flags & MemoryWindowView::Changed);

  none->trigger();
  EXPECT_TRUE(none->isChecked());
  EXPECT_EQ(button->toolTip(), "Refresh");
  const unsigned char again = original ^ 0xA5;
  ASSERT_EQ(d->writeBytes(QString(), ram, 1, &again), 1u);
  QTest::qWait(2500);
  ASSERT_TRUE(view_->entryValue(0, value, flags));
  EXPECT_EQ(value, changed);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(4, button->height() / 2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view_->entryValue(0, value, flags) && value == again; }, 10000))
      << value;
  d->writeBytes(QString(), ram, 1, &original);
}
