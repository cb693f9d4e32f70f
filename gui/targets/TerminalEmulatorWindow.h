#pragma once
// The serial terminal emulator: a dock window that connects the terminal
// widget to a serial port, shows what arrives, sends what is typed, single
// control characters from the send-control popup, or a whole file.  The
// port can give way while a target interface uses it.

#include "TolmDockWindow.h"

#include <QMap>
#include <QToolButton>

#include <functional>

class EnvironmentSettings;
class QActionGroup;
class QMenu;
class SerialTerminalWidgetIOImplementation;
class TerminalWidget;
class TolmAction;

// A small button of the send-control grid: its identifier is the byte it
// sends; its text is drawn centred over the whole button.
class TextToolButton : public QToolButton
{
  Q_OBJECT
public:
  TextToolButton(int identifier, const QString &text, QWidget *parent);
  int identifier() const { return identifier_; }

signals:
  void clickedWith(int identifier);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int identifier_;
};

class TerminalEmulatorWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  // The settings' keys and their defaults, in the order of the properties.
  static const QStringList &settingKeys();
  static QString defaultValue(const QString &key);
  // The control characters' labels, 0x00 to 0x1F.
  static const QStringList &controlLabels();

  explicit TerminalEmulatorWindow(QWidget *parent);
  ~TerminalEmulatorWindow() override;

  TerminalWidget *terminal() const { return terminal_; }
  SerialTerminalWidgetIOImplementation *io() const { return io_; }
  TolmAction *connectAction() const { return connect_; }
  TolmAction *disconnectAction() const { return disconnect_; }
  QMenu *sendControlMenu() const { return sendMenu_; }
  TextToolButton *controlButton(int byte) const { return buttons_.value(byte); }
  // The exclusive choices of the line settings, each bound to its setting:
  // baud rate, parity, data bits and stop bits, in that order.
  const QList<QActionGroup *> &choiceGroups() const { return choiceGroups_; }
  QMenu *buildContextMenu();
  QString defaultDockSite(const QString &perspective) const override;

  // The settings' text: the environment's value, else the default.  A test
  // or a caller without environment settings can supply its own.
  void setSettingReader(std::function<QString(const QString &)> reader) { reader_ = std::move(reader); }
  // The file dialog's seam: the chosen file, empty for none.
  void setFileChooser(std::function<QString()> chooser) { chooser_ = std::move(chooser); }
  const QString &lastError() const { return lastError_; }
  bool disconnectedForTarget() const { return disconnectedForTarget_; }

public slots:
  void connectPort();
  void disconnectPort();
  void settingChanged(const QString &key);
  void properties();
  void preConnect();
  void onDisconnect();
  void sendByte(int identifier);
  void sendFile();
  void applySettings();
  void updateActions();

private:
  EnvironmentSettings *settings_ = nullptr;
  int settingConnection_ = 0;
  QString setting(const QString &key) const;
  void showError(const QString &heading, const QString &text);

  TerminalWidget *terminal_;
  SerialTerminalWidgetIOImplementation *io_;
  TolmAction *connect_, *disconnect_, *properties_;
  QMenu *sendMenu_;
  QMap<int, TextToolButton *> buttons_;
  QList<QActionGroup *> choiceGroups_;
  QList<QMenu *> choiceMenus_;
  void createChoiceActions();
  std::function<QString(const QString &)> reader_;
  std::function<QString()> chooser_;
  QString lastError_;
  bool disconnectedForTarget_ = false;
};
