#include "OptionsWidget.h"

#include "BooleanCheckBoxPropertyAcceptor.h"
#include "FontComboPropertyAcceptor.h"
#include "IntegerSpinBoxPropertyAcceptor.h"
#include "PathEditPropertyAcceptor.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "StringComboBoxPropertyAcceptor.h"
#include "StringLineEditPropertyAcceptor.h"
#include "StringListEditPropertyAcceptor.h"
#include "StringRadioButtonGroupPropertyAcceptor.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OptionsWidget::OptionsWidget(QWidget *parent, const QString &name) : QWidget(parent)
{
  setObjectName(name);
  main_ = new QVBoxLayout(this);
  main_->setContentsMargins(15, 15, 15, 15);
  main_->setSpacing(2);
}

void OptionsWidget::initialise() {}

QString OptionsWidget::labelText(const PropertyValue *value)
{
  const QString text = value && value->propertyClass() ? value->propertyClass()->shortDescription() : QString();
  if (text.isEmpty())
    return QStringLiteral(":    ");
  return text.left(1) + text.mid(1).toLower() + QStringLiteral(":    ");
}

QLabel *OptionsWidget::label(const PropertyValue *value)
{
  return new QLabel(labelText(value), this);
}

void OptionsWidget::addWidget(QWidget *widget, int stretch)
{
  widget->setBackgroundRole(QPalette::Base);
  if (grid_) {
    if (column_ == 0) {
      grid_->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), row_, 0);
      column_ = 1;
    }
    grid_->addWidget(widget, row_, column_++);
    if (column_ > gridColumns_) {
      if (extraColumn_)
        grid_->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), row_, column_);
      ++row_;
      column_ = 0;
    }
  } else if (columns_) {
    columns_->addWidget(widget, row_, column_);
    if (++row_ >= gridRows_) {
      row_ = 0;
      ++column_;
    }
  } else {
    auto *box = new QHBoxLayout;
    box->addSpacing(20);
    box->addWidget(widget, 1);
    main_->addLayout(box, stretch);
  }
}

void OptionsWidget::addRow(QWidget *label, QWidget *w1, QWidget *w2, QWidget *w3, QWidget *w4)
{
  if (!grid_ && !columns_) {
    auto *box = new QHBoxLayout;
    box->addSpacing(20);
    if (label)
      box->addWidget(label);
    for (QWidget *w : {w1, w2, w3, w4}) {
      if (w)
        box->addWidget(w);
      else
        box->addStretch(1);
    }
    main_->addLayout(box);
    return;
  }
  for (QWidget *w : {label, w1, w2, w3, w4})
    if (w)
      addWidget(w);
}

void OptionsWidget::addHeading(const QString &text)
{
  main_->setSpacing(15);
  auto *panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto *box = new QHBoxLayout(panel);
  box->setContentsMargins(4, 2, 4, 2);
  auto *label = new QLabel(QStringLiteral("  ") + text, panel);
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  label->setFont(font);
  box->addWidget(label);
  main_->addWidget(panel);
}

void OptionsWidget::addStretch()
{
  main_->addStretch(100);
}

void OptionsWidget::addSeparator()
{
  auto *line = new QFrame(this);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  main_->addWidget(line);
}

void OptionsWidget::beginGrid(int columns, bool extraColumn)
{
  grid_ = new QGridLayout;
  main_->addLayout(grid_);
  gridColumns_ = columns;
  extraColumn_ = extraColumn;
  row_ = column_ = 0;
  columns_ = nullptr;
}

void OptionsWidget::beginColumns(int rows, bool extraColumn)
{
  columns_ = new QGridLayout;
  main_->addLayout(columns_);
  columns_->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
  gridRows_ = rows;
  extraColumn_ = extraColumn;
  row_ = 0;
  column_ = 1;
  grid_ = nullptr;
}

void OptionsWidget::endGrid()
{
  grid_ = nullptr;
  columns_ = nullptr;
}

QLayout *OptionsWidget::currentLayout() const
{
  return grid_ ? grid_ : columns_;
}

void OptionsWidget::addBooleanProperty(PropertyValue *value)
{
  addWidget(new BooleanCheckBoxPropertyAcceptor(this, value));
}

void OptionsWidget::addIntegerRangeProperty(PropertyValue *value)
{
  const QString suffix = value && value->propertyClass() ? value->propertyClass()->suffix() : QString();
  addRow(label(value), new IntegerSpinBoxPropertyAcceptor(this, value), new QLabel(suffix, this));
}

void OptionsWidget::addStringProperty(PropertyValue *value)
{
  addRow(label(value), new StringLineEditPropertyAcceptor(this, value));
}

void OptionsWidget::addStringListProperty(PropertyValue *value)
{
  addWidget(new StringListEditPropertyAcceptor(this, value));
}

void OptionsWidget::addEnumerationProperty(PropertyValue *value)
{
  addRow(label(value), new StringComboBoxPropertyAcceptor(this, value));
}

void OptionsWidget::addFixedPitchFontProperty(PropertyValue *value)
{
  addWidget(new FontComboPropertyAcceptor(this, value));
}

void OptionsWidget::addRadioButtonProperty(PropertyValue *value, bool vertical)
{
  addWidget(new StringRadioButtonGroupPropertyAcceptor(this, value, vertical));
}

void OptionsWidget::addPathProperty(PropertyValue *value, int mode, int flags)
{
  const QString description = value && value->propertyClass() ? value->propertyClass()->description() : QString();
  auto *text = new QLabel(description, this);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  addWidget(text);
  addWidget(new PathEditPropertyAcceptor(mode, flags, QString(), description, this, value));
}

void OptionsWidget::addProperty(PropertyValue *value)
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return;
  switch (c->type()) {
  case PropertyClass::Boolean:
    addBooleanProperty(value);
    break;
  case PropertyClass::IntegerRange:
    addIntegerRangeProperty(value);
    break;
  case PropertyClass::String:
  case PropertyClass::FileName:
  case PropertyClass::ProjFileName:
  case PropertyClass::DirPath:
    addStringProperty(value);
    break;
  case PropertyClass::StringList:
    addStringListProperty(value);
    break;
  case PropertyClass::Enumeration:
    addEnumerationProperty(value);
    break;
  case PropertyClass::FixedPitchFont:
    addFixedPitchFontProperty(value);
    break;
  default:
    break;
  }
}
