#include "SimplePropertiesDialog.h"

#include "EnvironmentPropertyOptionsWidget.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TolmFrame.h"

#include <QLayout>

SimplePropertiesDialog::SimplePropertiesDialog(const QString &heading, QWidget *parent,
                                               const PropertyValueList *values)
    : PageDialog(parent, QString(), StripLeft, true, false, QStringLiteral("Simple Properties Dialog"), QSize(480, 300))
{
  setHeading(heading);
  QStringList distinct;
  bool someEmpty = false;
  if (values)
    for (const PropertyValue *value : *values) {
      const QString page = value && value->propertyClass() ? value->propertyClass()->page() : QString();
      if (page.isEmpty())
        someEmpty = true;
      else if (!distinct.contains(page))
        distinct << page;
    }
  addPage(QStringLiteral("All"), new EnvironmentPropertyOptionsWidget(pages(), QStringLiteral("All"), values,
                                                                      QString(), true, 5));
  names_ << QStringLiteral("All");
  if (!distinct.isEmpty() && (someEmpty || distinct.size() > 1))
    for (const QString &page : distinct) {
      addPage(page, new EnvironmentPropertyOptionsWidget(pages(), page, values, page, true, 5));
      names_ << page;
    }
  showPage(QStringLiteral("All"));
  if (names_.size() == 1)
    hideButtons();
}
