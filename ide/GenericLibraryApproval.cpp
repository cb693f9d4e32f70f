/*
 * Registers a yes/no question box as the library approver of ARMGenericTargetInterface, which
 * passes in the library's file and kind and gets back whether to load it.
 */
#include "GenericLibraryApproval.h"

#include "ARMGenericTargetInterface.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace {
// "generic debug library" -> "Generic Debug Library".
QString titleOf(const QString &kind)
{
  // Skipping empty parts leaves each word at least one character, so word[0] exists even after a
  // double space.
  QStringList words = kind.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (QString &word : words)
    word[0] = word[0].toUpper();
  return words.join(QLatin1Char(' '));
}
} // namespace

void installGenericLibraryApproval(QWidget *parent)
{
  // The approver outlives this call, so it holds the parent weakly; once that widget is gone the
  // box gets a null parent.
  QPointer<QWidget> owner(parent);
  // One question for every library a target loads: the generic debug
  // library and the simulator's memory simulation.
  ARMGenericTargetInterface::setLibraryApprover([owner](const QString &file, const QString &kind) {
    const QString text =
        QStringLiteral("<p>The target names the %1</p><p><b>%2</b></p>"
                       "<p>which is outside the installation and your own directories. The library runs inside "
                       "Sarnel with your rights: load it only when you know where it comes from.</p>"
                       "<p>Load this library?</p>")
            .arg(kind.toHtmlEscaped(), file.toHtmlEscaped());
    // section(' ', 1) drops the first word: "generic debug library" asks "Load a debug library?".
    return TolmMessageBox::run(TolmMessageBox::Question, owner.data(), titleOf(kind),
                               QStringLiteral("Load a %1?").arg(kind.section(QLatin1Char(' '), 1)), text,
                               TolmDialog::Yes, TolmDialog::No) == TolmDialog::Yes;
  });
}

void removeGenericLibraryApproval() { ARMGenericTargetInterface::setLibraryApprover(nullptr); }
