/*
 * Shows target memory as an editable dump and moves it to and from files. evaluate() turns the
 * address and size texts into numbers and stores them once checkRange() agrees; refreshMemory()
 * then reads the span given by readRange(), and the values come back through beginDump() and
 * dumpValue() into the view. The strip and the context menu share one set of checkable actions,
 * whose toggled signals lead to the setters. evaluateRequested_ marks texts not yet evaluated.
 * Each project has its own settings record, and current_ points to the one in use.
 */
#include "MemoryWindow.h"

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "HException.h"
#include "HardwareIcons.h"
#include "MemoryWindowView.h"
#include "PaintHelpers.h"
#include "ParserException.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmAction.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QActionGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QDomElement>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "CodeBuffer.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cmath>

namespace
{
// The QPointer turns null when the window is deleted, so mostRecent() cannot return a dangling
// pointer.
QPointer<MemoryWindow> &recent()
{
  static QPointer<MemoryWindow> w;
  return w;
}

// Empty text or a whole number 0 to 256.
class ColumnValidator : public QValidator
{
public:
  using QValidator::QValidator;
  // Answers Invalid instead of Intermediate, so the field refuses the keystroke itself: after 30 a
  // further 0 would make 300 and is not taken, nor is a minus sign.
  State validate(QString &input, int &) const override
  {
    if (input.isEmpty())
      return Acceptable;
    bool ok = false;
    const int n = input.toInt(&ok, 10);
    if (!ok || n < 0)
      return Invalid;
    return n <= 256 ? Acceptable : Invalid;
  }
};

// Receives the value of one entry read back after a write.
class EntryDumper : public MemoryDump
{
public:
  void beginDump(uint32_t, int, int, uint32_t &) override {}
  void dumpValue(uint32_t, uint64_t v) override
  {
    value = v;
    arrived = true;
  }
  uint64_t value = 0;
  // Tells a value of 0 that was read from no value having come at all.
  bool arrived = false;
};

// Periods are in milliseconds, and 0 stands for no timer. setRefreshPeriod() finds its menu item
// by this number, so the periods must stay distinct.
const struct
{
  const char *text;
  int period;
} refreshItems[] = {{"No Auto Refresh", 0},           {"Refresh Twice a Second", 500},
                    {"Refresh Every Second", 1000},   {"Refresh Every Two Seconds", 2000},
                    {"Refresh Every Three Seconds", 3000}, {"Refresh Every Four Seconds", 4000},
                    {"Refresh Every Five Seconds", 5000},  {"Refresh Every Ten Seconds", 10000},
                    {"Refresh Every Minute", 60000}};
}

