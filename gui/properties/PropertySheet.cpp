#include "PropertySheet.h"

#include "BooleanCheckBoxPropertyAcceptor.h"
#include "DisclosurePanel.h"
#include "IntegerSpinBoxPropertyAcceptor.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "StringComboBoxPropertyAcceptor.h"
#include "StringLineEditPropertyAcceptor.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

PropertySheet::PropertySheet(QWidget *parent) : QFrame(parent)
{
  setObjectName(QStringLiteral("property-sheet"));
}

void PropertySheet::populate(PropertySheet *sheet, const PropertyValueList &values, const QString &page)
{
  auto *grid = new QGridLayout(sheet);
  sheet->grid_ = grid;
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(5);
  grid->setColumnMinimumWidth(0, 25);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 0);
  grid->setColumnStretch(2, 100);

  auto onPage = [&page](const PropertyValue *value) {
    return value && value->propertyClass() && (page.isEmpty() || value->propertyClass()->page() == page);
  };
  QStringList groups;
  for (const PropertyValue *value : values)
    if (onPage(value) && !groups.contains(value->propertyClass()->group()))
      groups << value->propertyClass()->group();

  int row = 0;
  for (int g = 0; g < groups.size(); ++g) {
    auto *title = new TitleLabel(groups[g], sheet, 1.3);
    title->setColor(QColor(0, 128, 0));
    grid->addWidget(title, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    ++row;
    for (PropertyValue *value : values) {
      if (!onPage(value) || value->propertyClass()->group() != groups[g])
        continue;
      const PropertyClass *c = value->propertyClass();
      auto *label = new QLabel(c->shortDescription() + QStringLiteral(":  "), sheet);
      QWidget *editor = nullptr;
      Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
      switch (c->type()) {
      case PropertyClass::Boolean:
        editor = new BooleanCheckBoxPropertyAcceptor(sheet, value);
        static_cast<QCheckBox *>(editor)->setText(QString());
        break;
      case PropertyClass::Enumeration:
        if (!c->enumerates().isEmpty()) {
          editor = new StringComboBoxPropertyAcceptor(sheet, value);
        } else {
          editor = new QWidget(sheet);
          new QVBoxLayout(editor);
          labelAlignment = Qt::AlignRight | Qt::AlignTop;
        }
        break;
      case PropertyClass::String:
      case PropertyClass::FileName:
      case PropertyClass::ProjFileName:
      case PropertyClass::DirPath:
      case PropertyClass::StringList:
      case PropertyClass::DirPathList:
        editor = new StringLineEditPropertyAcceptor(sheet, value);
        editor->setMinimumWidth(400);
        break;
      case PropertyClass::Integer:
      case PropertyClass::IntegerRange:
        editor = new IntegerSpinBoxPropertyAcceptor(sheet, value, 10);
        break;
      case PropertyClass::IntegerHex:
        editor = new IntegerSpinBoxPropertyAcceptor(sheet, value, 16);
        break;
      default:
        break;
      }
      if (!editor) {
        delete label;
        continue;
      }
      grid->addWidget(label, row, 1, labelAlignment);
      grid->addWidget(editor, row, 2, Qt::AlignLeft);
      ++row;
    }
    if (g + 1 < groups.size())
      grid->setRowMinimumHeight(row, 50);
  }
  grid->setRowStretch(row + 1, 1);
}
