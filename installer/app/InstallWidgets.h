#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QSizePolicy>
#include <QWidget>

// A button of the installer's windows: 88 pixels wide.
class InstallPushButton : public QPushButton
{
  Q_OBJECT

public:
  InstallPushButton(const QString &text, QWidget *parent, const QString &name = QString());
};

// A sunken line across a window, inset by 4 pixels at both ends.
class InstallSeparator : public QWidget
{
  Q_OBJECT

public:
  explicit InstallSeparator(QWidget *parent);
};

// A fixed or growing space inside a layout.
class InstallSpacer : public QWidget
{
  Q_OBJECT

public:
  InstallSpacer(QWidget *parent, int width, int height, QSizePolicy::Policy horizontal,
                QSizePolicy::Policy vertical);
};

// The picture at the left of the installer's questions and in the wizard's
// header, and the windows' icon; each drawn once unless set.
QPixmap installerDialogPixmap();
void setInstallerDialogPixmap(const QPixmap &pixmap);
QPixmap installerWindowIcon();
void setInstallerWindowIcon(const QPixmap &pixmap);
// Small pictures of the pages: a feature installed or not, the maintenance
// choices.
QPixmap installerFeaturePixmap(bool installed);
// The pictures of the maintenance page's choices: 4 modify, 5 repair, 6 remove.
QPixmap installerMaintenancePixmap(int choice);