namespace
{
// The file dialog of a save or a load, parented to the window; the name
// chosen, empty when cancelled.
QString askFileName(QWidget *parent, bool save, const QString &filter)
{
  QFileDialog dialog(parent, QStringLiteral("Choose a file"), QString(), filter);
  dialog.setObjectName(save ? QStringLiteral("saveAs file dialog") : QStringLiteral("load file dialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save may name a new file; a load has to pick one that exists.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The memory window asks before overwriting a file it cannot write and
  // overwrites any other as the user chose.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}
}

// Shared by all memory windows. While it is empty, saveMemory() and loadMemory() fall back to
// askFileName(); a function set here answers in place of the dialog.
MemoryWindow::FileNameAsker &fileNameAsker()
{
  static MemoryWindow::FileNameAsker asker;
  return asker;
}

// Also shared by all windows; exportToBinary() hands its bytes over only when an opener has been
// set.
MemoryWindow::BinaryEditorOpener &binaryEditorOpener()
{
  static MemoryWindow::BinaryEditorOpener opener;
  return opener;
}

void MemoryWindow::setFileNameAsker(FileNameAsker asker)
{
  fileNameAsker() = std::move(asker);
}

void MemoryWindow::setBinaryEditorOpener(BinaryEditorOpener opener)
{
  binaryEditorOpener() = std::move(opener);
}

MemoryWindow *MemoryWindow::mostRecent()
{
  return recent();
}

// Builds in order of dependence: fields and actions first, then the strip and menus that show the
// actions, then the view, and the default choices last, because checking an action runs setters
// that use the view and the buttons.
MemoryWindow::MemoryWindow(DebugWindowHost *host, const QString &caption, QWidget *parent, const QString &name)
  : DisplayWindow(host, caption, name, parent, QStringLiteral("$ide_memory_window"))
{
  const QFontMetrics fixed(fixedPitchFont());
  addressEdit_ = new TolmLineEdit(nullptr, QStringLiteral("memory-address-line-edit:flat"));
  addressEdit_->setToolTip(QStringLiteral("The address to view"));
  // Eleven digits of the fixed font and a margin, enough for an address such as 0xFFFFFFFF with
  // its ten characters.
  addressEdit_->setMinimumWidth(11 * fixed.horizontalAdvance(QLatin1Char('0')) + 8);
  sizeEdit_ = new TolmLineEdit(nullptr, QStringLiteral("memory-size-line-edit:flat"));
  sizeEdit_->setPlaceholderText(QStringLiteral("Auto"));
  sizeEdit_->setToolTip(QStringLiteral("The number of bytes to view (optional)"));
  sizeEdit_->setFixedWidth(11 * fixed.horizontalAdvance(QLatin1Char('0')) + 8);
  columnsEdit_ = new TolmLineEdit(nullptr, QStringLiteral("memory-columns-line-edit:flat"));
  columnsEdit_->setPlaceholderText(QStringLiteral("Auto"));
  columnsEdit_->setToolTip(QStringLiteral("The number of columns to view (optional)"));
  columnsEdit_->setFixedWidth(11 * fixed.horizontalAdvance(QLatin1Char('0')) + 8);
  columnsEdit_->setValidator(new ColumnValidator(columnsEdit_));
  connect(addressEdit_, &QLineEdit::returnPressed, this, &MemoryWindow::addressUpdated);
  connect(sizeEdit_, &QLineEdit::returnPressed, this, &MemoryWindow::sizeUpdated);
  // Return emits both signals. sizeUpdated() acts only while evaluateRequested_ is set and
  // evaluate() clears it, so the second signal does nothing.
  connect(sizeEdit_, &QLineEdit::editingFinished, this, &MemoryWindow::sizeUpdated);
  // textChanged also fires for setText(), so a size set from code marks the texts for evaluation
  // just as typing does.
  connect(sizeEdit_, &QLineEdit::textChanged, this, &MemoryWindow::requestEvaluate);
  connect(columnsEdit_, &QLineEdit::returnPressed, this, &MemoryWindow::columnsUpdated);
  connect(columnsEdit_, &QLineEdit::editingFinished, this, &MemoryWindow::columnsUpdated);

  radixGroup_ = new QActionGroup(this);
  widthGroup_ = new QActionGroup(this);
  layoutGroup_ = new QActionGroup(this);
  orderGroup_ = new QActionGroup(this);
  // The last argument is what the handlers pass to setRadix(). 11 is the code for signed decimal,
  // not a base.
  const QList<TolmAction *> radixes{makeAction("Binary", "&Binary", radixGroup_, 2),
                                    makeAction("Octal", "&Octal", radixGroup_, 8),
                                    makeAction("Unsigned Decimal", "&Unsigned Decimal", radixGroup_, 10),
                                    makeAction("Signed Decimal", "&Signed Decimal", radixGroup_, 11),
                                    makeAction("Hexadecimal", "&Hexadecimal", radixGroup_, 16)};
  const QList<TolmAction *> widths{makeAction("8 Bits", "&8 Bits", widthGroup_, 1),
                                   makeAction("16 Bits", "1&6 Bits", widthGroup_, 2),
                                   makeAction("32 Bits", "&32 Bits", widthGroup_, 4)};
  const QList<TolmAction *> layouts{makeAction("View Data and Text", "View Data &and Text", layoutGroup_, 0),
                                    makeAction("View Data Only", "View &Data Only", layoutGroup_, 1),
                                    makeAction("View Text Only", "View &Text Only", layoutGroup_, 2)};
  const QList<TolmAction *> orders{
      makeAction("Addresses Increment From Address", "Addresses &Increment From Address", orderGroup_, 0),
      makeAction("Addresses Decrement From Address", "Addresses &Decrement From Address", orderGroup_, 1),
      makeAction("Addresses Decrement To Address", "Addresses D&ecrement To Address", orderGroup_, 2),
      makeAction("Addresses Increment To Address", "Addresses I&ncrement To Address", orderGroup_, 3)};
  // In an exclusive group one choice toggles two actions, the old one off and the new one on;
  // testing on makes the setter run just for the new one.
  for (TolmAction *a : radixes)
    connect(a, &QAction::toggled, this, [this, a](bool on) {
      if (on)
        setRadix(a->data().toInt());
    });
  for (TolmAction *a : widths)
    connect(a, &QAction::toggled, this, [this, a](bool on) {
      if (on)
        sizeInBytesSelected(a->data().toInt());
    });
  for (TolmAction *a : layouts)
    connect(a, &QAction::toggled, this, [this, a](bool on) {
      if (on)
        setLayout(a->data().toInt());
    });
  for (TolmAction *a : orders)
    connect(a, &QAction::toggled, this, [this, a](bool on) {
      if (on)
        setAddressOrder(a->data().toInt());
    });
  autoEvaluateAction_ = new TolmAction(QStringLiteral("Auto Evaluate"), QStringLiteral("Auto &Evaluate"),
                                       QKeySequence(), this, QStringLiteral("MemoryAutoEvaluate"), true);
  accessByWidthAction_ =
      new TolmAction(QStringLiteral("Access Memory By Display Width"),
                     QStringLiteral("Access Memory By Display &Width"), QKeySequence(), this,
                     QStringLiteral("MemoryAccessByWidth"), true);
  actions_ << autoEvaluateAction_ << accessByWidthAction_;
  connect(accessByWidthAction_, &QAction::toggled, this, &MemoryWindow::accessByDisplaySizeToggled);
  exportAction_ = new TolmAction(QStringLiteral("Export To Binary Editor"), QStringLiteral("E&xport To Binary Editor"),
                                 QKeySequence(), this, QStringLiteral("MemoryExportToBinaryEditor"));
  actions_ << exportAction_;
  const char *formats[] = {"&Binary File", "&Motorola S-Record File", "&Intel Hex File (.hex)", "&TI Hex File (.txt)",
                           "&Hex File (.lst)"};
  // The three lists get their entries in step, so one index means the same format in each.
  for (const char *f : formats) {
    const QString menuText = QLatin1String(f);
    QString text = menuText;
    text.remove(QLatin1Char('&'));
    saveActions_ << new TolmAction(text, menuText, QKeySequence(), this, QStringLiteral("MemorySave") + text);
    saveSelectionActions_ << new TolmAction(text, menuText, QKeySequence(), this,
                                            QStringLiteral("MemorySaveSelection") + text);
    loadActions_ << new TolmAction(text, menuText, QKeySequence(), this, QStringLiteral("MemoryLoad") + text);
  }

  // Must match the order and number of formats above, since the loop pairs them by index. The
  // extension also selects the file format later on.
  const char *extensions[] = {"bin", "srec", "hex", "txt", "lst"};
  for (int i = 0; i < 5; ++i) {
    const QString extension = QLatin1String(extensions[i]);
    connect(saveActions_[i], &QAction::triggered, this, [this, extension] { saveDisplayed(extension); });
    connect(saveSelectionActions_[i], &QAction::triggered, this, [this, extension] { saveSelection(extension); });
    connect(loadActions_[i], &QAction::triggered, this, [this, extension] { loadMemory(extension); });
  }
  connect(exportAction_, &QAction::triggered, this, &MemoryWindow::exportToBinary);

  refreshMenu_ = new TolmPopupMenu(this, QStringLiteral("memory-refresh"));
  for (const auto &item : refreshItems) {
    QAction *a = refreshMenu_->addAction(QLatin1String(item.text));
    a->setCheckable(true);
    a->setData(item.period);
  }
  connect(refreshMenu_, &QMenu::triggered, this, [this](QAction *a) { setRefreshPeriod(a->data().toInt()); });
  refreshButton_ = new QToolButton;
  refreshButton_->setObjectName(QStringLiteral("memory-refresh-button:flat"));
  refreshButton_->setAutoRaise(true);
  refreshButton_->setMenu(refreshMenu_);
  // A click on the button itself evaluates at once, while its arrow opens the menu of periods.
  refreshButton_->setPopupMode(QToolButton::MenuButtonPopup);
  connect(refreshButton_, &QToolButton::clicked, this, &MemoryWindow::evaluate);

  // The tool strip.
  WidgetStrip *strip = toolStrip();
  auto *addressLabel = new QLabel(QStringLiteral("Address: "));
  strip->addWidget(addressLabel);
  strip->addWidget(addressEdit_, 10);
  strip->addWidget(new QLabel(QStringLiteral(" Size: ")));
  strip->addWidget(sizeEdit_);
  strip->addWidget(new QLabel(QStringLiteral(" Columns: ")));
  strip->addWidget(columnsEdit_);
  spaceStrip_ = new QWidget;
  auto *spaceLayout = new QHBoxLayout(spaceStrip_);
  spaceLayout->setContentsMargins(0, 0, 0, 0);
  spaceLayout->addWidget(new QLabel(QStringLiteral(" Memory: ")));
  spaceCombo_ = new QComboBox;
  spaceCombo_->setObjectName(QStringLiteral("MemorySpaceCombo:flat"));
  spaceCombo_->setToolTip(QStringLiteral("The memory space to view"));
  spaceLayout->addWidget(spaceCombo_);
  // Hidden until switched() finds named spaces; memorySpace() takes the hidden state to mean that
  // there is no choice.
  spaceStrip_->hide();
  strip->addWidget(spaceStrip_);
  // Only a choice by the user arrives here, so code may change the current index without starting
  // a read.
  connect(spaceCombo_, QOverload<int>::of(&QComboBox::activated), this, &MemoryWindow::addressSpaceChanged);
  strip->addSeparator();
  radixButton_ = menuButton(QStringLiteral("radix"), QStringLiteral("Radix"), radixes);
  widthButton_ = menuButton(QStringLiteral("width"), QStringLiteral("Width"), widths);
  layoutButton_ = menuButton(QStringLiteral("layout"), QStringLiteral("Layout"), layouts);
  orderButton_ = menuButton(QStringLiteral("order"), QStringLiteral("Address Order"), orders);
  for (QToolButton *b : {radixButton_, widthButton_, layoutButton_, orderButton_})
    strip->addWidget(b);
  strip->addSeparator();
  strip->addWidget(refreshButton_);

  // The context menu.
  contextMenu_ = new TolmPopupMenu(this, QStringLiteral("memory-context"));
  for (TolmAction *a : radixes)
    contextMenu_->addAction(a);
  contextMenu_->addSeparator();
  for (TolmAction *a : widths)
    contextMenu_->addAction(a);
  contextMenu_->addSeparator();
  for (TolmAction *a : layouts)
    contextMenu_->addAction(a);
  contextMenu_->addSeparator();
  contextMenu_->addAction(accessByWidthAction_);
  QMenu *orderMenu = contextMenu_->addMenu(QStringLiteral("Add&ress Order"));
  for (TolmAction *a : orders)
    orderMenu->addAction(a);
  contextMenu_->addAction(autoEvaluateAction_);
  // The same menu as under the refresh button, so its check marks agree in both places.
  QAction *refreshItem = contextMenu_->addMenu(refreshMenu_);
  refreshItem->setText(QStringLiteral("Auto &Refresh"));
  contextMenu_->addSeparator();
  contextMenu_->addAction(exportAction_);
  for (const auto &[title, list] : {std::pair<const char *, QList<TolmAction *> *>{"Sa&ve As", &saveActions_},
                                    {"Save Se&lection As", &saveSelectionActions_},
                                    {"&Load From", &loadActions_}}) {
    QMenu *m = contextMenu_->addMenu(QLatin1String(title));
    for (TolmAction *a : *list)
      m->addAction(a);
  }

  view_ = new MemoryWindowView;
  mainLayout()->addWidget(view_, 100);
  connect(view_, &MemoryWindowView::entryChanged, this, &MemoryWindow::entryChanged);
  connect(view_, &MemoryWindowView::adjustStartAddress, this, &MemoryWindow::adjustAddress);
  connect(view_, &MemoryWindowView::delayedRefreshRequired, this, &MemoryWindow::delayedRefresh);
  connect(&refreshTimer_, &QTimer::timeout, this, &MemoryWindow::evaluate);
  if (host)
    connect(host, &DebugWindowHost::invalidateMemoryWindows, this, &DisplayWindow::invalidate);

  // These run the setters through the toggled signals, which is why the view and the buttons have
  // to exist by now.
  layouts[0]->setChecked(true);
  widths[0]->setChecked(true);
  radixes[4]->setChecked(true);
  orders[0]->setChecked(true);
  setRefreshPeriod(0);
  // Needed as well as the checks above, because sizeInBytesSelected() returns before setting the
  // tip when the width equals dataSize_ already.
  showChecked(radixButton_, radixGroup_);
  showChecked(widthButton_, widthGroup_);
  showChecked(layoutButton_, layoutGroup_);
  showChecked(orderButton_, orderGroup_);
  view_->setStatusText(QStringLiteral("Target not connected"), false);
}

// The view is a child widget and is deleted only later, by the base class. Cutting its connections
// now keeps a late signal from reaching a window whose own members are gone.
MemoryWindow::~MemoryWindow()
{
  if (view_)
    view_->disconnect(this);
}

// The value goes into the action's data, where the toggled handlers and the setters look for it.
// The object name is the text without spaces, so "8 Bits" gives "Memory8Bits".
TolmAction *MemoryWindow::makeAction(const QString &text, const QString &menuText, QActionGroup *group, int value)
{
  QString name = text;
  name.remove(QLatin1Char(' '));
  auto *a = new TolmAction(text, menuText, QKeySequence(), this, QStringLiteral("Memory") + name, true);
  a->setData(value);
  a->setToolTip(text);
  group->addAction(a);
  group->setExclusive(true);
  actions_ << a;
  return a;
}

// Searches the radix, width, layout and order actions with auto evaluate, access by width and
// export. The save and load actions sit in their own lists and are not found here. Null when
// nothing matches.
TolmAction *MemoryWindow::action(const QString &text) const
{
  for (TolmAction *a : actions_)
    if (a->labelText() == text || a->toolTip() == text)
      return a;
  return nullptr;
}

QToolButton *MemoryWindow::menuButton(const QString &icon, const QString &tip, const QList<TolmAction *> &actions)
{
  auto *b = new QToolButton;
  b->setObjectName(QStringLiteral("memory-") + icon + QStringLiteral(":flat"));
  b->setAutoRaise(true);
  b->setIcon(HardwareIcons::icon(icon));
  b->setToolTip(tip);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // QToolButton does not take ownership of its menu, so the button is made its parent. The actions
  // themselves belong to the window, as the context menu shows them too.
  auto *menu = new TolmPopupMenu(b, QStringLiteral("memory-") + icon + QStringLiteral("-menu"));
  for (TolmAction *a : actions)
    menu->addAction(a);
  b->setMenu(menu);
  b->setPopupMode(QToolButton::InstantPopup);
  return b;
}

void MemoryWindow::showChecked(QToolButton *button, QActionGroup *group)
{
  if (QAction *a = group->checkedAction())
    button->setToolTip(static_cast<TolmAction *>(a)->labelText());
}

// Just the window captioned "Memory 1" in the "Debug" perspective gets the starred site, so both
// strings have to match the names used elsewhere.
QString MemoryWindow::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Debug") && caption() == QLatin1String("Memory 1"))
    return QStringLiteral("*DockBottom");
  return QStringLiteral("DockBottom");
}

SymbolicDebuggerInterface *MemoryWindow::debugger() const
{
  return host() ? host()->currentDebugger() : nullptr;
}

bool MemoryWindow::connected() const
{
  return host() && host()->isTargetConnected();
}

QString MemoryWindow::memorySpace() const
{
  // isHidden() reports an explicit hide(). isVisible() would also be false while the whole window
  // is not on screen, and the chosen space would then be lost.
  return spaceStrip_->isHidden() ? QString() : spaceCombo_->currentText();
}

// 0 means automatic, and that is also the answer for an empty field.
int MemoryWindow::columnsNumber() const
{
  bool ok = false;
  const int n = columnsEdit_->text().toInt(&ok, 10);
  return ok && n > 0 ? n : 0;
}

// Gives 0 for empty text, a missing debugger or an expression that fails. For the size, 0 is the
// automatic setting, which is how an empty size field works.
uint32_t MemoryWindow::evaluateExpression(const QString &text)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d || text.trimmed().isEmpty())
    return 0;
  EvaluationContext context;
  // Without a selected frame the innermost one gives the scope.
  const int frame = std::max(0, host()->currentCallFrame());
  if (frame < d->frameCount())
    context.frame = d->frame(frame);
  ExpressionValue value;
  try {
    if (!d->evaluate(context, text, value))
      return 0;
  } catch (const ParserException &) {
    return 0;
  } catch (const HException &) {
    return 0;
  }
  return uint32_t(value.toRawBits());
}

