#include "Edit.h"

#include "ProductIdentity.h"
#include "TolmMessageBox.h"

#include <QFileInfo>
#include <QWidget>

void Edit::refreshModState()
{
  const QFileInfo info(filePath().toString());
  if (info.exists())
    setModState(info.isWritable() ? Writable : ReadOnlyFile, false);
}

int Edit::maybeSave()
{
  if (!isModified())
    return 1;
  const QString path = filePath().toString();
  QWidget *widget = dynamic_cast<QWidget *>(this);
  const int answer = TolmMessageBox::run(
    TolmMessageBox::Warning, widget ? widget->window() : nullptr, QString::fromUtf8(tolmName()),
    QStringLiteral("File %1 is modified").arg(QFileInfo(path).fileName()),
    QStringLiteral("Do you want to save the changes made to %1?").arg(path), TolmDialog::Yes | TolmDialog::DefaultButton,
    TolmDialog::No, TolmDialog::Cancel | TolmDialog::EscapeButton);
  if (answer == TolmDialog::Yes)
    return save() ? 1 : -1;
  return answer == TolmDialog::No ? 0 : -1;
}
