#pragma once
// The popup menu of the system: a flat box frame on the base colour, a
// title row before the next added item, separators only between items,
// tool tips for single items and accelerators that can be stripped before
// the menu shows.

#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>

class MenuTitle;

class TolmPopupMenu : public QMenu {
  Q_OBJECT
public:
  explicit TolmPopupMenu(QWidget *parent = nullptr, const QString &name = QString());

  // A title row goes before the next added item.
  void setTitle(const QString &title);
  // Appends a separator that shows only once an item follows it.
  QAction *appendSeparator();

  void setScrollable(bool on) { setProperty("scrollable", on); }
  bool isScrollable() const { return property("scrollable").toBool(); }
  void setKeepAccels(bool on) { keepAccels_ = on; }
  bool keepsAccels() const { return keepAccels_; }
  void setTightFrame(bool on) { tightFrame_ = on; }
  bool hasTightFrame() const { return tightFrame_; }

  // An empty text removes the action's tip.
  void setItemToolTip(QAction *action, const QString &text);
  QString itemToolTip(QAction *action) const { return itemTips_.value(action); }
  int itemToolTipCount() const { return int(itemTips_.size()); }
  // Where the style last drew an item of a menu with item tips; the tip
  // shows over that rectangle.  Empty when it was not recorded.
  void recordItemRect(QAction *action, const QRect &rect) const { itemRects_.insert(action, rect); }
  QRect itemRect(QAction *action) const { return itemRects_.value(action); }
  int itemRectCount() const { return int(itemRects_.size()); }

  // The actions that the user sees, title rows included.
  QList<QAction *> shownActions() const;

  void clearItems();

  // What switches the action shortcut hints on and off; popup menus switch
  // them on while Control is held and off when it is let go or the menu
  // closes.
  static void setShortcutHintSwitch(void (*hintSwitch)(bool on));

public slots:
  void removeAccels();
  void conditionallyRemoveAccels();

protected:
  void actionEvent(QActionEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  QString title_;
  bool titlePending_ = false;
  bool keepAccels_ = true;
  bool tightFrame_ = false;
  bool inserting_ = false;
  QPointer<QAction> pendingSeparator_;
  QHash<QAction *, QString> itemTips_;
  mutable QHash<QAction *, QRect> itemRects_;  // filled while painting
};

// The caption row of a popup menu.
class MenuTitle : public QLabel {
  Q_OBJECT
public:
  explicit MenuTitle(QWidget *parent = nullptr);
  MenuTitle(const QString &text, QWidget *parent = nullptr);
  void setBadgeText(const QString &text);
  QString badgeText() const { return badgeText_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void init();
  QString badgeText_;
  QFont smallFont_;
};

// A thin line between widgets.
class WidgetSeparator : public QWidget {
  Q_OBJECT
public:
  WidgetSeparator(QWidget *parent, bool vertical);
  WidgetSeparator(int thickness, QWidget *parent, bool vertical);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool vertical_;
  int extent_;
};

// The separator line inside menus and panels.
class TolmMenuSeparator : public QWidget {
  Q_OBJECT
public:
  TolmMenuSeparator(QWidget *parent, bool vertical);
  QSize sizeHint() const override { return vertical_ ? QSize(3, 0) : QSize(0, 3); }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool vertical_;
};