// May open a modal box, so callers change their state only after it returns true. Only the first
// address is tested for being readable, and without a debugger that test is skipped.
bool MemoryWindow::checkRange(uint32_t address, uint32_t byteCount)
{
  SymbolicDebuggerInterface *d = debugger();
  if (d && d->readableLength(memorySpace(), address) == 0) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Target System"),
                        caption() + QStringLiteral(" address error"),
                        QString::asprintf("Address 0x%08x not in a valid memory range", address), TolmDialog::Ok);
    return false;
  }
  // 4096 bytes pass without a question, 4097 ask first. Escape and the default button both answer
  // No.
  if (byteCount <= 4096)
    return true;
  const int answer = TolmMessageBox::run(
      TolmMessageBox::Warning, this, QStringLiteral("Target System"), QStringLiteral("Excessive size in ") + caption(),
      QStringLiteral("You have requested a display of %1 bytes in %2.  Are you sure you want to go ahead?")
          .arg(byteCount)
          .arg(caption()),
      TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
  return answer == TolmDialog::Yes;
}

// Gives the span that is read, saved and exported, so these agree. A size_ of 0 is replaced by the
// number of visible entries times their width.
void MemoryWindow::readRange(uint32_t &start, uint32_t &count) const
{
  count = size_ ? size_ : uint32_t(std::max(0, view_->visibleEntries())) * uint32_t(dataSize_);
  start = address_;
  const int order = view_->addressOrder();
  // In these orders the address names the highest entry, so the span must end with it. For address
  // 0x1000, 4-byte entries and 16 bytes, start is 0xFF4 and the last entry is at 0x1000.
  if ((order == 1 || order == 3) && count > 0)
    start = address_ + uint32_t(dataSize_) - count;
}

