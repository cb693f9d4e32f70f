#pragma once
// The single-line text field: a grey hint while empty, a badge at the right
// end (plain, on a gradient, or clickable), a progress fill behind the hint,
// select-all when a click gives it focus and a size counted in characters.
// TolmComboBox: a grey description, a badge over a read-only face and a
// repaint when the pointer crosses the drop-down arrow.

#include "TolmLinearGradient.h"

#include <QComboBox>
#include <QLineEdit>

class TolmLineEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TolmLineEdit(QWidget *parent = nullptr, const QString &name = QString());
  TolmLineEdit(const QString &text, QWidget *parent, const QString &name = QString());

  // The grey hint (drawn by this class, not by QLineEdit).
  void setPlaceholderText(const QString &text);
  QString placeholderText() const { return hint_; }
  void setBadge(const QString &text);
  void setBadge(const QString &text, const TolmLinearGradient &fill);
  void setBadge(const QString &text, const TolmLinearGradient &fill, const TolmLinearGradient &hoverFill);
  QString badgeText() const { return badgeText_; }
  void setProgress(double fraction);
  double progress() const { return progress_; }
  virtual void setPlaceholderWhenFocused(bool on);
  virtual void setBadgeWhenFocused(bool on);
  virtual void setWidthInChars(int chars) { widthInChars_ = chars; updateGeometry(); }
  // Where the badge is drawn; empty when none is.
  QRect badgeRect() const;
  bool isBadgeHovered() const { return badgeHovered_; }

  QSize sizeHint() const override;

signals:
  void badgeClicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void init();
  QRect textArea() const;
  bool showsHint() const;
  bool showsBadge(int hintWidth) const;
  int hintWidth() const;
  bool clickable() const { return badgeHoverGradient_.fillNumber() != 0; }

  QString hint_;
  QString badgeText_;
  bool hintWhenFocused_ = true;
  bool badgeWhenFocused_ = true;
  bool focusClickPending_ = false;
  bool badgeHovered_ = false;
  bool flat_ = false;
  int widthInChars_ = 17;
  TolmLinearGradient badgeGradient_;
  TolmLinearGradient badgeHoverGradient_;
  double progress_ = 0;
};

class TolmComboBox : public QComboBox {
  Q_OBJECT
public:
  TolmComboBox(bool readWrite, QWidget *parent, const QString &name = QString());
  explicit TolmComboBox(QWidget *parent = nullptr, const QString &name = QString());

  void setDescription(const QString &text);
  QString description() const { return description_; }
  void setBadge(const QString &text, const TolmLinearGradient &fill);
  QString badgeText() const { return badgeText_; }
  virtual void setPlaceholderWhenFocused(bool on);
  TolmLineEdit *tolmLineEdit() const { return edit_; }
  bool isArrowHovered() const { return arrowHovered_; }

  QSize sizeHint() const override;

protected:
  void mouseMoveEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool arrowHovered_ = false;
  TolmLineEdit *edit_ = nullptr;
  QString description_;
  QString badgeText_;
  TolmLinearGradient badgeGradient_;
};
