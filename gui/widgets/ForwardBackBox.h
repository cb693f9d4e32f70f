#pragma once
// Boxed text fields of tool strips: one with back and forward buttons, and
// one with an include/exclude toggle for trace filters.

#include <QFrame>

class TolmLineEdit;
class TolmToolButton;

class ForwardBackBox : public QFrame {
  Q_OBJECT
public:
  explicit ForwardBackBox(QWidget *parent = nullptr, const QString &name = QString());
  TolmLineEdit *lineEdit() const { return edit_; }
  TolmToolButton *forwardButton() const { return forward_; }
  TolmToolButton *backButton() const { return back_; }
  void setPlaceholderText(const QString &text);

public slots:
  void clearAndFocus();

signals:
  void forwardClicked();
  void backClicked();
  void badgeClicked();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TolmLineEdit *edit_ = nullptr;
  TolmToolButton *forward_ = nullptr;
  TolmToolButton *back_ = nullptr;
};

class TraceFilterBox : public QFrame {
  Q_OBJECT
public:
  explicit TraceFilterBox(QWidget *parent = nullptr, const QString &name = QString());
  TolmLineEdit *lineEdit() const { return edit_; }
  TolmToolButton *filterButton() const { return button_; }
  bool isFlipped() const { return flipped_; }
  // A badge text inside the line edit; empty takes it away.
  void setBadge(const QString &text);

public slots:
  void flipFilter();

signals:
  void filterFlipped();
  void badgeClicked();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TolmLineEdit *edit_ = nullptr;
  TolmToolButton *button_ = nullptr;
  bool flipped_ = false;
};
