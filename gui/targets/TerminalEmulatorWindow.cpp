/*
 * Keeps a terminal widget and its serial transport in step with the textual environment settings,
 * and offers the actions and menus that work on the connection. Setting texts come in through
 * setting(), applySettings() turns them into the numeric codes held by io_, and updateActions()
 * uses those codes to caption the connect action. Opening and closing go through terminal_,
 * followed by updateActions() so that the enabled states match the connection. preConnect() and
 * onDisconnect() work as a pair through disconnectedForTarget_, which lets the port be lent out
 * and taken back.
 */
#include "TerminalEmulatorWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueAction.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "SerialTerminalWidgetIOImplementation.h"
#include "TerminalWidget.h"
#include "TolmAction.h"
#include "TolmMessageBox.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// settingChanged() compares key beginnings with this text, so a new key of this window must start
// with it to take effect while the window is open.
const QString prefix = QStringLiteral("Terminal Emulator");

} // namespace

TextToolButton::TextToolButton(int identifier, const QString &text, QWidget *parent)
  : QToolButton(parent), identifier_(identifier)
{
  setText(text);
  setFixedSize(40, 20);
  setAutoRaise(true);
  setToolTip(QStringLiteral("Send ") + text);
  // Turns the argumentless click into one that carries the byte, so a single slot can serve all
  // buttons of the grid.
  connect(this, &QToolButton::clicked, this, [this] { emit clickedWith(identifier_); });
}

