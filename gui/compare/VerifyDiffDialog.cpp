#include "VerifyDiffDialog.h"

#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "SimpleTextDiffWidget.h"

#include <QAction>
#include <QFrame>
#include <QBoxLayout>
#include <QToolBar>

void formatSectionDump(const QList<LoadFileSectionInterface *> &sections, int addressDigits, QStringList &out)
{
  QString lastName;
  bool named = false;
  for (const LoadFileSectionInterface *section : sections) {
    if (!section)
      continue;
    const char *rawName = section->name();
    const QString name = rawName ? QString::fromUtf8(rawName) : QString();
    if (!name.isEmpty() && (!named || name != lastName)) {
      out.append(QStringLiteral("\033[1;46;37m") + name + QStringLiteral("\033[22;30m"));
      lastName = name;
      named = true;
    }
    const unsigned char *data = section->data();
    const uint32_t size = data ? section->size() : 0;
    bool magenta = true;
    for (uint32_t offset = 0; offset < size; offset += 16) {
      QString line = magenta ? QStringLiteral("\033[45m") : QStringLiteral("\033[47m");
      magenta = !magenta;
      line += QStringLiteral("%1:").arg(qulonglong(section->address()) + offset, addressDigits, 16, QLatin1Char('0')).toUpper();
      const uint32_t end = std::min<uint32_t>(size, offset + 16);
      for (uint32_t i = offset; i < end; ++i)
        line += QStringLiteral(" %1").arg(uint(data[i]), 2, 16, QLatin1Char('0')).toUpper();
      out.append(line);
    }
    out.append(QStringLiteral("\033[47m"));
  }
}

VerifyDiffDialog::VerifyDiffDialog(const QString &leftTitle, const QList<LoadFileSectionInterface *> &leftSections,
                                   const QString &rightTitle, const QList<LoadFileSectionInterface *> &rightSections,
                                   int addressDigits)
    : TolmDialog(nullptr, QStringLiteral("verify-diff-dialog"), false)
{
  build(leftTitle, rightTitle);
  QStringList left, right;
  formatSectionDump(leftSections, addressDigits, left);
  formatSectionDump(rightSections, addressDigits, right);
  diff_->append(left, right);
}

VerifyDiffDialog::VerifyDiffDialog(const QString &leftTitle, LoadFileInterface *leftFile, const QString &rightTitle,
                                   LoadFileInterface *rightFile, int addressDigits, QWidget *parent)
    : TolmDialog(parent, QStringLiteral("verify-diff-dialog"), false)
{
  build(leftTitle, rightTitle);
  QStringList left, right;
  for (auto [file, out] : {std::pair<LoadFileInterface *, QStringList *>(leftFile, &left), {rightFile, &right}}) {
    if (!file)
      continue;
    LoadFileSections &sections = file->sections();
    formatSectionDump(sections.list(), addressDigits, *out);
    formatSectionDump(sections.secondary(), addressDigits, *out);
  }
  diff_->append(left, right);
}

void VerifyDiffDialog::build(const QString &leftTitle, const QString &rightTitle)
{
  setWindowTitle(QStringLiteral("Verify Differences"));
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QToolBar(QStringLiteral("Text Difference Toolbar"), mainFrame());
  toolBar_->setObjectName(QStringLiteral("text-difference-toolbar"));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  diff_ = new SimpleTextDiffWidget(leftTitle, rightTitle, mainFrame());
  auto action = [this](const char *name, const char *text, const char *menuText, const char *tip, void (SimpleTextDiffWidget::*slot)()) {
    auto *a = new QAction(QString::fromLatin1(text), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setIconText(QString::fromLatin1(text));
    a->setText(QString::fromLatin1(menuText));
    a->setStatusTip(QString::fromLatin1(tip));
    a->setToolTip(QString::fromLatin1(text));
    connect(a, &QAction::triggered, diff_, slot);
    toolBar_->addAction(a);
    return a;
  };
  next_ = action("verify-diff-dialog-next-difference", "Next Difference", "&Next Difference",
                 "Display the next difference.", &SimpleTextDiffWidget::locateNextDifferentLine);
  previous_ = action("verify-diff-dialog-previous-difference", "Previous Difference", "&Previous Difference",
                     "Display the previous difference.", &SimpleTextDiffWidget::locatePreviousDifferentLine);
  layout->addWidget(toolBar_);
  layout->addWidget(diff_, 1);
  resize(900, 560);
}