// Reads again with the stored address_ and size_ and leaves the text fields alone; evaluate() is
// the way to pick up new text.
void MemoryWindow::refreshMemory()
{
  SymbolicDebuggerInterface *d = debugger();
  if (!connected() || !d || d->readableLength(memorySpace(), address_) == 0) {
    view_->clear();
    return;
  }
  uint32_t start = 0, count = 0;
  readRange(start, count);
  try {
    // Passing this as the receiver brings the values back through beginDump() and dumpValue().
    d->readMemory(memorySpace(), start, count, dataSize_, accessByWidthAction_->isChecked(), this);
  } catch (const HException &) {
    view_->clear();
    // Set after clear(), so that the message is the last thing given to the view.
    view_->setStatusText(QStringLiteral("Memory secured or not readable"), true);
    return;
  }
  recent() = this;
}

void MemoryWindow::beginDump(uint32_t address, int addressDigits, int width, uint32_t &count)
{
  // An automatic size asks the view for as many entries as it shows.
  if (size_ == 0)
    count = 0;
  view_->beginDump(address, addressDigits, width, count, columnsNumber());
}

void MemoryWindow::dumpValue(uint32_t address, uint64_t value)
{
  view_->dumpValue(address, value);
}

void MemoryWindow::evaluate()
{
  // Lowered before checkRange() can open its box: the size field may lose focus to the box and
  // emit editingFinished, and sizeUpdated() must not start a second evaluation then.
  evaluateRequested_ = false;
  if (!connected() || addressEdit_->text().trimmed().isEmpty()) {
    view_->clear();
    return;
  }
  const uint32_t a = evaluateExpression(addressEdit_->text());
  const uint32_t s = evaluateExpression(sizeEdit_->text());
  // If the range is refused, address_ and size_ keep their former values and the display stays on
  // the old range.
  if (checkRange(a, s)) {
    address_ = a;
    size_ = s;
    refreshMemory();
  }
}

