#pragma once

#include "VersionNumber.h"

#include <QLabel>
#include <QToolButton>

#include <functional>

class PackageSystem;

// A small icon of the status bar that tells of something new: hidden
// until refresh() finds a reason to show it; a click calls activate().
class TolmUpdateIcon : public QLabel
{
  Q_OBJECT

public:
  explicit TolmUpdateIcon(QWidget *parent = nullptr);

public slots:
  virtual void refresh() = 0;
  virtual void activate() = 0;

protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// Shown while an installed package has an update on the package server;
// a click runs the main window's update command.
class PackageUpdateIcon : public TolmUpdateIcon
{
  Q_OBJECT

public:
  PackageUpdateIcon(PackageSystem *system, const std::function<void()> &updatePackages, QWidget *parent = nullptr);

public slots:
  void refresh() override;
  void activate() override;

private:
  PackageSystem *system_;
  std::function<void()> updatePackages_;
};

// Shown when a newer release of the system can be downloaded; a click
// hands its address to the main window.
class ReleaseUpdateIcon : public TolmUpdateIcon
{
  Q_OBJECT

public:
  ReleaseUpdateIcon(const std::function<void(const QString &)> &openLink, QWidget *parent = nullptr);

  QString releaseListFile() const { return QStringLiteral("latest_linux_armv7l_downloads.xml"); }
  const QString &downloadAddress() const { return address_; }
  const VersionNumber &latestVersion() const { return latest_; }
  // What the release check found: the newer release's address and version
  // (an empty address: nothing newer).
  void setRelease(const QString &address, const VersionNumber &version);

public slots:
  void refresh() override;
  void activate() override;

private:
  std::function<void(const QString &)> openLink_;
  QString address_;
  VersionNumber latest_;
};

// A notice of the start page: a flat, link-like button with an icon and
// a line of text.
class PackageUpdateButton : public QToolButton
{
  Q_OBJECT

public:
  explicit PackageUpdateButton(QWidget *parent = nullptr);

  void setNotice(const QString &text, const QPixmap &pixmap, const QString &address = QString(), bool active = true);
  const QString &noticeText() const { return text_; }
  const QString &address() const { return address_; }
  bool isActive() const { return active_; }
  bool isUnderlined() const { return active_ && hovered_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  QString address_;
  bool active_ = true;
  bool hovered_ = false;
  QString text_;
  QPixmap pixmap_;
};

// The per-user downloads directory, where downloaded lists are kept.
QString downloadsDirectory();
