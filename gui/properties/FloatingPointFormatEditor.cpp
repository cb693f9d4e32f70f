#include "FloatingPointFormatEditor.h"

#include "PropertyValue.h"
#include "TolmLineEdit.h"

#include <QGridLayout>
#include <QLabel>

FloatingPointFormatEditor::FloatingPointFormatEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : PropertyEditor(value, parent, name)
{
  setCaption(QStringLiteral("Floating Point Format"));
  QFrame *frame = mainFrame();
  auto *grid = new QGridLayout(frame);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(8);
  grid->addWidget(new QLabel(QStringLiteral("Display format:"), frame), 0, 0);
  format_ = new TolmComboBox(frame, QStringLiteral("format-combo:flat"));
  format_->addItems({QStringLiteral("General (%g)"), QStringLiteral("Fixed (%f)"),
                     QStringLiteral("Exponential (%e)")});
  grid->addWidget(format_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Precision:"), frame), 1, 0);
  precision_ = new TolmComboBox(frame, QStringLiteral("precision-combo:flat"));
  for (int i = 1; i <= 12; ++i)
    precision_->addItem(QString::number(i));
  grid->addWidget(precision_, 1, 1);
  grid->setColumnStretch(1, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  if (value)
    loadText(value->valueText());
}

void FloatingPointFormatEditor::load(PropertyValue *value)
{
  PropertyEditor::load(value);
  if (value)
    loadText(value->valueText());
}

void FloatingPointFormatEditor::loadText(const QString &text)
{
  format_->setCurrentIndex(text.endsWith(QLatin1Char('f')) ? 1 : text.endsWith(QLatin1Char('e')) ? 2 : 0);
  QString digits = text.mid(1, qMax(0, int(text.size()) - 2));
  if (digits.startsWith(QLatin1Char('.')))
    digits.remove(0, 1);
  bool ok = false;
  const int n = digits.toInt(&ok, 10);
  if (!ok)
    precision_->setCurrentIndex(8);
  else
    precision_->setCurrentIndex(qBound(0, n - 1, 11));
}

QString FloatingPointFormatEditor::result(bool)
{
  static const char letters[] = {'g', 'f', 'e'};
  return QStringLiteral("%.") + precision_->currentText() +
         QLatin1Char(letters[qBound(0, format_->currentIndex(), 2)]);
}
