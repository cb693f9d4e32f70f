#include "GenericLibraryApproval.h"

#include "ARMGenericTargetInterface.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QPointer>
#include <QWidget>

void installGenericLibraryApproval(QWidget *parent)
{
  QPointer<QWidget> owner(parent);
  ARMGenericTargetInterface::setLibraryApprover([owner](const QString &file, const QString &) {
    const QString text =
        QStringLiteral("<p>The target names the generic debug library</p><p><b>%1</b></p>"
                       "<p>which is outside the installation and your own directories. The library runs inside "
                       "Sarnel with your rights: load it only when you know where it comes from.</p>"
                       "<p>Load this library?</p>")
            .arg(file.toHtmlEscaped());
    return TolmMessageBox::run(TolmMessageBox::Question, owner.data(), QStringLiteral("Generic Debug Library"),
                               QStringLiteral("Load a debug library?"), text, TolmDialog::Yes,
                               TolmDialog::No) == TolmDialog::Yes;
  });
}

void removeGenericLibraryApproval() { ARMGenericTargetInterface::setLibraryApprover(nullptr); }