void MemoryWindow::updateDisplay()
{
  if (!connected()) {
    view_->setStatusText(QStringLiteral("Target not connected"), false);
    view_->clear();
    return;
  }
  view_->setStatusText(addressEdit_->text().isEmpty() ? QStringLiteral("No address range selected")
                                                      : QStringLiteral("Program running"),
                       false);
  // Without auto evaluate the window stays on the address found earlier, even if the expression
  // would give another by now. A pending request overrides that once, since evaluate() clears it.
  if (autoEvaluateAction_->isChecked() || evaluateRequested_)
    evaluate();
  else
    refreshMemory();
  recent() = this;
}

// Keeps the size. The field and address_ change together, and only after the range is accepted, so
// a refused address leaves both as they were.
void MemoryWindow::update(unsigned address)
{
  if (!checkRange(address, size_))
    return;
  // The prefix is added outside toUpper() so that its x stays small, as in 0x2000FF00.
  addressEdit_->setText(QStringLiteral("0x") + QString::number(address, 16).toUpper());
  address_ = address;
  refreshMemory();
}

void MemoryWindow::update(unsigned address, unsigned size)
{
  if (!checkRange(address, size))
    return;
  addressEdit_->setText(QStringLiteral("0x") + QString::number(address, 16).toUpper());
  // This raises evaluateRequested_ when the text changes, so the next updateDisplay() evaluates
  // the fields again.
  sizeEdit_->setText(QString::number(size));
  address_ = address;
  size_ = size;
  refreshMemory();
}

// Accepts an optional memory space after the first colon: "buffer:Data" shows the address buffer
// in the space Data. A space the combo lacks leaves the current one selected.
void MemoryWindow::update(const QString &locate, const QString &size)
{
  const int colon = locate.indexOf(QLatin1Char(':'));
  if (colon >= 0) {
    addressEdit_->setText(locate.left(colon));
    const int index = spaceCombo_->findText(locate.mid(colon + 1));
    if (index >= 0)
      spaceCombo_->setCurrentIndex(index);
  } else {
    addressEdit_->setText(locate);
  }
  sizeEdit_->setText(size);
  evaluate();
}

void MemoryWindow::adjustAddress(int delta)
{
  // The unsigned sum wraps, which makes negative steps work: -16 becomes 0xFFFFFFF0, and added to
  // 0x1000 it gives 0xFF0.
  update(unsigned(address_ + uint32_t(delta)));
}

// Borrows the auto refresh timer for a single shot one second later. If the timer is running
// already, its next tick does the refresh, and its period must not be disturbed.
void MemoryWindow::delayedRefresh()
{
  if (!refreshTimer_.isActive()) {
    refreshTimer_.setSingleShot(true);
    refreshTimer_.start(1000);
  }
}

void MemoryWindow::copy() {}