void TextToolButton::paintEvent(QPaintEvent *event)
{
  // The base class paints first because later painting lands on top; in the other order the
  // button's own drawing could cover the label.
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

// properties() walks this list, so its order is the order in which the values are handed to the
// dialog. The list is built on the first call and the returned reference stays valid afterwards.
const QStringList &TerminalEmulatorWindow::settingKeys()
{
  static const QStringList keys = {
    "Terminal Emulator/Local Echo", "Terminal Emulator/Backscroll Buffer Lines",
    "Terminal Emulator/Line Feed On Carriage Return", "Terminal Emulator/Communications/Port",
    "Terminal Emulator/Communications/Baud Rate", "Terminal Emulator/Communications/Stop Bits",
    "Terminal Emulator/Communications/Data Bits", "Terminal Emulator/Communications/Parity",
    "Terminal Emulator/Communications/Flow Control", "Terminal Emulator/Communications/DTR",
    "Terminal Emulator/Communications/Port Used By Target Interface"};
  return keys;
}

// A key missing from the table yields a null string, not an error, so a key added to settingKeys()
// needs an entry here too if it is to have a default.
QString TerminalEmulatorWindow::defaultValue(const QString &key)
{
  static const QMap<QString, QString> defaults = {
    {"Terminal Emulator/Local Echo", ""},
    {"Terminal Emulator/Backscroll Buffer Lines", "500"},
    {"Terminal Emulator/Line Feed On Carriage Return", "No"},
    {"Terminal Emulator/Communications/Port", "/dev/ttyS0"},
    {"Terminal Emulator/Communications/Baud Rate", "9600"},
    {"Terminal Emulator/Communications/Stop Bits", "1"},
    {"Terminal Emulator/Communications/Data Bits", "8"},
    {"Terminal Emulator/Communications/Parity", "None"},
    {"Terminal Emulator/Communications/Flow Control", "None"},
    {"Terminal Emulator/Communications/DTR", "Yes"},
    {"Terminal Emulator/Communications/Port Used By Target Interface", "No"}};
  return defaults.value(key);
}

// The position in the list is the byte value: "ESC" stands at index 27, which is 0x1B. The
// constructor indexes it from 0 to 31, so the list must keep its 32 entries.
const QStringList &TerminalEmulatorWindow::controlLabels()
{
  static const QStringList labels = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                     "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                     "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  return labels;
}

// Builds the actions and the send popup before it calls applySettings(), because updateActions()
// dereferences them. io_ is created without a parent and stays this window's to delete.
TerminalEmulatorWindow::TerminalEmulatorWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Ter&minal Emulator"), QStringLiteral("TerminalEmulatorWindow"), parent,
                   QStringLiteral("$ide_terminal_emulator_window")),
    terminal_(new TerminalWidget(this)), io_(new SerialTerminalWidgetIOImplementation)
{
  terminal_->setIO(io_);
  mainLayout()->addWidget(terminal_);

  connect_ = new TolmAction(this, QStringLiteral("TerminalEmulatorConnect"));
  connect_->setText(QStringLiteral("&Connect"));
  connect_->setStatusTip(QStringLiteral("Connects the terminal emulator to the communication port."));
  disconnect_ = new TolmAction(this, QStringLiteral("TerminalEmulatorDisconnect"));
  disconnect_->setText(QStringLiteral("&Disconnect"));
  disconnect_->setStatusTip(QStringLiteral("Disconnects the terminal emulator from the communication port."));
  properties_ = new TolmAction(this, QStringLiteral("TerminalEmulatorProperties"));
  properties_->setText(QStringLiteral("Pr&operties"));
  properties_->setStatusTip(QStringLiteral("Displays the terminal emulator properties"));
  QObject::connect(connect_, &QAction::triggered, this, &TerminalEmulatorWindow::connectPort);
  QObject::connect(disconnect_, &QAction::triggered, this, &TerminalEmulatorWindow::disconnectPort);
  QObject::connect(properties_, &QAction::triggered, this, &TerminalEmulatorWindow::properties);

  // The send-control popup: byte b in row b mod 8, columns 0, 1, 3 and 4.
  sendMenu_ = new QMenu(this);
  sendMenu_->setObjectName(QStringLiteral("TerminalEmulatorSendMenu"));
  auto *grid = new QWidget(sendMenu_);
  auto *layout = new QGridLayout(grid);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  // Column 2 is skipped to leave a gap between the two pairs of columns. Byte 27 lands in row 27 %
  // 8 = 3 and column columns[27 / 8] = columns[3] = 4.
  static const int columns[4] = {0, 1, 3, 4};
  for (int b = 0; b < 32; ++b) {
    auto *button = new TextToolButton(b, controlLabels()[b], grid);
    layout->addWidget(button, b % 8, columns[b / 8]);
    QObject::connect(button, &TextToolButton::clickedWith, this, &TerminalEmulatorWindow::sendByte);
    // The map serves controlButton(), which gets a null pointer for a byte outside 0 to 31.
    buttons_.insert(b, button);
  }
  layout->setColumnMinimumWidth(2, 8);
  // A menu holds actions, not plain widgets, so the grid is wrapped in a widget action, which
  // takes ownership of it.
  auto *widgetAction = new QWidgetAction(sendMenu_);
  widgetAction->setDefaultWidget(grid);
  sendMenu_->addAction(widgetAction);

  // With this policy the widget emits a signal instead of handling the context menu event itself,
  // and the window supplies the menu.
  terminal_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(terminal_, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
    // The menu is built anew for each request, so it reflects the present connection state, and is
    // deleted once exec() returns. Its shared actions and submenus belong to the window and
    // survive that.
    std::unique_ptr<QMenu> menu(buildContextMenu());
    menu->exec(terminal_->mapToGlobal(point));
  });
  createChoiceActions();
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    // The instance is remembered so that the destructor can tell whether the one it registered
    // with is still current.
    settings_ = settings;
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  }
  // No reader can be installed yet at this point, so this first pass uses the environment or the
  // defaults. setSettingReader() just stores its function; a caller has to run applySettings()
  // afterwards for it to take effect.
  applySettings();
}

// The setting connection is removed only if the current environment settings are still the
// instance it was made with; its number would mean nothing to another instance.
TerminalEmulatorWindow::~TerminalEmulatorWindow()
{
  // No setting change may reach the window once it is gone.
  if (settings_ && EnvironmentSettings::instance() == settings_)
    settings_->disconnectSettingChanged(settingConnection_);
  // The order matters: the connection is closed while io_ still exists, then io_ is detached, then
  // deleted. terminal_ is a child widget and is destroyed later by the base class, so it must not
  // keep a pointer to the deleted object.
  terminal_->closeConnection();
  terminal_->setIO(nullptr);
  delete io_;
}

