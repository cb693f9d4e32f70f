#pragma once

#include <QString>

// Source of the texts of definitions described by key (".page", ".group",
// ".short", ... suffixes).  One provider may be installed for the process;
// the GUI builder installs the one that answers from the GUI description's
// string table.  Programs without a GUI description install none.
class StringProvider
{
public:
  virtual ~StringProvider();
  // The text of the key; empty when the key is unknown.
  virtual QString text(const QString &key) const = 0;

  // The installed provider, or null.
  static StringProvider *instance();
  // Installs a provider (not owned); null uninstalls.  Returns the previous one.
  static StringProvider *install(StringProvider *provider);
};