void MemoryWindow::sizeInBytesSelected(int bytes)
{
  if (bytes == dataSize_)
    return;
  // Keeps the bytes per line about the same. Eight columns of 1 byte become two of 4 bytes; two
  // columns of 1 byte give 0.5, cut to 0, which columnsNumber() reads as automatic.
  const int columns = columnsNumber();
  if (columns > 0)
    columnsEdit_->setText(QString::number(int(double(columns) * dataSize_ / bytes)));
  // Set after the rescaling, which needs the old width, and before refreshMemory(), which reads
  // with the new one.
  dataSize_ = bytes;
  view_->setColumns(columnsNumber());
  showChecked(widthButton_, widthGroup_);
  refreshMemory();
}

void MemoryWindow::addressUpdated()
{
  addressEdit_->end(false);
  evaluate();
}

// Leaving the field without a change finds evaluateRequested_ down and reads nothing.
void MemoryWindow::sizeUpdated()
{
  if (evaluateRequested_)
    evaluate();
}

void MemoryWindow::columnsUpdated()
{
  bool ok = false;
  const int n = columnsEdit_->text().toInt(&ok, 10);
  // Zero is valid input for the validator but means automatic, so the field is cleared to show its
  // placeholder again.
  if (!ok || n <= 0)
    columnsEdit_->clear();
  view_->setColumns(columnsNumber());
  refreshMemory();
}

void MemoryWindow::requestEvaluate()
{
  evaluateRequested_ = true;
}

// Called both by code and by the action's toggled signal. If the action is not checked yet,
// checking it emits toggled, which calls this again with the action checked; that inner call does
// the work, so the outer one returns. setLayout() and setAddressOrder() follow the same pattern.
void MemoryWindow::setRadix(int radix)
{
  for (QAction *a : radixGroup_->actions())
    if (a->data().toInt() == radix && !a->isChecked()) {
      a->setChecked(true);
      return;
    }
  showChecked(radixButton_, radixGroup_);
  view_->setRadix(radix);
}

void MemoryWindow::setLayout(int mode)
{
  for (QAction *a : layoutGroup_->actions())
    if (a->data().toInt() == mode && !a->isChecked()) {
      a->setChecked(true);
      return;
    }
  showChecked(layoutButton_, layoutGroup_);
  view_->setMode(mode);
}

void MemoryWindow::setAddressOrder(int order)
{
  for (QAction *a : orderGroup_->actions())
    if (a->data().toInt() == order && !a->isChecked()) {
      a->setChecked(true);
      return;
    }
  // Taken before the view changes, because the comparison below needs the previous order.
  const int old = view_->addressOrder();
  showChecked(orderButton_, orderGroup_);
  view_->setAddressOrder(order);
  const bool endsOld = old == 1 || old == 3;
  const bool endsNew = order == 1 || order == 3;
  // Memory is read again only when the address moves between the first and the last entry, as
  // readRange() then gives another span. Going from 0 to 2 keeps the span, and the view merely
  // shows it differently.
  if (endsOld != endsNew)
    evaluate();
}

void MemoryWindow::accessByDisplaySizeToggled(bool)
{
  refreshMemory();
}

void MemoryWindow::addressSpaceChanged(int)
{
  evaluate();
}

// value is in and out: the view passes the edited number and gets back what the target holds after
// the write, which can differ, for instance in a register with fixed bits.
void MemoryWindow::entryChanged(unsigned address, unsigned &value)
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  try {
    d->writeValue(memorySpace(), address, value, dataSize_, accessByWidthAction_->isChecked());
    EntryDumper back;
    // The count is one entry wide, so at most the edited entry comes back.
    d->readMemory(memorySpace(), address, uint32_t(dataSize_), dataSize_, accessByWidthAction_->isChecked(), &back);
    if (back.arrived)
      value = unsigned(back.value);
  } catch (const HException &) {
  }
}

// The one place that changes the period, keeping the timer, the check marks and the button's look
// in step.
void MemoryWindow::setRefreshPeriod(int period)
{
  // The menu has no exclusive group, so the marks are set by hand. This also restores the mark
  // when the checked item is clicked again and Qt has toggled it off.
  for (QAction *a : refreshMenu_->actions())
    a->setChecked(a->data().toInt() == period);
  refreshPeriod_ = period;
  // delayedRefresh() may have left the timer in single shot mode, in which a period would tick
  // only once.
  refreshTimer_.setSingleShot(false);
  if (period == 0)
    refreshTimer_.stop();
  else if (!refreshTimer_.isActive())
    refreshTimer_.start(period);
  else
    refreshTimer_.setInterval(period);
  if (period > 0) {
    QString text;
    for (QAction *a : refreshMenu_->actions())
      if (a->data().toInt() == period)
        text = a->text();
    refreshButton_->setToolTip(text);
    refreshButton_->setIcon(HardwareIcons::icon(QStringLiteral("auto-refresh")));
  } else {
    refreshButton_->setToolTip(QStringLiteral("Refresh"));
    refreshButton_->setIcon(HardwareIcons::icon(QStringLiteral("refresh")));
  }
}

// Copies the state on screen into the current record. Callers do this before they save the records
// or move to another one, or edits since the last copy would be lost.
void MemoryWindow::copyFieldsToSettings()
{
  if (!current_)
    return;
  current_->addressText = addressEdit_->text();
  current_->sizeText = sizeEdit_->text();
  current_->columnsText = columnsEdit_->text();
  current_->addressSpace = spaceCombo_->currentText();
  current_->radix = view_->radix();
  current_->dataSize = dataSize_;
  current_->autoEvaluate = autoEvaluateAction_->isChecked() ? 1 : 0;
  current_->refreshPeriod = refreshPeriod_;
  current_->viewMode = view_->mode();
  current_->addressOrder = view_->addressOrder();
}

