// The file dialog wrapper: which filter a dialog starts with, what an
// accepted dialog teaches the next one (its directory, its file's
// extension), that a cancelled one teaches nothing, the dialog's modes and
// button, and the packed filter pairs.

#include "FileDialog.h"
#include "TestApplication.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// What one run of a dialog saw, and the answer it gave.
struct Seen {
  QString filter, directory, title, accept;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QStringList filters;
};

class FileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    testApplication();
    ASSERT_TRUE(tree.isValid());
    for (const char *name : {"main.c", "board.h", "notes.txt", "link.ld"}) {
      QFile f(tree.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  void TearDown() override { FileDialog::setRunner(previous); }
  // Runs dialogs that choose the file (or cancel when it is empty).
  void answer(const QString &file) {
    chosen = file;
    previous = FileDialog::setRunner([this](QFileDialog *dialog) {
      Seen s;
      s.filter = dialog->selectedNameFilter();
      s.directory = dialog->directory().absolutePath();
      s.title = dialog->windowTitle();
      s.accept = dialog->labelText(QFileDialog::Accept);
      s.mode = dialog->fileMode();
      s.filters = dialog->nameFilters();
      seen << s;
      if (chosen.isEmpty())
        return int(QDialog::Rejected);
      dialog->selectFile(chosen);
      return int(QDialog::Accepted);
    });
  }
  QTemporaryDir tree;
  QString chosen;
  QList<Seen> seen;
  FileDialog::Runner previous;
};

} // namespace

TEST_F(FileDialogTest, TheFilterAndDirectoryFollowTheLastChoice) {
  FileDialog files;
  ASSERT_EQ(files.filters().size(), 1);
  EXPECT_EQ(files.filters()[0], qMakePair(QString("*"), QString("All Files")));
  files.addFilter("*.c", "C Source Files");
  files.addFilter("*.s;*.S;*.asm", "Assembler Files");

  // The first added filter is preselected; the ";" patterns are each one
  // pattern of the dialog's filter.
  answer(tree.filePath("board.h"));
  const QString picked = files.getFileName(true, false, tree.path(), QString(), "Open File", "Open");
  EXPECT_EQ(picked, tree.filePath("board.h"));
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].filter, "C Source Files (*.c)");
  EXPECT_EQ(seen[0].filters,
            (QStringList{"All Files (*)", "C Source Files (*.c)", "Assembler Files (*.s *.S *.asm)"}));
  EXPECT_EQ(seen[0].directory, tree.path());
  EXPECT_EQ(seen[0].title, "Open File");
  EXPECT_EQ(seen[0].accept, "Open");
  EXPECT_EQ(seen[0].mode, QFileDialog::ExistingFile);

  // A header, which no filter listed, added a filter for its extension and
  // made it the next one; the directory is remembered.
  ASSERT_EQ(files.filters().size(), 4);
  EXPECT_EQ(files.filters()[3], qMakePair(QString("*.h"), QString("h Files")));
  EXPECT_EQ(files.currentFilter(), 4);
  EXPECT_EQ(files.directory(), tree.path());
  answer(tree.filePath("main.c"));
  EXPECT_EQ(files.getOpenFileNames(true, false, QString(), QString(), "Add Files", QString()),
            QStringList{tree.filePath("main.c")});
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[1].filter, "h Files (*.h)");
  EXPECT_EQ(seen[1].directory, tree.path()) << "the remembered directory";
  EXPECT_EQ(seen[1].mode, QFileDialog::ExistingFiles);
  EXPECT_EQ(files.currentFilter(), 2) << "a C file selects the C filter";
  EXPECT_EQ(files.filters().size(), 4);

  // A cancelled dialog changes nothing and gives nothing.
  answer(QString());
  EXPECT_TRUE(files.getOpenFileNames(true, false, "/tmp", QString(), "Add Files", QString()).isEmpty());
  EXPECT_EQ(files.getFileName(true, false, "/tmp", QString(), "Open", QString()), QString());
  EXPECT_EQ(files.directory(), tree.path());
  EXPECT_EQ(files.currentFilter(), 2);
  EXPECT_EQ(seen[2].directory, "/tmp") << "a given directory wins";

  // A suggested name picks the filter of its extension, or none.
  answer(QString());
  files.getFileName(false, false, QString(), "startup.S", "Save As", "Save");
  EXPECT_EQ(seen.last().filter, "Assembler Files (*.s *.S *.asm)");
  EXPECT_EQ(seen.last().mode, QFileDialog::AnyFile);
  files.getFileName(false, false, QString(), "image.bin", "Save As", "Save");
  EXPECT_EQ(seen.last().filter, "All Files (*)") << "no filter preselected: the dialog's first";
  files.getFileName(true, true, QString(), QString(), "Choose", QString());
  EXPECT_EQ(seen.last().mode, QFileDialog::AnyFile) << "any file";

  // A file with no extension leaves the filters as they are.
  QFile plain(tree.filePath("Makefile"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  answer(tree.filePath("Makefile"));
  files.getFileName(true, false, QString(), QString(), "Open", QString());
  EXPECT_EQ(files.filters().size(), 4);
  EXPECT_EQ(files.currentFilter(), 2);
}

TEST_F(FileDialogTest, FilterLookupAndPackedPairs) {
  FileDialog files;
  files.addFilter("*.c;*.h", "C Files");
  files.addFilter("*.ld", "Linker Scripts");
  struct Case {
    const char *pattern;
    int index;
  } cases[] = {{"*", 1}, {"*.c;*.h", 2}, {"*.c", 2}, {"*.h", 2}, {"*.ld", 3}, {"*.C", 0}, {"*.c;", 0}, {"", 0}};
  for (const Case &c : cases)
    EXPECT_EQ(files.filterIndex(c.pattern), c.index) << c.pattern;
  files.selectFilter("*.zz");
  EXPECT_EQ(files.currentFilter(), 2) << "unknown patterns select nothing";
  files.selectFilter("*.ld");
  EXPECT_EQ(files.currentFilter(), 3);

  // Each pair as description, NUL, pattern, NUL, then one more NUL.
  const QByteArray all = QByteArray("All Files\0*\0C Files\0*.c;*.h\0Linker Scripts\0*.ld\0\0", 49);
  char buffer[128];
  struct Size {
    int size;
    int pairs;  // how many pairs fit
  } sizes[] = {{128, 3}, {50, 3}, {49, 2}, {20, 1}, {14, 1}, {13, 0}, {3, 0}, {2, 0}};
  const int ends[] = {1, 13, 29, 49};  // bytes of 0..3 pairs with the final NUL
  for (const Size &s : sizes) {
    std::memset(buffer, 'x', sizeof buffer);
    const int written = files.writeFilterPairs(buffer, s.size);
    EXPECT_EQ(written, ends[s.pairs]) << s.size;
    if (s.pairs == 0)
      EXPECT_EQ(buffer[0], '\0') << "only the final NUL";
    else
      EXPECT_EQ(QByteArray(buffer, written), all.left(ends[s.pairs] - 1) + '\0') << s.size;
    EXPECT_EQ(buffer[written], 'x') << "nothing beyond";
  }
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(files.writeFilterPairs(buffer, 1), 0);
  EXPECT_EQ(buffer[0], 'x');
}
