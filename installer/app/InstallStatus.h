#pragma once

#include <QDialog>
#include <QProgressBar>

class QLabel;

// A progress bar of the installer's windows: at least 202 pixels wide,
// without the percentage text.
class InstallProgressBar : public QProgressBar
{
  Q_OBJECT

public:
  explicit InstallProgressBar(QWidget *parent = nullptr);
};

// A compact status dialog: the file being installed, and bars for the
// current package, the whole run and the free disk space.
class InstallStatus : public QDialog
{
  Q_OBJECT

public:
  explicit InstallStatus(QWidget *parent = nullptr);

  QLabel *fileLabel() const { return file_; }
  InstallProgressBar *packageBar() const { return package_; }
  InstallProgressBar *totalBar() const { return total_; }
  InstallProgressBar *diskBar() const { return disk_; }

private:
  QLabel *file_;
  InstallProgressBar *package_;
  InstallProgressBar *total_;
  InstallProgressBar *disk_;
};
