#include "LoadAddressDialog.h"

#include "HException.h"

#include <QInputDialog>

namespace {
LoadAddressDialog::Runner &runner()
{
  static LoadAddressDialog::Runner r;
  return r;
}
} // namespace

LoadAddressDialog::Runner LoadAddressDialog::setRunner(Runner r)
{
  Runner before = std::move(runner());
  runner() = std::move(r);
  return before;
}

bool LoadAddressDialog::ask(QWidget *parent, uint32_t &address)
{
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("load-address-dialog"));
  dialog.setWindowTitle(QStringLiteral("Specify Load Address"));
  dialog.setLabelText(QStringLiteral("Enter program load address:"));
  dialog.setInputMode(QInputDialog::TextInput);
  const int result = runner() ? runner()(dialog) : dialog.exec();
  if (result != QDialog::Accepted)
    return false;
  const QString text = dialog.textValue().trimmed();
  if (text.isEmpty())
    return true;
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 0);
  if (!ok || value > 0xFFFFFFFFull)
    throw HException("bad load address '" + text + "'");
  address = uint32_t(value);
  return true;
}
