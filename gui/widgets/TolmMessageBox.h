#pragma once
// The system's message box: a coloured heading band with an icon, an HTML
// body text and up to three buttons chosen by button code, with an optional
// "Show this dialog next time" check box bound to a Boolean setting.
// TolmCheckMessageBox: a plain box choosing among answers given as bits.
//
// Answer seam: while an answerer is installed, run() builds the box but
// does not show it; the answerer returns the code of the button to press
// (which is pressed as a user would, writing the show-again setting) or 0
// to close the box.  Tests and scripted runs never wait for a person.

#include "TolmDialog.h"

#include <QPixmap>

#include <functional>

class PropertyValue;
class QCheckBox;
class QVBoxLayout;
class TolmLabel;

class TolmMessageBox : public TolmDialog {
  Q_OBJECT
public:
  enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4, Success = 5 };

  static int run(int icon, QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                 int code0, int code1 = 0, int code2 = 0, PropertyValue *showAgain = nullptr);

  TolmMessageBox(const QString &caption, const QString &heading, const QString &text, int icon, int code0,
                 int code1, int code2, PropertyValue *showAgain, int answerIfFalse, QWidget *parent = nullptr,
                 const QString &name = QString(), bool modal = true, Qt::WindowFlags flags = Qt::WindowFlags());
  explicit TolmMessageBox(QWidget *parent = nullptr, const QString &name = QString());

  void setText(const QString &text);
  QString text() const;
  void setTextFormat(Qt::TextFormat format);
  Qt::TextFormat textFormat() const;
  void setHeadingText(const QString &text);
  void setIcon(int kind);
  void addWidget(QWidget *widget, int stretch = 0);
  TolmLabel *bodyLabel() const { return body_; }
  QCheckBox *showAgainBox() const { return showAgainBox_; }
  bool showsWhenTrue() const { return showWhenTrue_; }

  // The image of an icon kind 1..5; null for any other kind.
  static QPixmap iconPixmap(int kind);

  typedef std::function<int(TolmMessageBox &box)> Answerer;
  // Installs the answerer (an empty one shows boxes again); returns the
  // previous one.
  static Answerer setAnswerer(Answerer answerer);
  static bool hasAnswerer();
  static const Answerer &currentAnswerer();

public slots:
  void buttonClicked() override;
  void linkActivated(const QString &url);
  void accept() override;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void build(const QString &caption, const QString &heading, const QString &text, int icon, int code0, int code1,
             int code2, int answerIfFalse);

  TolmLabel *body_ = nullptr;
  QVBoxLayout *bodyLayout_ = nullptr;
  QCheckBox *showAgainBox_ = nullptr;
  PropertyValue *showAgain_ = nullptr;
  bool showWhenTrue_ = false;
};

class TolmCheckMessageBox : public QDialog {
  Q_OBJECT
public:
  enum Answer {
    Yes = 0x001, YesToAll = 0x002, Ok = 0x004, Retry = 0x008, No = 0x010, NoToAll = 0x020,
    Ignore = 0x040, IgnoreAll = 0x080, Cancel = 0x100
  };
  TolmCheckMessageBox(QWidget *parent, const QString &caption, const QString &text, const QPixmap &icon,
                      int answers, int defaultAnswer);
  // Shows the box (or asks the message-box answerer, which returns a bit)
  // and returns the clicked answer's bit, 0 when it was closed otherwise.
  static int run(QWidget *parent, const QString &caption, const QString &text, const QPixmap &icon, int answers,
                 int defaultAnswer);
  static QString answerText(int bit);

public slots:
  void buttonClicked(int bit) { done(bit); }
};
