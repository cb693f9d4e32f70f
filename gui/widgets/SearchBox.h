#pragma once
// A boxed text field for typing a filter or a search text, with one small
// button that closes, clears or cancels, an Escape behaviour, and optional
// steering of a bound list by the arrow keys while the text keeps focus.

#include <QFrame>
#include <QPointer>

class QAbstractItemView;
class QHBoxLayout;
class TolmLineEdit;
class TolmLinearGradient;
class TolmToolButton;

class SearchBox : public QFrame {
  Q_OBJECT
public:
  enum ButtonMode { NoButton = 0, CloseButton = 1, ClearButton = 2, CancelButton = 3 };
  enum EscapeMode { EscapePassed = 0, EscapeClears = 1, EscapeCloses = 2, EscapeClearsThenCloses = 3 };

  SearchBox(QWidget *parent = nullptr, const QString &name = QString(), int buttonMode = ClearButton);
  TolmLineEdit *lineEdit() const { return edit_; }
  TolmToolButton *button() const { return button_; }
  void setButtonMode(int mode);
  int buttonMode() const { return buttonMode_; }
  void setEscapeMode(int mode) { escapeMode_ = mode; }
  // Up, Down, Page Up and Page Down typed in the field move the list's
  // current row; Return too when forwardReturn is set.
  void setListView(QAbstractItemView *list, bool forwardReturn = false);
  void setPlaceholderText(const QString &text);
  QString text() const;
  void setBadge(const QString &text);
  void setBadge(const QString &text, const TolmLinearGradient &gradient);
  void setBadge(const QString &text, const TolmLinearGradient &gradient, const TolmLinearGradient &hover);

public slots:
  void clearAndFocus();
  void textChanged(const QString &text);

signals:
  void closeClicked();
  void cancelClicked();
  void badgeClicked();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  TolmLineEdit *edit_ = nullptr;
  TolmToolButton *button_ = nullptr;
  QHBoxLayout *row_ = nullptr;
  int buttonMode_ = 0;
  int escapeMode_ = 0;
  QPointer<QAbstractItemView> list_;
  bool forwardReturn_ = false;
};
