#include "FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <cstring>

namespace
{
FileDialog::Runner &runner()
{
  static FileDialog::Runner run;
  return run;
}

QString extensionOf(const QString &name)
{
  const QString file = QFileInfo(name).fileName();
  const int dot = file.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : file.mid(dot + 1);
}
} // namespace

FileDialog::Runner FileDialog::setRunner(Runner run)
{
  Runner previous = runner();
  runner() = std::move(run);
  return previous;
}

FileDialog::FileDialog(QObject *parent, const QString &name) : QObject(parent)
{
  setObjectName(name);
  filters_.append({QStringLiteral("*"), QStringLiteral("All Files")});
}

void FileDialog::addFilter(const QString &pattern, const QString &description)
{
  filters_.append({pattern, description});
}

int FileDialog::filterIndex(const QString &pattern) const
{
  for (int i = 0; i < filters_.size(); ++i) {
    const QString &p = filters_[i].first;
    if (p == pattern || p.split(QLatin1Char(';')).contains(pattern))
      return i + 1;
  }
  return 0;
}

void FileDialog::selectFilter(const QString &pattern)
{
  if (const int index = filterIndex(pattern))
    currentFilter_ = index;
}

int FileDialog::writeFilterPairs(char *buffer, int size) const
{
  if (!buffer || size < 2)
    return 0;
  int used = 0;
  const int room = size - 2;
  for (const auto &filter : filters_) {
    const QByteArray description = filter.second.toLocal8Bit(), pattern = filter.first.toLocal8Bit();
    const int needed = int(description.size()) + 1 + int(pattern.size()) + 1;
    if (used + needed > room)
      break;
    std::memcpy(buffer + used, description.constData(), size_t(description.size()) + 1);
    used += int(description.size()) + 1;
    std::memcpy(buffer + used, pattern.constData(), size_t(pattern.size()) + 1);
    used += int(pattern.size()) + 1;
  }
  buffer[used++] = '\0';
  return used;
}

void FileDialog::fitColumnsToContents(QFileDialog *dialog)
{
  auto *model = dialog->findChild<QFileSystemModel *>();
  if (!model)
    return;
  QPointer<QFileDialog> guard(dialog);
  auto fit = [guard] {
    QTreeView *view = guard ? guard->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    if (!view)
      return;
    QHeaderView *header = view->header();
    // Every column as wide as the longest text it shows, the name too:
    // nothing is shortened with "...".
    header->setStretchLastSection(false);
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column))
        continue;
      const int wanted =
        qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column), header->sectionSizeHint(column));
      header->resizeSection(column, wanted);
      total += wanted;
    }
    // The places on the left keep their whole names too.
    int sidebarGrowth = 0;
    auto *sidebar = guard->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = guard->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (sidebar && splitter && splitter->count() == 2) {
      const int wanted = static_cast<QAbstractItemView *>(sidebar)->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                         sidebar->verticalScrollBar()->sizeHint().width();
      const QList<int> sizes = splitter->sizes();
      if (sizes.value(0) < wanted) {
        sidebarGrowth = wanted - sizes.value(0);
        splitter->setSizes({wanted, qMax(0, sizes.value(1) - sidebarGrowth)});
      }
    }
    // The dialog grows to show them all, within the screen it is on.
    const int missing = total + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth() -
                        view->width() + sidebarGrowth;
    if (missing > 0) {
      const QScreen *screen = guard->screen();
      const int room = screen ? screen->availableGeometry().width() : guard->width() + missing;
      guard->resize(qMin(guard->width() + missing, room), guard->height());
    }
  };
  // The listing arrives from the file system model's thread, the rows
  // after it; the columns are fitted once the view has them.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                   [dialog, fit](const QString &) { QTimer::singleShot(0, dialog, fit); });
}

QWidget *FileDialog::parentWidget() const { return qobject_cast<QWidget *>(parent()); }

QStringList FileDialog::getOpenFileNames(bool mustExist, bool anyFile, const QString &startDirectory,
                                         const QString &suggestedName, const QString &caption,
                                         const QString &buttonText)
{
  return run(mustExist, true, anyFile, startDirectory, suggestedName, caption, buttonText);
}

QString FileDialog::getFileName(bool mustExist, bool anyFile, const QString &startDirectory,
                                const QString &suggestedName, const QString &caption, const QString &buttonText)
{
  return run(mustExist, false, anyFile, startDirectory, suggestedName, caption, buttonText).value(0);
}

QStringList FileDialog::run(bool mustExist, bool multiple, bool anyFile, const QString &startDirectory,
                            const QString &suggestedName, const QString &caption, const QString &buttonText)
{
  QStringList texts;
  for (const auto &filter : std::as_const(filters_))
    texts << filter.second + QStringLiteral(" (") + QString(filter.first).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                 QLatin1Char(')');
  const QString start = startDirectory.isEmpty() ? directory_ : startDirectory;
  QFileDialog dialog(parentWidget(), caption, start, texts.join(QStringLiteral(";;")));
  dialog.setModal(true);
  dialog.setWindowTitle(caption);
  // The platform's own dialog can't be driven or inspected.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  int preselect = 0;
  if (!suggestedName.isEmpty()) {
    preselect = filterIndex(QStringLiteral("*.") + extensionOf(suggestedName));
    dialog.selectFile(suggestedName);
  } else {
    preselect = currentFilter_;
  }
  if (preselect > 0 && preselect <= texts.size())
    dialog.selectNameFilter(texts[preselect - 1]);
  if (!mustExist || anyFile)
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!buttonText.isEmpty())
    dialog.setLabelText(QFileDialog::Accept, buttonText);
  fitColumnsToContents(&dialog);
  const int answer = runner() ? runner()(&dialog) : dialog.exec();
  QStringList chosen;
  if (answer == QDialog::Accepted) {
    chosen = dialog.selectedFiles();
    if (!multiple && chosen.size() > 1)
      chosen = chosen.mid(0, 1);
  }
  if (!chosen.isEmpty() && !chosen.first().isEmpty()) {
    directory_ = QFileInfo(chosen.first()).absolutePath();
    const QString extension = extensionOf(chosen.first());
    const int index = filterIndex(QStringLiteral("*.") + extension);
    if (index)
      currentFilter_ = index;
    else if (!extension.isEmpty()) {
      addFilter(QStringLiteral("*.") + extension, extension + QStringLiteral(" Files"));
      currentFilter_ = int(filters_.size());
    }
  }
  return chosen;
}
