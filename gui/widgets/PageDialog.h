#pragma once
// A dialog showing one of several named pages, chosen from a strip of flat
// buttons beside or above the stack of pages.

#include "TolmDialog.h"

#include <QMap>

class QBoxLayout;
class QStackedWidget;
class QToolButton;

class PageDialog : public TolmDialog {
  Q_OBJECT
public:
  enum Orientation { StripLeft = 0, StripAbove = 1 };
  PageDialog(QWidget *parent = nullptr, const QString &name = QString(), int orientation = StripLeft,
             bool modal = true, bool header = false, const QString &geometryKey = QString(),
             const QSize &defaultSize = QSize(-1, -1), Qt::WindowFlags flags = Qt::WindowFlags(),
             EnvironmentSettings *settings = nullptr);

  void addPage(const QString &name, QWidget *page);
  void showPage(const QString &name);
  QString currentPageName() const { return shownName_; }
  QWidget *page(const QString &name) const;
  QToolButton *stripButton(const QString &name) const { return buttons_.value(name); }
  TolmFrame *strip() const { return strip_; }
  QStackedWidget *pages() const { return stack_; }

public slots:
  void buttonClicked() override;
  void hideButtons();

private:
  QStackedWidget *stack_ = nullptr;
  QMap<QString, QToolButton *> buttons_;
  QMap<QToolButton *, QWidget *> pagesByButton_;
  TolmFrame *strip_ = nullptr;
  QBoxLayout *stripLayout_ = nullptr;
  QToolButton *shownButton_ = nullptr;
  QString shownName_;
  int orientation_ = StripLeft;
};
