#pragma once
// A calendar of one or more whole months side by side, with month arrows,
// today framed and one selected date highlighted; measured in units of the
// digit "0" of its font.

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QTimer>

class DateSelector : public QFrame {
  Q_OBJECT
public:
  struct DayStyle {
    bool bold = false;
    bool underline = false;
    QColor text, base, selectionText, selectionFill, todayFrame;
  };

  explicit DateSelector(const QDate &date, QWidget *parent = nullptr, const QString &name = QString());
  explicit DateSelector(QWidget *parent = nullptr, const QString &name = QString());

  QDate selectedDate() const { return selected_; }
  QDate firstMonth() const { return firstMonth_; }
  int layoutMode() const { return layoutMode_; }
  virtual void setLayoutMode(int mode);
  virtual DayStyle dayStyle(const QDate &date) const;
  void setFirstMonth(const QDate &date);
  void nextMonth();
  void previousMonth();
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  QSize digitSize() const { return digit_; }
  QTimer *scrollTimer() { return &scrollTimer_; }
  // The arrows, in widget coordinates.
  QRect leftArrowRect() const;
  QRect rightArrowRect() const;
  // "Today" for the frame; replaceable for tests.
  void setToday(const QDate &today) { today_ = today; update(); }
  static int monthLength(int year, int month);

  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override;

public slots:
  void scroll();

signals:
  void dateChanged(const QDate &date);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void init(const QDate &date);
  void measure();
  QPoint gridOrigin() const;
  void follow();

  QSize digit_;
  QDate firstMonth_;
  QTimer scrollTimer_;
  int pressedButton_ = 0;
  int rows_ = 1, columns_ = 1;
  int scrollDirection_ = 1;
  QDate selected_;
  int layoutMode_ = 3;
  QDate today_;
};