// Builds one menu and one exclusive group per line setting, with an action for each value its
// property class enumerates. Without environment settings both lists stay empty. A setting that is
// skipped moves the later ones forward in choiceGroups().
void TerminalEmulatorWindow::createChoiceActions()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return;
  struct Choice
  {
    const char *key, *menuTitle, *identifier, *status;
    bool lowerCase;
  };
  // The %1 is replaced by the value: "9600" gives the identifier "TerminalEmulator9600Baud" and
  // the status "Sets the terminal emulator to 9600 baud". The rows' order is the order of the
  // menus.
  static const Choice choices[] = {
    {"Terminal Emulator/Communications/Baud Rate", "&Baud Rate", "TerminalEmulator%1Baud",
     "Sets the terminal emulator to %1 baud", false},
    {"Terminal Emulator/Communications/Parity", "&Parity", "TerminalEmulator%1Parity",
     "Sets the terminal emulator to %1 parity", true},
    {"Terminal Emulator/Communications/Data Bits", "&Data Bits", "TerminalEmulator%1DataBits",
     "Sets the terminal emulator to %1 data bits", false},
    {"Terminal Emulator/Communications/Stop Bits", "&Stop Bits", "TerminalEmulator%1StopBits",
     "Sets the terminal emulator to %1 stop bits", false},
  };
  for (const Choice &choice : choices) {
    EnvironmentPropertyValue *value = settings->option(QString::fromUtf8(choice.key));
    // The choices come from the property class, so an option without one has nothing to list.
    if (!value || !value->propertyClass())
      continue;
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    auto *menu = new QMenu(QString::fromUtf8(choice.menuTitle), this);
    // Read through setting(), so the default is the ticked choice when the environment holds no
    // text for the key.
    const QString current = setting(QString::fromUtf8(choice.key));
    for (const QString &fixed : value->propertyClass()->enumerates()) {
      // "None" reads "No" in the parity's identifier and "no" in its status.
      const QString word = fixed == QLatin1String("None") ? QStringLiteral("No") : fixed;
      // For "Even" this gives "TerminalEmulatorEvenParity", and the lower-case flag makes the
      // status end in "even parity". The visible text below keeps the enumerated spelling.
      const QString name = QString::fromUtf8(choice.identifier).arg(word);
      auto *action = new PropertyValueAction(value, fixed, fixed, QKeySequence(), group, name);
      action->setText(fixed);
      action->setStatusTip(QString::fromUtf8(choice.status).arg(choice.lowerCase ? word.toLower() : word));
      action->setCheckable(true);
      // Ticking the current choice must not look like a user's choice, so no signal leaves the
      // action meanwhile. The earlier blocking state is put back instead of simply being cleared.
      const bool blocked = action->blockSignals(true);
      action->setChecked(current == fixed);
      action->blockSignals(blocked);
      group->addAction(action);
      menu->addAction(action);
    }
    choiceGroups_.append(group);
    choiceMenus_.append(menu);
  }
}

QString TerminalEmulatorWindow::defaultDockSite(const QString &) const
{
  return QStringLiteral("DockBottom");
}

// Looks in three places in turn: an installed reader, a non-empty environment value, the default
// table. A reader's answer is final, even when it is empty; the default is not consulted then.
QString TerminalEmulatorWindow::setting(const QString &key) const
{
  if (reader_)
    return reader_(key);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(key))
      if (!value->valueText().isEmpty())
        return value->valueText();
  return defaultValue(key);
}

void TerminalEmulatorWindow::showError(const QString &heading, const QString &text)
{
  // Nothing in the window clears this on success, so lastError() keeps the latest failure until
  // another one replaces it.
  lastError_ = text;
  TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Terminal Emulator"), heading, text,
                      TolmDialog::Ok | TolmDialog::DefaultButton);
}

