#include "InstallStatus.h"

#include <QGridLayout>
#include <QLabel>

InstallProgressBar::InstallProgressBar(QWidget *parent) : QProgressBar(parent)
{
  setMinimumWidth(202);
  setTextVisible(false);
}

InstallStatus::InstallStatus(QWidget *parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Status"));
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(15, 15, 15, 15);
  grid->setSpacing(10);
  file_ = new QLabel(QStringLiteral("file.c"), this);
  package_ = new InstallProgressBar(this);
  total_ = new InstallProgressBar(this);
  disk_ = new InstallProgressBar(this);
  const struct
  {
    const char *label;
    QWidget *value;
  } rows[] = {
      {"Installing:", file_},
      {"Current package:", package_},
      {"Total progress:", total_},
      {"Disk free:", disk_},
  };
  int row = 0;
  for (const auto &r : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
    grid->addWidget(r.value, row, 1);
    ++row;
  }
}
