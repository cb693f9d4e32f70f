#pragma once

#include "DisclosurePanel.h"

#include <QList>
#include <QPointer>
#include <QToolButton>

class QVBoxLayout;

// A titled, collapsible pane of the dashboard.  Its content is rebuilt as a
// whole: begin() deletes what the last fill made and starts a new layout;
// add() puts a widget into it and remembers it for the next refill.
class DashboardPane : public DisclosurePanel
{
  Q_OBJECT
public:
  DashboardPane(const QString &title, const QPixmap &icon, QWidget *parent, const QString &name);

  void begin();
  QVBoxLayout *layout() const { return layout_; }
  template <typename W> W *add(W *widget, int stretch = 0)
  {
    adopt(widget);
    layout_->addWidget(widget, stretch);
    widget->show();
    return widget;
  }
  // A row of widgets (spacing between them, then a stretch unless told not
  // to), indented from the left.
  void addRow(const QList<QWidget *> &widgets, int spacing, bool stretchAfter = true, int indent = 0,
              bool stretchBefore = false);
  void setHeaderFill(int fill);
  int headerFill() const { return headerFill_; }
  // The widgets of the current fill.
  const QList<QPointer<QWidget>> &widgets() const { return owned_; }

private:
  void adopt(QWidget *widget);

  QList<QPointer<QWidget>> owned_;
  QVBoxLayout *layout_ = nullptr;
  int headerFill_ = 0;
};

// A block of rich text with a left indent.
class TextBlock : public QLabel
{
  Q_OBJECT
public:
  TextBlock(const QString &richText, int indent, QWidget *parent, double fontScale = 1.0);
};

// A small button that installs one package.
class InstallButton : public QToolButton
{
  Q_OBJECT
public:
  InstallButton(const QString &text, const QString &package, QWidget *parent);
  const QString &package() const { return package_; }

private:
  QString package_;
};
