#pragma once
// The About box: the product picture with the name, release, the running
// platform and the copyright lines, and an OK button.

#include <QDialog>

class AboutDialog : public QDialog
{
  Q_OBJECT
public:
  explicit AboutDialog(QWidget *parent = nullptr);

  // "Linux x86_64": the running host's system and machine names.
  static QString platformText();
  // The product picture shared with the splash screen.
  static QPixmap splashImage();
};
