#pragma once

#include "StringProvider.h"

#include <QString>
#include <QStringList>

// The texts of the environment options whose page, group, labels, help,
// default, choices and unit the GUI description gives: the texts this system
// ships for them, kept together in one table.  The GUI builder installs this
// provider with its own string table in front (a key the string table has
// wins); a program that loads no GUI description installs none, so those
// options stay on no page there.
class EnvironmentOptionTexts : public StringProvider
{
public:
  // Keys that first answers with a non-empty text are taken from it.
  explicit EnvironmentOptionTexts(const StringProvider *first = nullptr);

  // key + ".page", ".group", ".short", ".long", ".default", ".enumerates"
  // (";"-separated) or ".suffix"; empty for anything else.
  QString text(const QString &key) const override;

  // The option keys the table describes, in definition order.
  static QStringList optionKeys();

private:
  const StringProvider *first_;
};
