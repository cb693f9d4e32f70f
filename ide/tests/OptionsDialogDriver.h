#pragma once

// Tools > Options driven as the user drives it, for the option effect tests.
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"

#include <QAction>
#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

// Opens Tools > Options as the user does, gives each option its text in the
// option's row and presses OK.  False when the dialog or a row was missing.
inline bool changeInOptionsDialog(QAction *toolOptions, const QList<QPair<QString, QString>> &changes)
{
  bool done = false;
  QTimer::singleShot(0, qApp, [&] {
    auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    int found = 0;
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    for (const auto &change : changes) {
      EnvironmentPropertyValue *value = settings->option(change.first);
      if (!value)
        continue;
      for (const QString &name : dialog->pageNames()) {
        PropertyListView *grid = dialog->optionsPage(name)->grid();
        if (PropertyGridItem *row = grid->rowFor(value->propertyClass())) {
          if (row->setValue(row->propertyValue(), change.second))
            ++found;
          break;
        }
      }
    }
    done = found == changes.size();
    dialog->accept();
  });
  toolOptions->trigger();
  return done;
}
