#pragma once
// The toolkit's list box and its rows: a non-selectable group title, a
// separator rule, and a match row that shows the matched part of its text
// in red with a badge at its right end; paging for search fields that
// drive a list.

#include "MatchIterator.h"

#include <QListWidget>

class QPainter;
class TolmListBox;

// A row of a TolmListBox that paints itself.
class TolmListBoxItem : public QListWidgetItem {
public:
  static constexpr int Type = QListWidgetItem::UserType + 0x7b0;
  explicit TolmListBoxItem(const QString &text = QString(), int type = Type) : QListWidgetItem(text, nullptr, type) {}
  virtual int width(const TolmListBox *box) const;
  virtual int height(const TolmListBox *box) const;
  // Paints into (0, 0)-(box width - 1, height - 1).
  virtual void paint(QPainter *painter, const TolmListBox *box, bool selected) const = 0;
};

class ListBoxTitle : public TolmListBoxItem {
public:
  ListBoxTitle(QListWidget *box, const QString &text);
  int width(const TolmListBox *box) const override;
  void paint(QPainter *painter, const TolmListBox *box, bool selected) const override;
};

class ListBoxSeparator : public TolmListBoxItem {
public:
  explicit ListBoxSeparator(QListWidget *box = nullptr);
  void paint(QPainter *painter, const TolmListBox *box, bool selected) const override;
};

class MatchListBoxItem : public TolmListBoxItem {
public:
  explicit MatchListBoxItem(const MatchData &match);
  const MatchData &match() const { return match_; }
  int width(const TolmListBox *box) const override;
  int height(const TolmListBox *box) const override;
  void paint(QPainter *painter, const TolmListBox *box, bool selected) const override;

private:
  MatchData match_;
};

class TolmListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TolmListBox(QWidget *parent = nullptr, const QString &name = QString(), Qt::WindowFlags flags = {});
  TolmListBox(int popupSizing, QWidget *parent, const QString &name = QString(), Qt::WindowFlags flags = {});
  bool popupSizing() const { return popupSizing_ != 0; }
  int numItemsVisible() const;
  int topItem() const;
  void setTopItem(int row);
  QSize minimumSizeHint() const override;

signals:
  // An entry was chosen: double-clicked or Return pressed on it.
  void selected(const QString &text);
  void selectedItem(QListWidgetItem *item);

protected:
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void init();
  int popupSizing_ = 0;
};

void listBoxPageUp(TolmListBox *box);
void listBoxPageDown(TolmListBox *box);