// An open connection is closed before the line parameters change and is reopened afterwards, so
// that it runs with the new ones. Text that is not recognised falls back to a fixed value instead
// of being refused.
void TerminalEmulatorWindow::applySettings()
{
  const bool wasConnected = terminal_->isOpen();
  if (wasConnected)
    terminal_->closeConnection();
  static const QStringList bauds = {"110", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600",
                                    "115200"};
  const QString baud = setting("Terminal Emulator/Communications/Baud Rate");
  // A rate outside the list, such as "14400", becomes 9600.
  io_->baudRate = bauds.contains(baud) ? baud.toInt() : 9600;
  const QString parity = setting("Terminal Emulator/Communications/Parity");
  // These codes are indexes into parityLetters in updateActions(): 0 for none, 1 for even, 2 for
  // odd. The two places must change together.
  io_->parity = parity == QLatin1String("Even") ? 1 : parity == QLatin1String("Odd") ? 2 : 0;
  const QString stop = setting("Terminal Emulator/Communications/Stop Bits");
  // This is a code and not a count: "1.5" is stored as 1 and "2" as 2, while one stop bit is 0. It
  // indexes stopTexts in updateActions().
  io_->stopBits = stop == QLatin1String("1.5") ? 1 : stop == QLatin1String("2") ? 2 : 0;
  const QString data = setting("Terminal Emulator/Communications/Data Bits");
  io_->dataBits = data == QLatin1String("5") || data == QLatin1String("6") || data == QLatin1String("7") ? data.toInt() : 8;
  const QString flow = setting("Terminal Emulator/Communications/Flow Control");
  io_->flowControl = flow == QLatin1String("Xon/Xoff") ? 1 : flow == QLatin1String("Hardware") ? 2 : 0;
  // Only the exact text "No" turns DTR off; other text leaves it on.
  io_->dtr = setting("Terminal Emulator/Communications/DTR") != QLatin1String("No");
  io_->port = setting("Terminal Emulator/Communications/Port");
  if (wasConnected)
    connectPort();
  // toInt() gives 0 for text that is not a number, so "abc", "0" and "-5" all end up as 500 lines.
  const int lines = setting("Terminal Emulator/Backscroll Buffer Lines").toInt();
  terminal_->setLineLimit(lines > 0 ? lines : 500);
  terminal_->setLocalEcho(setting("Terminal Emulator/Local Echo") == QLatin1String("Yes"));
  terminal_->setCarriageReturnIsNewline(setting("Terminal Emulator/Line Feed On Carriage Return") ==
                                        QLatin1String("Yes"));
  // connectPort() has refreshed the actions already if the port was open, but a closed terminal
  // needs its caption brought up to date as well.
  updateActions();
}

// Must follow each change of the connection or of io_'s parameters. With the default settings the
// caption reads "Connect /dev/ttyS0 (9600,N,8,1)".
void TerminalEmulatorWindow::updateActions()
{
  const bool open = terminal_->isOpen();
  connect_->setEnabled(!open);
  disconnect_->setEnabled(open);
  sendMenu_->setEnabled(open);
  static const char parityLetters[] = {'N', 'E', 'O'};
  static const char *const stopTexts[] = {"1", "1.5", "2"};
  const QString line = QStringLiteral("%1 (%2,%3,%4,%5)")
                           .arg(io_->port)
                           .arg(io_->baudRate)
                           .arg(QLatin1Char(parityLetters[io_->parity]))
                           .arg(io_->dataBits)
                           .arg(QLatin1String(stopTexts[io_->stopBits]));
  connect_->setText(QStringLiteral("&Connect ") + line);
  connect_->setStatusTip(QStringLiteral("Connect ") + line);
  disconnect_->setText(QStringLiteral("Disconnect ") + io_->port);
}