void MemoryWindow::applySettings(const MemoryWindowSettings &s)
{
  // Paired with endUpdate() below; the setters in between each touch the view.
  view_->beginUpdate();
  addressEdit_->setText(s.addressText);
  sizeEdit_->setText(s.sizeText);
  columnsEdit_->setText(s.columnsText);
  const int space = spaceCombo_->findText(s.addressSpace);
  if (space >= 0)
    spaceCombo_->setCurrentIndex(space);
  // A record without a radix or data size holds 0 there, which stands for hexadecimal here and for
  // single bytes below.
  setRadix(s.radix ? s.radix : 16);
  for (QAction *a : widthGroup_->actions())
    if (a->data().toInt() == (s.dataSize ? s.dataSize : 1))
      a->setChecked(true);
  autoEvaluateAction_->setChecked(s.autoEvaluate != 0);
  setRefreshPeriod(s.refreshPeriod);
  setLayout(s.viewMode);
  setAddressOrder(s.addressOrder);
  view_->setColumns(columnsNumber());
  view_->endUpdate(0);
}

void MemoryWindow::start(ProjectElement *project, const QString &configuration)
{
  DisplayWindow::start(project, configuration);
  const QString name = project ? ProjectSystem::nodeName(project) : QString();
  // The first start without a restored session makes a record. A restored record without a name is
  // adopted by this project instead, so switched() finds it by name and keeps it.
  if (!current_) {
    settingsList_.push_back(std::make_unique<MemoryWindowSettings>());
    current_ = settingsList_.back().get();
    current_->name = name;
  } else if (current_->name.isEmpty()) {
    current_->name = name;
  }
  switched(project, configuration);
}

void MemoryWindow::switched(ProjectElement *project, const QString &)
{
  // Must come before current_ moves, so that the fields are stored under the project being left.
  copyFieldsToSettings();
  const QString name = project ? ProjectSystem::nodeName(project) : QString();
  MemoryWindowSettings *found = nullptr;
  for (auto &s : settingsList_)
    if (s->name == name)
      found = s.get();
  if (!found) {
    // The list holds pointers, so growing it does not move the records and other pointers to them
    // stay valid. The fields are not changed for a new project: it starts with what is on screen.
    settingsList_.push_back(std::make_unique<MemoryWindowSettings>());
    current_ = settingsList_.back().get();
    current_->name = name;
  } else if (found != current_) {
    current_ = found;
    applySettings(*found);
  }
  QStringList spaces = debugger() ? debugger()->memorySpaces() : QStringList();
  spaces.removeAll(QString());
  if (!spaces.isEmpty()) {
    // Refilling the combo drops its selection, so the name is noted first and chosen again if it
    // still exists.
    const QString previous = spaceCombo_->currentText();
    spaceCombo_->clear();
    spaceCombo_->addItems(spaces);
    const int index = spaceCombo_->findText(previous);
    if (index >= 0)
      spaceCombo_->setCurrentIndex(index);
    spaceStrip_->show();
  } else {
    spaceStrip_->hide();
  }
  view_->clear();
  size_ = 0;
  // Nothing is read here. With size_ back at 0 and the request raised, the next updateDisplay()
  // evaluates the texts for the new project.
  evaluateRequested_ = true;
}

void MemoryWindow::reset()
{
  DisplayWindow::reset();
  view_->clear();
  view_->setStatusText(connected() ? QStringLiteral("No address range selected")
                                   : QStringLiteral("Target not connected"),
                       false);
}

// Brings the enabled states up to date just before the menu opens, as connection and selection can
// change at any time without telling the actions.
void MemoryWindow::prepareContextMenu()
{
  contextMenu_->removeAccels();
  const bool on = connected();
  exportAction_->setEnabled(on);
  for (TolmAction *a : saveActions_)
    a->setEnabled(on);
  for (TolmAction *a : loadActions_)
    a->setEnabled(on);
  for (TolmAction *a : saveSelectionActions_)
    a->setEnabled(on && view_->hasSelection());
}

void MemoryWindow::contextMenuEvent(QContextMenuEvent *event)
{
  prepareContextMenu();
  contextMenu_->popup(event->globalPos());
  event->accept();
}

void MemoryWindow::resetSession()
{
  settingsList_.clear();
  // current_ points into the list just emptied, so it must not outlive it.
  current_ = nullptr;
}

void MemoryWindow::saveSession(QDomDocument &document, QDomElement &element)
{
  // The current record lags behind the fields until this copy.
  copyFieldsToSettings();
  for (const auto &s : settingsList_)
    element.appendChild(s->toElement(document));
}

// Adds to the list without emptying it, then makes the first record current. Records from before
// would stay in front and be applied, so resetSession() goes first when they are not wanted.
void MemoryWindow::restoreSession(const QDomElement &element)
{
  for (QDomElement e = element.firstChildElement(QStringLiteral("MemoryWindow")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("MemoryWindow")))
    settingsList_.push_back(std::make_unique<MemoryWindowSettings>(MemoryWindowSettings::fromElement(e)));
  current_ = settingsList_.empty() ? nullptr : settingsList_.front().get();
  if (current_)
    applySettings(*current_);
}

void MemoryWindow::saveDisplayed(const QString &extension)
{
  uint32_t start = 0, count = 0;
  readRange(start, count);
  saveMemory(extension, start, count);
}

void MemoryWindow::saveSelection(const QString &extension)
{
  if (!view_->hasSelection())
    return;
  // Both ends belong to the selection, hence the 1: from 0x100 to 0x10F is 16 bytes.
  saveMemory(extension, view_->selectionLow(), view_->selectionHigh() - view_->selectionLow() + 1);
}

