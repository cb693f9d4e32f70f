// The binary editor: the key table, typing in both panes and modes, undo
// and redo, bookmarks, searches, saving through a temporary file, and the
// validators.
#include "BaseValidator.h"
#include "BinaryEdit.h"
#include "FileBinaryEdit.h"
#include "GuiTestSupport.h"
#include "HexValidator.h"
#include "PrefixedHexValidator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>

#include <csignal>
#include <utility>
#include <vector>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace
{
struct Application
{
  Application()
  {
    if (!QCoreApplication::instance())
      testApplication();
  }
};

class BinaryEditTest : public ::testing::Test, private Application
{
protected:
  // An editor over the bytes, growable unless fixed.
  std::unique_ptr<BinaryEdit> editor(const QByteArray &bytes, bool fixed = false)
  {
    auto *model = new FileBinaryEdit;
    model->setData(bytes);
    model->setFixedSize(fixed);
    auto e = std::make_unique<BinaryEdit>(model, nullptr);
    e->resize(720, 300);
    e->show();
    e->setFocus();
    if (BinaryEdit::insertMode())
      e->toggleOverwrite();
    return e;
  }
  static QByteArray data(BinaryEdit &e) { return static_cast<FileBinaryEdit *>(e.model())->data(); }
};

TEST_F(BinaryEditTest, KeyTableNamesSlotsThatExist)
{
  struct Case
  {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char *slot;
  } cases[] = {
      {Qt::Key_Backspace, {}, "deleteBack()"},
      {Qt::Key_Delete, {}, "del()"},
      {Qt::Key_Down, Qt::ControlModifier, "scrollUp()"},
      {Qt::Key_Up, Qt::ControlModifier, "scrollDown()"},
      {Qt::Key_Home, Qt::ShiftModifier, "lineStartExtend()"},
      {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, "documentEndExtend()"},
      {Qt::Key_Left, Qt::ControlModifier, "wordLeft()"},
      {Qt::Key_Right, Qt::ShiftModifier, "charRightExtend()"},
      {Qt::Key_PageUp, Qt::ControlModifier, "sectorUp()"},
      {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, "sectorDownExtend()"},
      {Qt::Key_Insert, {}, "toggleOverwrite()"},
      {Qt::Key_Insert, Qt::ShiftModifier, "paste()"},
      {Qt::Key_V, Qt::ControlModifier, "paste()"},
  };
  const QMap<int, QByteArray> &table = BinaryEdit::keyTable();
  EXPECT_EQ(table.size(), 35);
  for (const Case &c : cases) {
    int code = c.key;
    if (c.modifiers & Qt::ShiftModifier)
      code |= 0x200000;
    if (c.modifiers & Qt::ControlModifier)
      code |= 0x400000;
    EXPECT_EQ(table.value(code), QByteArray(c.slot)) << c.slot;
  }
  for (auto it = table.begin(); it != table.end(); ++it)
    EXPECT_GE(BinaryEdit::staticMetaObject.indexOfSlot(it.value().constData()), 0) << it.value().constData();

  // The keys move as the table says.
  auto e = editor(QByteArray(64, '\x11'));
  QTest::keyClick(e.get(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(e->cursor(), 63u);
  QTest::keyClick(e.get(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(e->cursor(), 0u);
  QTest::keyClick(e.get(), Qt::Key_Down);
  EXPECT_EQ(e->cursor(), 16u);
  QTest::keyClick(e.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(e->cursor(), 20u);
  QTest::keyClick(e.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(e->cursor(), 21u);
  EXPECT_EQ(e->anchor(), 20u);
  QTest::keyClick(e.get(), Qt::Key_End);
  EXPECT_EQ(e->cursor(), 31u);
  EXPECT_FALSE(e->highNibble());
  EXPECT_EQ(e->positionText(), QStringLiteral("At 0000001F"));
}

TEST_F(BinaryEditTest, TypingUndoAndRedo)
{
  // Insert mode on growable data: 4 then 1 on the first digit insert 0x41.
  auto e = editor(QByteArray::fromHex("1234"));
  e->toggleOverwrite();
  ASSERT_TRUE(BinaryEdit::insertMode());
  QTest::keyClicks(e.get(), "41");
  EXPECT_EQ(data(*e).toHex(), QByteArray("411234"));
  EXPECT_EQ(e->cursor(), 1u);
  e->toggleOverwrite();
  // Overwrite: F on the second digit of 0x12 gives 0x1F and moves on.
  e->charRight();
  EXPECT_FALSE(e->highNibble());
  QTest::keyClicks(e.get(), "F");
  EXPECT_EQ(data(*e).toHex(), QByteArray("411f34"));
  EXPECT_EQ(e->cursor(), 2u);
  EXPECT_TRUE(e->highNibble());
  // The text pane takes characters.
  e->toggleTextHex();
  QTest::keyClicks(e.get(), "Z");
  // The cursor moved to the next byte: past the end the data grew.
  EXPECT_EQ(data(*e).toHex(), QByteArray("411f5a00"));
  // Undo table: insert of the first digit, overwrites of the second digit,
  // of F and of Z, then the growth.
  struct Step
  {
    const char *after;
  } undos[] = {{"411f5a"}, {"411f34"}, {"411234"}, {"401234"}, {"1234"}};
  const int actions = int(e->undoStack().size());
  ASSERT_EQ(actions, 5);
  const int types[] = {BinaryEditAction::Insert, BinaryEditAction::Overwrite, BinaryEditAction::Overwrite,
                       BinaryEditAction::Overwrite, BinaryEditAction::Grow};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(e->undoStack()[size_t(i)].type, types[i]) << i;
  for (const Step &s : undos) {
    e->undo();
    EXPECT_EQ(data(*e).toHex(), QByteArray(s.after));
  }
  EXPECT_FALSE(e->canUndo());
  for (int i = 0; i < actions; ++i)
    e->redo();
  EXPECT_EQ(data(*e).toHex(), QByteArray("411f5a00"));
  EXPECT_FALSE(e->canRedo());
  // A new action after an undo drops what could be redone.
  e->undo();
  e->toggleTextHex();
  e->findAddress(0);
  QTest::keyClicks(e.get(), "0");
  EXPECT_FALSE(e->canRedo());

  // Shift+Right past the last byte appends a zero byte; undo removes it.
  auto g = editor(QByteArray::fromHex("aabb"));
  g->documentEnd();
  QTest::keyClick(g.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(data(*g).toHex(), QByteArray("aabb00"));
  EXPECT_EQ(g->undoStack().back().type, BinaryEditAction::Grow);
  g->undo();
  EXPECT_EQ(data(*g).toHex(), QByteArray("aabb"));
  EXPECT_EQ(g->cursor(), 1u);

  // Deleting: growable data loses the byte, fixed data zeroes it.
  g->findAddress(1);
  QTest::keyClick(g.get(), Qt::Key_Backspace);
  EXPECT_EQ(data(*g).toHex(), QByteArray("bb"));
  auto f = editor(QByteArray::fromHex("aabbcc"), true);
  f->findAddress(1);
  QTest::keyClick(f.get(), Qt::Key_Delete);
  EXPECT_EQ(data(*f).toHex(), QByteArray("aa00cc"));
  EXPECT_EQ(f->cursor(), 2u);
  f->documentEnd();
  QTest::keyClick(f.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(data(*f).size(), 3);  // a fixed size never grows

  // Read-only data takes no typing, but the arrows still move.
  auto r = editor(QByteArray::fromHex("0102"));
  r->model()->setReadOnly(true);
  QTest::keyClicks(r.get(), "FF");
  EXPECT_EQ(data(*r).toHex(), QByteArray("0102"));
  QTest::keyClick(r.get(), Qt::Key_Right);
  QTest::keyClick(r.get(), Qt::Key_Right);
  EXPECT_EQ(r->cursor(), 1u);
}

TEST_F(BinaryEditTest, BookmarksAndSearches)
{
  QByteArray bytes(0x40, '\0');
  bytes[0x08] = 'A';
  bytes[0x09] = 'C';
  bytes[0x22] = 'A';
  bytes[0x23] = 'B';
  bytes[0x30] = 'A';
  bytes[0x31] = 'B';
  auto e = editor(bytes);
  for (unsigned b : {0x20u, 0x10u, 0x30u}) {
    e->findAddress(b);
    e->bookmarkToggle();
  }
  e->findAddress(0x18);
  e->bookmarkNext();
  EXPECT_EQ(e->cursor(), 0x20u);
  e->findAddress(0x18);
  e->bookmarkPrev();
  EXPECT_EQ(e->cursor(), 0x10u);
  e->findAddress(0x30);
  e->bookmarkNext();
  EXPECT_EQ(e->cursor(), 0x10u);
  e->bookmarkLast();
  EXPECT_EQ(e->cursor(), 0x30u);
  e->bookmarkToggle();
  EXPECT_EQ(e->bookmarks().size(), 2);
  // The text AB after the cursor, wrapping once around the data.
  e->findAddress(0x24);
  e->findNextValue(QStringLiteral("AB"));
  EXPECT_EQ(e->cursor(), 0x30u);
  e->findNext();
  EXPECT_EQ(e->cursor(), 0x22u);
  e->findNextValue(0x43u);
  EXPECT_EQ(e->cursor(), 0x09u);
  e->findNextValue(QStringLiteral("ZZ"));
  EXPECT_EQ(e->cursor(), 0x09u);
  // The picture.
  e->findAddress(0x22);
  QTest::keyClick(e.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(e.get(), Qt::Key_Right, Qt::ShiftModifier);
  QApplication::processEvents();
  e->grab().save(screensDirectory() + QStringLiteral("/binary_editor.png"));
}

TEST_F(BinaryEditTest, SavingKeepsTheFileWhenTheWriteFails)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.bin"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("0011223344"));
  }
  QStringList warnings;
  BinaryEdit::setWarningHandler([&](const QString &caption, const QString &text) { warnings << caption + ": " + text; });
  BinaryEdit e(path);
  ASSERT_EQ(e.model()->size(), 5u);
  e.model()->setByte(0, 0xAA);
  ASSERT_TRUE(e.save());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toHex(), QByteArray("aa11223344"));
  f.close();
  // A write that fails part way (here the file size limit; a full disk
  // alike): the save fails and the file keeps its bytes.  A save that
  // truncated the file first would have left it cut short.
  {
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 3;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    e.model()->setByte(1, 0xBB);
    const bool saved = e.save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(), QByteArray("aa11223344"));
    f.close();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Save Warning: Can not save file!\nTry Save As."));
    EXPECT_TRUE(e.model()->isModified());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.bin"});
  }
  EXPECT_FALSE(FileBinaryEdit::writeFile(dir.filePath(QStringLiteral("missing/x.bin")), QByteArray("x")));
  // Save As to a new name, then the old file is left as it was.
  const QString other = dir.filePath(QStringLiteral("other.bin"));
  ASSERT_TRUE(e.saveAs(other));
  EXPECT_EQ(e.model()->path(), other);
  BinaryEdit::setWarningHandler(nullptr);
}

TEST(BinaryEditValidatorTest, Tables)
{
  struct Case
  {
    int kind;  // 0 base 16 in 0..255, 1 hex limit 2, 2 prefixed hex, 3 AID, 4 base 16 signed 32-bit
    const char *text;
    QValidator::State state;
    const char *after;  // the text after validation, or null for unchanged
  } cases[] = {
      {0, "FF", QValidator::Acceptable, nullptr},
      {0, "100", QValidator::Intermediate, nullptr},
      {0, "FG", QValidator::Invalid, nullptr},
      {0, "", QValidator::Intermediate, nullptr},
      {1, "12 34", QValidator::Acceptable, nullptr},
      {1, "12 34 56", QValidator::Invalid, nullptr},
      {1, "1G", QValidator::Invalid, nullptr},
      {1, "ab", QValidator::Acceptable, "AB"},
      {2, "0x1f", QValidator::Acceptable, "0x1F"},
      {2, "1X", QValidator::Intermediate, nullptr},
      {2, "0XX1", QValidator::Invalid, nullptr},
      {2, "12", QValidator::Acceptable, nullptr},
      {3, "00112233445566778899AABBCCDDEEFF", QValidator::Acceptable, nullptr},
      {3, "00112233445566778899AABBCCDDEEFF00", QValidator::Invalid, nullptr},
      {4, "7FFFFFFF", QValidator::Acceptable, nullptr},
      {4, "FFFFFFFF", QValidator::Invalid, nullptr},
      {4, "-80000000", QValidator::Acceptable, nullptr},
  };
  BaseValidator byte(0, 255, 16);
  HexValidator two(2);
  PrefixedHexValidator prefixed;
  AIDValidator aid;
  BaseValidator word(INT_MIN, INT_MAX, 16);
  QValidator *validators[] = {&byte, &two, &prefixed, &aid, &word};
  for (const Case &c : cases) {
    QString text = QLatin1String(c.text);
    int position = int(text.size());
    EXPECT_EQ(validators[c.kind]->validate(text, position), c.state) << c.kind << " " << c.text;
    if (c.after) {
      EXPECT_EQ(text, QLatin1String(c.after)) << c.text;
    }
  }
  struct Fix
  {
    int kind;
    const char *text, *fixed;
  } fixes[] = {{1, "A", "0A"}, {1, "1234", "12 34"}, {1, "12 3", "12 03"}, {2, "1f", "0x1F"}, {2, "0X1f", "0x1F"},
               {2, "x12", "0x12"}};
  for (const Fix &f : fixes) {
    QString text = QLatin1String(f.text);
    validators[f.kind]->fixup(text);
    EXPECT_EQ(text, QLatin1String(f.fixed)) << f.text;
  }
  // An invalid base is 16.
  EXPECT_EQ(BaseValidator(0, 1, 99).base(), 16);
}
}

#include "BinaryEditFindDialog.h"
#include "BinaryEditGotoDialog.h"
#include "SpinBox.h"

#include <QLineEdit>
#include <QLabel>
#include <QRadioButton>

namespace
{
TEST_F(BinaryEditTest, FindAndGoToDialogs)
{
  QByteArray bytes(0x40, '\0');
  bytes[0x10] = char(0xAB);
  bytes[0x20] = 'A';
  bytes[0x21] = 'B';
  auto e = editor(bytes);
  QStringList warnings;
  BinaryEditFindDialog::setWarningHandler([&](const QString &caption, const QString &text) {
    warnings << caption + ": " + text;
  });
  BinaryEditFindDialog find(e.get());
  EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
  EXPECT_TRUE(find.hexButton()->isChecked());
  // ABC: odd length; AB: the byte; 4142: the two bytes as text.
  find.field()->setText(QStringLiteral("ABC"));
  find.findNext();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings[0], QStringLiteral("Input Warning: Please enter an even length argument."));
  find.field()->setText(QStringLiteral("AB"));
  find.findNext();
  EXPECT_EQ(e->cursor(), 0x10u);
  find.field()->setText(QStringLiteral("4142"));
  find.findNext();
  EXPECT_EQ(e->cursor(), 0x20u);
  // After eight digits no ninth is typed; the eighth F of FFFFFFFF is refused.
  find.field()->clear();
  find.field()->setFocus();
  QTest::keyClicks(find.field(), "414243449");
  EXPECT_EQ(find.field()->text(), QStringLiteral("41424344"));
  find.field()->clear();
  QTest::keyClicks(find.field(), "FFFFFFFF");
  EXPECT_EQ(find.field()->text(), QStringLiteral("FFFFFFF"));
  // Text search.
  find.textButton()->click();
  EXPECT_EQ(find.label()->text(), QStringLiteral("&Value :   "));
  EXPECT_TRUE(find.field()->text().isEmpty());
  e->findAddress(0);
  find.field()->setText(QStringLiteral("AB"));
  find.findNext();
  EXPECT_EQ(e->cursor(), 0x20u);
  BinaryEditFindDialog::setWarningHandler(nullptr);

  // Go to: a line, then an address.
  BinaryEditGotoDialog go(e.get(), 0x3F, 4);
  EXPECT_EQ(go.windowTitle(), QStringLiteral("Go To"));
  EXPECT_EQ(go.spin()->maximum(), 0x3F);
  EXPECT_EQ(go.spin()->base(), 16);
  go.lineButton()->click();
  EXPECT_EQ(go.spin()->minimum(), 1);
  EXPECT_EQ(go.spin()->maximum(), 4);
  e->setTopLine(3);
  go.spin()->setValue(1);
  go.gotoValue();
  EXPECT_EQ(e->topOffset(), 0u);
  go.addressButton()->click();
  go.spin()->setValue(0x21);
  go.gotoValue();
  EXPECT_EQ(e->cursor(), 0x21u);
}
}

#include "BinaryEditPasteDialog.h"
#include "TolmLineEdit.h"

namespace
{
TEST_F(BinaryEditTest, PasteInsertsOrOverwritesAndTheFormatIsChosen)
{
  auto grow = editor(QByteArray::fromHex("0102"));
  grow->findAddress(1);
  grow->pasteBytes(QByteArray::fromHex("aabb"));
  EXPECT_EQ(data(*grow).toHex(), QByteArray("01aabb02"));
  EXPECT_EQ(grow->cursor(), 3u);
  auto fixed = editor(QByteArray::fromHex("010203"), true);
  fixed->findAddress(1);
  fixed->pasteBytes(QByteArray::fromHex("aabbcc"));
  EXPECT_EQ(data(*fixed).toHex(), QByteArray("01aabb"));  // stops at the end
  fixed->undo();
  EXPECT_EQ(data(*fixed).toHex(), QByteArray("01aa03"));

  QString chosen;
  BinaryEditPasteDialog dialog({QStringLiteral("text/plain"), QStringLiteral("application/octet-stream")}, &chosen);
  dialog.combo()->setCurrentIndex(1);
  dialog.selectedType();
  EXPECT_EQ(chosen, QStringLiteral("application/octet-stream"));
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}
}

// A selection through the last byte leaves the caret's own rules alone: the
// caret is on the last byte, typing overwrites that byte or inserts before
// it, data that keeps its size never grows, growable data grows only when
// the caret moves past the end, and undo takes that growth back.
TEST_F(BinaryEditTest, ASelectionThroughTheLastByteKeepsTheCaretOnIt)
{
  const QByteArray bytes = QByteArray::fromHex("00112233445566778899aabbccddeeff0102030405");
  for (bool fixed : {true, false}) {
    SCOPED_TRACE(fixed ? "fixed size" : "growable");
    auto e = editor(bytes, fixed);
    e->selectAll();
    EXPECT_EQ(e->selectionStart(), 0u);
    EXPECT_EQ(e->selectionEnd(), 21u);
    EXPECT_EQ(e->cursor(), 20u);
    EXPECT_EQ(data(*e), bytes);
    EXPECT_TRUE(e->undoStack().empty());
    // Back by one byte: the last byte leaves the selection, the caret stays.
    QTest::keyClick(e.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(e->selectionEnd(), 20u);
    EXPECT_EQ(e->cursor(), 20u);
    QTest::keyClick(e.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(e->selectionEnd(), 19u);
    EXPECT_EQ(e->cursor(), 19u);
    QTest::keyClick(e.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(e->selectionEnd(), 21u);
    EXPECT_EQ(e->cursor(), 20u);
    QTest::keyClick(e.get(), Qt::Key_Right, Qt::ShiftModifier);
    if (fixed) {
      EXPECT_EQ(data(*e), bytes);
      EXPECT_EQ(e->cursor(), 20u);
      EXPECT_EQ(e->selectionEnd(), 21u);
      EXPECT_TRUE(e->undoStack().empty());
      // Typing on the first digit overwrites the high half of the last
      // byte; the selection is dropped and the data keeps its size.
      QTest::keyClick(e.get(), Qt::Key_Home);
      QTest::keyClick(e.get(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_EQ(e->selectionStart(), 16u);
      EXPECT_EQ(e->selectionEnd(), 21u);
      ASSERT_TRUE(e->highNibble());
      QTest::keyClicks(e.get(), "9");
      QByteArray expected = bytes;
      expected[20] = char(0x95);
      EXPECT_EQ(data(*e), expected);
      EXPECT_EQ(e->cursor(), 20u);
      EXPECT_EQ(e->selectionStart(), e->selectionEnd());
      e->undo();
      EXPECT_EQ(data(*e), bytes);
    } else {
      // Past the end of growable data the caret makes a zero byte; the
      // selection keeps the old last byte; undo removes the new one.
      QByteArray grown = bytes;
      grown.append('\0');
      EXPECT_EQ(data(*e), grown);
      EXPECT_EQ(e->cursor(), 21u);
      EXPECT_EQ(e->selectionEnd(), 21u);
      e->undo();
      EXPECT_EQ(data(*e), bytes);
      EXPECT_EQ(e->cursor(), 20u);
      EXPECT_EQ(e->selectionStart(), e->selectionEnd());
      // Deleting the last byte while everything is selected: the caret
      // and the selection stay inside the shorter data.
      e->selectAll();
      QTest::keyClick(e.get(), Qt::Key_Delete);
      EXPECT_EQ(data(*e), bytes.left(20));
      EXPECT_EQ(e->cursor(), 19u);
      EXPECT_LE(e->selectionEnd(), 20u);
    }
  }
  // An editor without data: Select All makes the one zero byte and
  // selects it.
  auto empty = editor(QByteArray());
  empty->selectAll();
  EXPECT_EQ(data(*empty), QByteArray(1, '\0'));
  EXPECT_EQ(empty->selectionStart(), 0u);
  EXPECT_EQ(empty->selectionEnd(), 1u);
}

// A selection made to the end of a line that is not the last takes the
// line's last byte with the caret on it; moves back give bytes back, moves
// up and down keep the line's end, and typing and undo act on the caret's
// byte as they do without a selection.
TEST_F(BinaryEditTest, ASelectionToALinesEndTakesItsLastByte)
{
  QByteArray bytes;
  for (int i = 0; i < 48; ++i)
    bytes.append(char(0x30 + i));
  using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
  const Key end{Qt::Key_End, Qt::ShiftModifier}, home{Qt::Key_Home, Qt::ShiftModifier},
    left{Qt::Key_Left, Qt::ShiftModifier}, right{Qt::Key_Right, Qt::ShiftModifier},
    down{Qt::Key_Down, Qt::ShiftModifier}, up{Qt::Key_Up, Qt::ShiftModifier},
    wordRight{Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier},
    wordLeft{Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier};
  const struct
  {
    const char *what;
    unsigned start;
    std::vector<Key> keys;
    unsigned from, to, caret;
  } cases[] = {
    {"Shift+End", 3, {end}, 3, 16, 15},
    {"Shift+End from the line's last byte", 15, {end}, 15, 16, 15},
    {"Shift+End twice", 20, {end, end}, 20, 32, 31},
    {"then Shift+Left", 3, {end, left}, 3, 15, 15},
    {"then Shift+Left twice", 3, {end, left, left}, 3, 14, 14},
    {"then Shift+Home, from the line's start", 16, {end, home}, 16, 16, 16},
    {"then Shift+Home, from inside the line", 20, {end, home}, 16, 20, 16},
    {"Shift+Down, Shift+End, Shift+Home", 5, {down, end, home}, 5, 16, 16},
    {"then Shift+Right: the caret leaves the selection", 3, {end, right}, 3, 16, 16},
    {"then Shift+Down", 5, {end, down}, 5, 32, 31},
    {"then Shift+Down and Shift+Up", 5, {end, down, up}, 5, 16, 15},
    {"then Shift+Up past the anchor", 21, {end, up}, 16, 21, 16},
    {"then Ctrl+Shift+Right", 5, {end, wordRight}, 5, 20, 19},
    {"then Ctrl+Shift+Left", 5, {end, wordLeft}, 5, 12, 12},
    {"backwards: the caret on the first selected byte", 40, {up, up, end}, 15, 40, 15},
  };
  for (bool fixed : {true, false}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fixed ? ", fixed size" : ", growable"));
      auto e = editor(bytes, fixed);
      e->findAddress(c.start);
      ASSERT_EQ(e->cursor(), c.start);
      for (const Key &key : c.keys)
        QTest::keyClick(e.get(), key.first, key.second);
      EXPECT_EQ(e->selectionStart(), c.from);
      EXPECT_EQ(e->selectionEnd(), c.to);
      EXPECT_EQ(e->cursor(), c.caret);
      EXPECT_EQ(e->positionText(), QString::asprintf("At %08X", c.caret));
      EXPECT_EQ(data(*e), bytes);
      EXPECT_TRUE(e->undoStack().empty());
    }
    SCOPED_TRACE(fixed ? "typing, fixed size" : "typing, growable");
    // Typing after Shift+End writes the caret's byte, the line's last one,
    // and drops the selection; undo gives the byte back.
    auto e = editor(bytes, fixed);
    e->findAddress(3);
    QTest::keyClick(e.get(), Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(e->highNibble());
    QTest::keyClicks(e.get(), "9");
    QByteArray expected = bytes;
    expected[15] = char(0x90 | (bytes[15] & 0x0f));
    EXPECT_EQ(data(*e), expected);
    EXPECT_EQ(e->cursor(), 15u);
    EXPECT_EQ(e->selectionStart(), e->selectionEnd());
    e->undo();
    EXPECT_EQ(data(*e), bytes);
    EXPECT_EQ(e->cursor(), 15u);
    EXPECT_EQ(e->selectionStart(), e->selectionEnd());
    if (!fixed) {
      // In insert mode the typed byte goes in before the caret's byte.
      QTest::keyClick(e.get(), Qt::Key_Home);
      QTest::keyClick(e.get(), Qt::Key_End, Qt::ShiftModifier);
      ASSERT_TRUE(e->highNibble());
      QTest::keyClick(e.get(), Qt::Key_Insert);
      ASSERT_TRUE(BinaryEdit::insertMode());
      QTest::keyClicks(e.get(), "A");
      QTest::keyClick(e.get(), Qt::Key_Insert);
      QByteArray inserted = bytes;
      inserted.insert(15, char(0xA0));
      EXPECT_EQ(data(*e), inserted);
      EXPECT_EQ(e->selectionStart(), e->selectionEnd());
      e->undo();
      EXPECT_EQ(data(*e), bytes);
      // Delete removes the caret's byte; the selection keeps the bytes
      // before it.
      e->findAddress(3);
      QTest::keyClick(e.get(), Qt::Key_End, Qt::ShiftModifier);
      QTest::keyClick(e.get(), Qt::Key_Delete);
      QByteArray removed = bytes;
      removed.remove(15, 1);
      EXPECT_EQ(data(*e), removed);
      EXPECT_EQ(e->cursor(), 15u);
      EXPECT_EQ(e->selectionEnd(), 15u);
      e->undo();
      EXPECT_EQ(data(*e), bytes);
    }
  }
}
