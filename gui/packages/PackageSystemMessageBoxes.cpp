#include "PackageSystemMessageBoxes.h"

#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QStyle>

namespace
{
int dialogCode(int button)
{
  switch (button)
  {
  case PackageSystemUserInterface::Ok:
    return TolmDialog::Ok;
  case PackageSystemUserInterface::Cancel:
    return TolmDialog::Cancel;
  case PackageSystemUserInterface::Yes:
    return TolmDialog::Yes;
  case PackageSystemUserInterface::No:
    return TolmDialog::No;
  default:
    return 0;
  }
}

int fromDialogCode(int code)
{
  switch (code & 0xff)
  {
  case TolmDialog::Ok:
    return PackageSystemUserInterface::Ok;
  case TolmDialog::Yes:
    return PackageSystemUserInterface::Yes;
  case TolmDialog::No:
    return PackageSystemUserInterface::No;
  default:
    return PackageSystemUserInterface::Cancel;
  }
}
} // namespace

int PackageSystemMessageBoxes::message(int kind, const QString &caption, const QString &heading, const QString &text,
                                       int button0, int button1)
{
  PackageSystemUserInterface::message(kind, caption, heading, text, button0, button1);
  int code0 = dialogCode(button0);
  int code1 = dialogCode(button1);
  if (code1)
  {
    // The second button of a two-button question is the safe default.
    code1 |= TolmDialog::DefaultButton | TolmDialog::EscapeButton;
  }
  else
    code0 |= TolmDialog::DefaultButton | TolmDialog::EscapeButton;
  QWidget *parent = caption == QLatin1String("Package Manager") ? nullptr : mainWindow_;
  return fromDialogCode(TolmMessageBox::run(kind, parent, caption, heading, text, code0, code1));
}

int PackageSystemMessageBoxes::askOverwrite(const QString &target)
{
  const int answer = TolmCheckMessageBox::run(
      nullptr, QStringLiteral("Install Package"),
      QStringLiteral("<p>The file <i>") + target.toHtmlEscaped() +
          QStringLiteral("</i> exists and is dated later than package file.</p><p>Do you want to overwrite this "
                         "file?</p>"),
      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32),
      TolmCheckMessageBox::Yes | TolmCheckMessageBox::YesToAll | TolmCheckMessageBox::No |
          TolmCheckMessageBox::NoToAll | TolmCheckMessageBox::Cancel,
      TolmCheckMessageBox::Yes);
  switch (answer)
  {
  case TolmCheckMessageBox::Yes:
    return Yes;
  case TolmCheckMessageBox::YesToAll:
    return YesToAll;
  case TolmCheckMessageBox::No:
    return No;
  case TolmCheckMessageBox::NoToAll:
    return NoToAll;
  default:
    return Cancel;
  }
}

QString PackageSystemMessageBoxes::chooseDirectory(const QString &start, const QString &caption)
{
  return QFileDialog::getExistingDirectory(mainWindow_, caption, start, QFileDialog::ShowDirsOnly);
}

bool PackageSystemMessageBoxes::approveInstallationDirectory(const QString &packageName, const QString &directory)
{
  return TolmMessageBox::run(TolmMessageBox::Warning, mainWindow_, QStringLiteral("Package Manager"),
                             QStringLiteral("Install outside the packages directory?"),
                             QStringLiteral("The package \"%1\" wants to install its files into\n\n%2\n\nwhich is "
                                            "outside the packages directory. Do you want to allow this?")
                                 .arg(packageName, directory),
                             TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) ==
         TolmDialog::Yes;
}

void PackageSystemMessageBoxes::showNote(const QString &text)
{
  PackageSystemUserInterface::showNote(text);
  if (noteSink)
    noteSink(text);
}
