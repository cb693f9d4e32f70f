#include "CodeEditFindMethodDialog.h"

#include "CodeEdit.h"
#include "MethodMatcher.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmMessageBox.h"
#include "ProductIdentity.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {
CodeEditFindMethodDialog::IncludeFinder &includeFinder() {
  static CodeEditFindMethodDialog::IncludeFinder f;
  return f;
}
CodeEditFindMethodDialog::PlaceOpener &placeOpener() {
  static CodeEditFindMethodDialog::PlaceOpener o;
  return o;
}
} // namespace

void CodeEditFindMethodDialog::setIncludeFinder(IncludeFinder finder) { includeFinder() = std::move(finder); }
void CodeEditFindMethodDialog::setPlaceOpener(PlaceOpener opener) { placeOpener() = std::move(opener); }

CodeEditFindMethodDialog::CodeEditFindMethodDialog(int mode, CodeEdit *editor, QWidget *parent, const QString &name,
                                                   Qt::WindowFlags flags)
    : CodeEditFindMethodDialog(new MethodMatcher(mode, editor), editor, parent, name, flags) {}

CodeEditFindMethodDialog::CodeEditFindMethodDialog(MethodMatcher *matcher, CodeEdit *editor, QWidget *parent,
                                                   const QString &name, Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(matcher, parent, name, 1), editor_(editor), matcher_(matcher) {
  if (flags) setWindowFlags(flags);
  lineEdit()->setPlaceholderText(matcher->mode() == 1 ? tr("Search Methods") : tr("Search Includes"));
  connect(list(), &QListWidget::currentRowChanged, this, &CodeEditFindMethodDialog::syncItem);
  // Opened while the index was busy: the list fills, for what is typed by
  // then, as soon as the index is free.
  if (matcher->pending()) {
    auto *retry = new QTimer(this);
    retry->setInterval(200);
    connect(retry, &QTimer::timeout, this, [this, retry] {
      if (!matcher_->load()) return;
      retry->stop();
      textChanged();
    });
    retry->start();
  }
}

void CodeEditFindMethodDialog::syncItem(int index) {
  auto *item = dynamic_cast<MatchListBoxItem *>(list()->item(index));
  if (!item) return;
  lineEdit()->setBadge(tr("%1 of %2").arg(index + 1).arg(list()->count()));
  if (editor_) editor_->gotoLineAndSelect(item->match().first, item->match().thirdText);
}

void CodeEditFindMethodDialog::itemClicked(QListWidgetItem *listItem) {
  auto *item = dynamic_cast<MatchListBoxItem *>(listItem);
  if (!item) return;
  const MatchData m = item->match();
  QPointer<CodeEdit> editor = editor_;
  close();
  if (!editor) return;
  const QString text = m.thirdText.simplified();
  const QString path = editor->document()->path().toString();
  if (text.startsWith(QLatin1String("#include"))) {
    static const QRegularExpression include(QStringLiteral("#include\\s*(<.*>|\".*\")"),
                                            QRegularExpression::InvertedGreedinessOption);
    const QRegularExpressionMatch found = include.match(text);
    const QString operand = found.hasMatch() ? found.captured(1) : QString();
    const QString name = operand.size() >= 2 ? operand.mid(1, operand.size() - 2) : QString();
    const bool angle = operand.startsWith(QLatin1Char('<'));
    const QString file = includeFinder() && !name.isEmpty()
                             ? includeFinder()(name, angle, angle ? QString() : QFileInfo(path).absolutePath())
                             : QString();
    if (file.isEmpty()) {
      TolmMessageBox::run(TolmMessageBox::Warning, editor, QString::fromUtf8(tolmName()),
                          tr("Can't find include file"),
                          tr("Can't find the file '%1' for reading in any directory.").arg(name), TolmDialog::Ok);
      return;
    }
    if (placeOpener()) placeOpener()(file, 1, QString());
    return;
  }
  if (placeOpener())
    placeOpener()(path, m.first, m.thirdText);
  else
    editor->gotoLineAndSelect(m.first, m.thirdText);
}
