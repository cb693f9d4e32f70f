#pragma once
// The base of every dialog: up to four stacked frames made on demand
// (heading, main, button row, option row), a button row built from button
// codes, the window geometry kept in an environment setting, and an
// optional disclosure panel with one remembered size per state.

#include <QCursor>
#include <QDialog>
#include <QSize>
#include <QString>

class DisclosurePanel;
class EnvironmentPropertyValue;
class EnvironmentSettings;
class MessageBoxTitleLabel;
class PropertyClass;
class QFrame;
class QPushButton;
class QVBoxLayout;
class TolmFrame;
class TolmLinearGradient;

class TolmDialog : public QDialog {
  Q_OBJECT
public:
  // Button codes (the low byte of a code word).
  enum ButtonCode {
    Ok = 1, Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, NoToAll, SaveAll, SaveNone, Install,
    Overwrite, AsBinary, AsText, SaveAs, Save, Close, Back, Forward, Prev, Next, GoTo, Recover, Discard,
    LastCode = Discard
  };
  // Flag bits of a code word.
  enum ButtonFlag {
    DefaultButton = 0x0100,
    EscapeButton = 0x0200,
    NotAutoDefault = 0x0400,
    AnswerIfTrue = 0x0800,
    AnswerIfFalse = 0x1000,
    Accepts = 0x2000,
    Rejects = 0x4000,
    NotConnected = 0x8000
  };

  // The geometry is kept under "Environment/<geometryKey>/Geometry" when a
  // key is given (in the given settings object, else the process's one).
  TolmDialog(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
             const QString &geometryKey = QString(), const QSize &defaultSize = QSize(-1, -1),
             Qt::WindowFlags flags = Qt::WindowFlags(), EnvironmentSettings *settings = nullptr);
  ~TolmDialog() override;

  // The program's main window, whose icon dialogs take; null until the
  // main window registers itself.
  static void setMainWindow(QWidget *window);
  static QWidget *mainWindow();

  // The text of a button code, with its accelerator ampersand; "OK" for
  // codes outside 1..25.
  static QString buttonText(int code);

  QVBoxLayout *dialogLayout();
  QFrame *mainFrame();
  QFrame *headerFrame();
  TolmFrame *buttonFrame(bool sizeGrip = false);
  TolmFrame *optionFrame(bool sizeGrip = false);

  void setButtons(int code0, int code1 = 0, int code2 = 0, int leadingSpace = 0);
  QPushButton *button(int code) const;
  int buttonIndex(int code) const;
  int buttonCode(int index) const;
  int buttonFlags(int index) const;
  QPushButton *buttonAt(int index) const;
  int buttonCount() const { return buttonCount_; }
  int defaultButtonIndex() const { return defaultButton_; }
  int escapeButtonIndex() const { return escapeButton_; }

  void setHeading(const QString &text);
  void setHeading(const QString &text, const TolmLinearGradient &gradient);
  MessageBoxTitleLabel *headingLabel() const { return heading_; }

  DisclosurePanel *disclosurePanel();
  QSize revealedSize() const { return revealedSize_; }
  QSize concealedSize() const { return concealedSize_; }

  // The setting holding the geometry, or null.
  EnvironmentPropertyValue *geometryValue() const { return geometryValue_; }

public slots:
  virtual void toggleExtension();
  virtual void setCaption(const QString &caption);
  virtual void buttonClicked();
  void accept() override;
  void reject() override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void storeGeometry();
  void placeInitialGeometry(const QSize &defaultSize);

  QVBoxLayout *layout_ = nullptr;
  PropertyClass *geometryClass_ = nullptr;
  EnvironmentPropertyValue *geometryValue_ = nullptr;
  QFrame *header_ = nullptr;
  QFrame *main_ = nullptr;
  MessageBoxTitleLabel *heading_ = nullptr;
  TolmFrame *buttonFrame_ = nullptr;
  TolmFrame *optionFrame_ = nullptr;
  QSize revealedSize_{-1, -1};
  QSize concealedSize_{-1, -1};
  DisclosurePanel *panel_ = nullptr;
  int buttonCount_ = 0;
  int codes_[3] = {0, 0, 0};
  int flags_[3] = {0, 0, 0};
  int defaultButton_ = -1;
  int escapeButton_ = -1;
  QPushButton *buttons_[3] = {nullptr, nullptr, nullptr};
  bool overrideCursorTaken_ = false;
  QCursor savedCursor_;
};