// The extension is all that tells these methods apart: it sets the dialog's filter, the default
// suffix and the format written.
void MemoryWindow::saveToBinary() { saveDisplayed(QStringLiteral("bin")); }
void MemoryWindow::saveToSRecord() { saveDisplayed(QStringLiteral("srec")); }
void MemoryWindow::saveToIntelHex() { saveDisplayed(QStringLiteral("hex")); }
void MemoryWindow::saveToTIHex() { saveDisplayed(QStringLiteral("txt")); }
void MemoryWindow::saveToHex() { saveDisplayed(QStringLiteral("lst")); }
void MemoryWindow::saveSelectionToBinary() { saveSelection(QStringLiteral("bin")); }
void MemoryWindow::saveSelectionToSRecord() { saveSelection(QStringLiteral("srec")); }
void MemoryWindow::saveSelectionToIntelHex() { saveSelection(QStringLiteral("hex")); }
void MemoryWindow::saveSelectionToTIHex() { saveSelection(QStringLiteral("txt")); }
void MemoryWindow::saveSelectionToHex() { saveSelection(QStringLiteral("lst")); }
// Here the extension sets the filter and picks the reader for the chosen file.
void MemoryWindow::loadFromBinary() { loadMemory(QStringLiteral("bin")); }
void MemoryWindow::loadFromSRecord() { loadMemory(QStringLiteral("srec")); }
void MemoryWindow::loadFromIntelHex() { loadMemory(QStringLiteral("hex")); }
void MemoryWindow::loadFromTIHex() { loadMemory(QStringLiteral("txt")); }
void MemoryWindow::loadFromHex() { loadMemory(QStringLiteral("lst")); }

// Reads the bytes first and then writes them, raw for "bin" and through a CodeBuffer for the other
// formats.
void MemoryWindow::saveMemory(const QString &extension, uint32_t start, uint32_t count)
{
  const QString filter = QStringLiteral("*.") + extension;
  QString name = fileNameAsker() ? fileNameAsker()(this, true, filter) : askFileName(this, true, filter);
  // The file's own name decides, not a dot in a directory above it.
  if (!name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.')))
    name += QLatin1Char('.') + extension;
  // A cancelled dialog gives an empty name, which the step above has turned into the bare suffix,
  // such as ".bin"; that is why this form is tested too.
  if (name.isEmpty() || name == QLatin1Char('.') + extension)
    return;
  const QFileInfo info(name);
  if (info.exists() && !info.isWritable()) {
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Morvalen for ARM"),
                        info.fileName() + QStringLiteral(" read-only"),
                        info.absoluteFilePath() +
                            QStringLiteral("\n\nThis file exists and is not writable. Please use a different filename."),
                        TolmDialog::Ok);
    return;
  }
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  std::vector<unsigned char> buffer(count);
  const uint32_t got = count ? d->readBytes(memorySpace(), start, count, buffer.data()) : 0;
  // Fewer bytes than asked for may arrive; the buffer is cut to those read, so no filler reaches
  // the file.
  buffer.resize(got);
  if (extension == QLatin1String("bin")) {
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(reinterpret_cast<const char *>(buffer.data()), qint64(buffer.size()));
    return;
  }
  std::unique_ptr<CodeBuffer> writer(createCodeBuffer(extension, name));
  if (!writer)
    return;
  // The start address goes in first, because putByte() is given none.
  writer->setAddress(start);
  for (unsigned char byte : buffer)
    writer->putByte(byte);
  writer->finish(0);
}

void MemoryWindow::loadMemory(const QString &extension)
{
  const QString filter = QStringLiteral("*.") + extension;
  const QString name = fileNameAsker() ? fileNameAsker()(this, false, filter) : askFileName(this, false, filter);
  SymbolicDebuggerInterface *d = debugger();
  if (name.isEmpty() || !d)
    return;
  LoadFileFactory factory;
  // The format follows the chosen menu entry through a made-up name, so a file with another suffix
  // is still read in the format the user asked for.
  const QString format = factory.formatForFile(QStringLiteral("file.") + extension);
  // The deleter returns the object to the factory that made it. It refers to the local factory,
  // which must therefore be declared first so that it is destroyed last.
  std::unique_ptr<LoadFileInterface, std::function<void(LoadFileInterface *)>> file(
      factory.create(name, format), [&factory](LoadFileInterface *f) { factory.release(f); });
  if (!file)
    return;
  // A format without addresses, such as a plain image of bytes, is placed at the address the
  // window shows.
  if (!file->hasAddresses())
    file->setLoadAddress(address_);
  const LoadFileSections &sections = file->sections();
  for (int i = 0; i < sections.count(); ++i) {
    LoadFileSectionInterface *section = sections.at(i);
    // Sections without data are skipped. The others go to their own addresses, which need not lie
    // in the displayed range.
    if (section->data() && section->size())
      d->writeBytes(memorySpace(), section->address(), section->size(), section->data());
  }
  // Shows the new contents, as far as they fall inside the displayed range.
  refreshMemory();
}

void MemoryWindow::exportToBinary()
{
  SymbolicDebuggerInterface *d = debugger();
  if (!d)
    return;
  uint32_t start = 0, count = 0;
  readRange(start, count);
  QByteArray bytes(int(count), '\0');
  const uint32_t got = count ? d->readBytes(memorySpace(), start, count,
                                            reinterpret_cast<unsigned char *>(bytes.data()))
                             : 0;
  bytes.resize(int(got));
  // The counter is shared by all memory windows, so the names Binary1.bin, Binary2.bin and so on
  // do not repeat within a run.
  static int exports = 0;
  const QString name = QStringLiteral("Binary%1.bin").arg(++exports);
  if (binaryEditorOpener())
    binaryEditorOpener()(name, bytes);
}