// Reads the port afresh, while the other line parameters are those left by the last
// applySettings(). A false result and an HException both end in an error box, and the actions are
// refreshed in either case.
void TerminalEmulatorWindow::connectPort()
{
  io_->port = setting("Terminal Emulator/Communications/Port");
  try {
    if (!terminal_->openConnection(io_->port))
      showError(QStringLiteral("Connect failed"),
                QStringLiteral("Cannot connect to port '") + io_->port + QStringLiteral("'."));
  } catch (const HException &e) {
    showError(QStringLiteral("Connect failed"), QString::fromStdString(e.message) + QStringLiteral("."));
  }
  updateActions();
}

void TerminalEmulatorWindow::disconnectPort()
{
  terminal_->closeConnection();
  updateActions();
}

// A matching key runs the whole of applySettings(), so an open connection is closed and reopened
// even if just the echo setting changed.
void TerminalEmulatorWindow::settingChanged(const QString &key)
{
  if (key.startsWith(prefix))
    applySettings();
}

void TerminalEmulatorWindow::properties()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return;
  // Declared ahead of the dialog, which is given its address, so the list outlives the dialog.
  PropertyValueList values;
  for (const QString &key : settingKeys())
    if (EnvironmentPropertyValue *value = settings->option(key))
      values.appendUnique(value);
  if (values.isEmpty())
    return;
  SimplePropertiesDialog dialog(QStringLiteral("Set terminal emulator properties"), this, &values);
  dialog.setWindowTitle(QStringLiteral("Terminal Emulator Properties"));
  dialog.exec();
  // Runs whatever way the dialog was closed; its result is not looked at.
  applySettings();
}

// Gives up an open port when the setting allows it and notes that for onDisconnect(). The else
// branch clears an older note, so a port the user had closed before this call is not opened later.
void TerminalEmulatorWindow::preConnect()
{
  if (setting("Terminal Emulator/Communications/Port Used By Target Interface") == QLatin1String("Yes") &&
      terminal_->isOpen()) {
    disconnectPort();
    disconnectedForTarget_ = true;
  } else {
    disconnectedForTarget_ = false;
  }
}

void TerminalEmulatorWindow::onDisconnect()
{
  if (disconnectedForTarget_) {
    // Cleared before the attempt, so a repeated notification does nothing and a failed
    // reconnection is not tried again.
    disconnectedForTarget_ = false;
    connectPort();
  }
}

// The popup is disabled while the port is closed, but the slot is public, so it checks for itself
// and drops the byte.
void TerminalEmulatorWindow::sendByte(int identifier)
{
  if (terminal_->isOpen())
    io_->writeByte(identifier);
}

// Returns silently if no file was chosen and throws HException if the file cannot be opened, so
// callers need a handler. The file is read into memory whole and is passed on with its bare name,
// without the directory.
void TerminalEmulatorWindow::sendFile()
{
  const QString path = chooser_ ? chooser_() : QFileDialog::getOpenFileName(this);
  if (path.isEmpty())
    return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("cannot open ") + path);
  io_->sendBytes(file.readAll(), QFileInfo(path).fileName());
}

QMenu *TerminalEmulatorWindow::buildContextMenu()
{
  auto *menu = new QMenu(this);
  menu->addAction(connect_);
  menu->addAction(disconnect_);
  menu->addSeparator();
  terminal_->addContextMenuItems(menu);
  menu->addSeparator();
  // addMenu() returns the popup's own action, which is the same one each time a menu is built, so
  // its enabled state has to be set again here.
  QAction *send = menu->addMenu(sendMenu_);
  send->setText(QStringLiteral("Send &Control"));
  send->setEnabled(terminal_->isOpen());
  menu->addAction(QStringLiteral("Send &File"), this, [this] {
    // The slot runs inside Qt's event handling, which exceptions must not cross, so a failure is
    // turned into an error box here.
    try {
      sendFile();
    } catch (const HException &e) {
      showError(QStringLiteral("Send failed"), QString::fromStdString(e.message));
    }
  });
  menu->addSeparator();
  for (QMenu *choices : choiceMenus_)
    menu->addMenu(choices);
  menu->addAction(properties_);
  return menu;
}
