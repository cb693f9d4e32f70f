#include "SourceCodeControlDifferentDialog.h"

#include "TolmFrame.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

SourceCodeControlDifferentDialog::SourceCodeControlDifferentDialog(QWidget *parent, const QString &heading,
                                                                   const QString &text, bool withMerge)
  : TolmDialog(parent, QStringLiteral("SourceCodeControlDifferentDialog"), true,
               QStringLiteral("Source Control Different Dialog"))
{
  setCaption(QStringLiteral("Source Control"));
  setHeading(heading);
  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(20, 14, 20, 10);
  text_ = new QLabel(text, frame);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  column->addWidget(text_);
  column->addSpacing(6);
  choices_ = new QButtonGroup(this);
  const QString labels[] = {QStringLiteral("Overwrite"), QStringLiteral("Leave"), QStringLiteral("Use Provider Merge")};
  for (int id = 0; id < (withMerge ? 3 : 2); ++id) {
    auto *button = new QRadioButton(labels[id], frame);
    choices_->addButton(button, id);
    column->addWidget(button);
  }
  choices_->button(Overwrite)->setChecked(true);
  column->addStretch(1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  applyToAll_ = new QCheckBox(QStringLiteral("&Apply to all subsequent files"), buttonFrame());
  if (auto *row = qobject_cast<QBoxLayout *>(buttonFrame()->layout()))
    row->insertWidget(0, applyToAll_);
}

int SourceCodeControlDifferentDialog::choice() const { return choices_->checkedId(); }

bool SourceCodeControlDifferentDialog::applyToAll() const { return applyToAll_->isChecked(); }
