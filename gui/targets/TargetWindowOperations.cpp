// The Targets window's memory and JTAG commands: they run on the main
// window's connected target through TargetMemoryOperations, with the
// dialogs of TargetDialogs.h.

#include "HException.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "TargetDefinitionList.h"
#include "TargetDialogs.h"
#include "TargetInterface.h"
#include "TargetJTAGInterface.h"
#include "TargetMemoryOperations.h"
#include "TargetWindow.h"
#include "TargetWindowHost.h"
#include "TolmMessageBox.h"
#include "VerifyDiffDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QLineEdit>

namespace {

const QString systemCaption = QStringLiteral("Target System");

// Callbacks that TargetMemoryOperations::runProgrammingAction uses to talk to the user.
// showProgrammingDialog makes one on the stack for a single run. It owns neither of its two
// pointers, so the window and the host must outlive it.
class WindowOperationsUI : public TargetOperationsInterface
{
public:
  // The host may be null; the memory windows are then simply not invalidated.
  WindowOperationsUI(QWidget *parent, TargetWindowHost *host) : parent_(parent), host_(host) {}
  void report(int kind, const QString &caption, const QString &heading, const QString &text) override
  {
    TolmMessageBox::run(kind, parent_, caption, heading, text, TolmDialog::Ok | TolmDialog::DefaultButton);
  }
  // Returns true only for Yes. No carries the escape flag, so dismissing the question with Escape
  // is meant to decline the comparison.
  bool askCompare() override
  {
    return TolmMessageBox::run(TolmMessageBox::Critical, parent_, systemCaption,
                               QStringLiteral("Verifier has found errors"),
                               QStringLiteral("Do you want to compare the differences?"),
                               TolmDialog::Yes | TolmDialog::DefaultButton,
                               TolmDialog::No | TolmDialog::EscapeButton) == TolmDialog::Yes;
  }
  // Blocks until the user closes the comparison, so both section lists need to stay alive only for
  // the length of this call.
  void showDifferences(const QString &fileName, LoadFileSections &fileSections, const QString &title,
                       LoadFileSections &targetSections, int digits) override
  {
    VerifyDiffDialog dialog(fileName, fileSections.list(), title, targetSections.list(), digits);
    dialog.exec();
  }
  void invalidateMemoryWindows() override
  {
    if (host_)
      host_->invalidateMemoryWindows();
  }

private:
  QWidget *parent_;
  TargetWindowHost *host_;
};

} // namespace

// An installed runner replaces the dialog entirely: nothing is shown, and its return value counts
// as acceptance. The programming, upload and explore dialogs go through here; the range commands
// use runRangeDialog instead.
bool TargetWindow::runDialog(TolmDialog &dialog)
{
  return dialogRunner_ ? dialogRunner_(dialog) : dialog.exec() == QDialog::Accepted;
}

// Common frame of the erase, lock and unlock commands. The work is called only with a non-null,
// connected target, and an HException it throws ends up in showError, so the work needs no
// handling of its own. As the template is defined in this source file, only code here can
// instantiate it.
template <typename Work> void TargetWindow::onConnected(Work work)
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!target || !target->isConnected())
    return;
  try {
    work(target);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
  // Reached after a failure too, since an operation that threw may already have changed part of
  // the memory. A cancelled range dialog also ends here, because the work then just returns.
  if (host_)
    host_->invalidateMemoryWindows();
}

// The reset comes first in the same work, so if it throws, the erase is not attempted and the
// error is shown.
void TargetWindow::eraseAllConnectedTargetInterface()
{
  onConnected([](TargetInterface *t) {
    t->reset(true, true);
    t->eraseAll();
  });
}

void TargetWindow::lockAllConnectedTargetInterface()
{
  onConnected([](TargetInterface *t) {
    t->reset(true, true);
    t->lockAll();
  });
}

void TargetWindow::unlockAllConnectedTargetInterface()
{
  onConnected([](TargetInterface *t) {
    t->reset(true, true);
    t->unlockAll();
  });
}

// Does not use onConnected: it has a result to show, and it leaves the memory windows as they are.
void TargetWindow::blankCheckAllConnectedTargetInterface()
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!target || !target->isConnected())
    return;
  try {
    target->reset(true, true);
    bool blank = true;
    // The inner try separates an answer from a real failure. Only a message containing "not
    // blank", in exactly that case, counts as the answer; anything else is rethrown to the outer
    // handler and shown as an error. Rewording that message in a target implementation would turn
    // a written device into an error here.
    try {
      target->blankCheck(target->flashMemory(), 0, 0);
    } catch (const HException &e) {
      // The blank check reports a written device as a failure.
      if (QString::fromStdString(e.message).contains(QLatin1String("not blank")))
        blank = false;
      else
        throw;
    }
    TolmMessageBox::run(TolmMessageBox::Information, this, systemCaption,
                        blank ? QStringLiteral("Device is blank") : QStringLiteral("Device is not blank"),
                        blank ? QStringLiteral("The target device is blank.")
                              : QStringLiteral("The target device is not blank!"),
                        TolmDialog::Ok | TolmDialog::DefaultButton);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

namespace {

// Body of the three range commands, run inside onConnected, which shows what is thrown here. The
// kind selects the operation: 0 erases, 1 locks and any other value unlocks. The word is only
// passed on to the dialog.
void rangeOperation(TargetInterface *t, QWidget *parent, const QString &word, int kind)
{
  unsigned start = 0, length = 0;
  // The range is asked for before the reset, so cancelling leaves the target untouched.
  if (!runRangeDialog(parent, word, start, length))
    return;
  t->reset(true, true);
  // Every begin needs its matching end. The catch-all below closes the programming session for
  // exceptions of any type and passes them on; the normal path closes it after the operation.
  t->beginMemoryProgramming();
  try {
    // eraseRange takes this list as an argument; nothing here reads it afterwards.
    AddressRangeList done;
    if (kind == 0)
      t->eraseRange(t->flashMemory(), done, start, length);
    else if (kind == 1)
      t->lockRange(t->flashMemory(), start, length);
    else
      t->unlockRange(t->flashMemory(), start, length);
  } catch (...) {
    t->endMemoryProgramming();
    throw;
  }
  t->endMemoryProgramming();
}

} // namespace

void TargetWindow::eraseRangeConnectedTargetInterface()
{
  onConnected([this](TargetInterface *t) { rangeOperation(t, this, QStringLiteral("Erase"), 0); });
}

void TargetWindow::lockRangeConnectedTargetInterface()
{
  onConnected([this](TargetInterface *t) { rangeOperation(t, this, QStringLiteral("Lock"), 1); });
}

void TargetWindow::unlockRangeConnectedTargetInterface()
{
  onConnected([this](TargetInterface *t) { rangeOperation(t, this, QStringLiteral("UnLock"), 2); });
}

// Fills the dialog from the values of the last run, remembers what the user accepted and then runs
// the chosen action. Region and action are restored by text, so an entry this target does not
// offer leaves the box at its own choice.
void TargetWindow::showProgrammingDialog()
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!target || !target->isConnected())
    return;
  ProgramTargetDialog dialog(this, target, loadFiles_);
  // Order: region, file name, file type, address, size, action. A list of any other length, say
  // five entries from a stored session, is treated as nothing remembered, which keeps the indexing
  // below in range.
  const QStringList values = programValues_.size() == 6 ? programValues_ : QStringList(6, QString());
  if (!values[0].isEmpty()) {
    const int index = dialog.regionBox()->findText(values[0]);
    if (index >= 0)
      dialog.regionBox()->setCurrentIndex(index);
  }
  if (!values[5].isEmpty()) {
    // The region handler has to run before the action is looked up, so that the search sees the
    // action box as it stands for the restored region. The other branch calls it as well, to bring
    // the dialog in line with the initial region.
    dialog.memoryInterfaceActivated(dialog.regionBox()->currentText());
    const int index = dialog.actionBox()->findText(values[5]);
    if (index >= 0)
      dialog.actionBox()->setCurrentIndex(index);
  } else {
    dialog.memoryInterfaceActivated(dialog.regionBox()->currentText());
  }
  // Nothing remembered: the file the active project builds.
  dialog.fileNameField()->setText(!values[1].isEmpty() || !host_ ? values[1] : host_->activeProjectOutputFile());
  if (!values[2].isEmpty())
    dialog.fileTypeBox()->setCurrentText(values[2]);
  if (!values[3].isEmpty())
    dialog.addressField()->setText(values[3]);
  if (!values[4].isEmpty())
    dialog.sizeField()->setText(values[4]);
  // Cancelling keeps the values remembered from the previous run.
  if (!runDialog(dialog))
    return;
  // Stored before the action runs, so a failed attempt comes back with the same entries. The order
  // must match the indexes used for restoring above and in the call below.
  programValues_ = {dialog.regionBox()->currentText(), dialog.fileNameField()->text(),
                    dialog.fileTypeBox()->currentText(), dialog.addressField()->text(), dialog.sizeField()->text(),
                    dialog.actionBox()->currentText()};
  const QString format = dialog.fileFormat();
  // With no format there is nothing to run, but the entries just accepted stay remembered.
  if (format.isEmpty())
    return;
  WindowOperationsUI ui(this, host_);
  try {
    TargetMemoryOperations::runProgrammingAction(target, loadFiles_, programValues_[0], programValues_[1], format,
                                                 programValues_[3], programValues_[4], programValues_[5], &ui);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

// Counterpart of showProgrammingDialog for reading memory into a file. It remembers five values,
// since there is no action to choose, and hands the file type on as the text shown in the box.
void TargetWindow::showUploadDialog()
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!target || !target->isConnected())
    return;
  UploadTargetDialog dialog(this, target);
  const QStringList values = uploadValues_.size() == 5 ? uploadValues_ : QStringList(5, QString());
  if (!values[1].isEmpty())
    // Nothing remembered: the file the active project builds.
  dialog.fileNameField()->setText(!values[1].isEmpty() || !host_ ? values[1] : host_->activeProjectOutputFile());
  if (!values[2].isEmpty())
    dialog.fileTypeBox()->setCurrentText(values[2]);
  if (!values[3].isEmpty())
    dialog.addressField()->setText(values[3]);
  if (!values[4].isEmpty())
    dialog.sizeField()->setText(values[4]);
  if (!runDialog(dialog))
    return;
  // Kept even if the upload then fails, so the user can correct one field and try again.
  uploadValues_ = {dialog.regionBox()->currentText(), dialog.fileNameField()->text(),
                   dialog.fileTypeBox()->currentText(), dialog.addressField()->text(), dialog.sizeField()->text()};
  try {
    TargetMemoryOperations::runUpload(target, uploadValues_[0], uploadValues_[1], uploadValues_[2], uploadValues_[3],
                                      uploadValues_[4]);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

// Builds a new menu for the state at the time of the call, so it has to be rebuilt when the
// connection changes. The menu belongs to the given parent; with a null parent the caller must
// delete it.
QMenu *TargetWindow::buildLoadFileMenu(bool verify, QWidget *parent)
{
  auto *menu = new QMenu(parent);
  menu->setObjectName(verify ? QStringLiteral("TargetVerifyMenu") : QStringLiteral("TargetDownloadMenu"));
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!target || !target->isConnected()) {
    menu->addAction(QStringLiteral("(Not connected)"))->setEnabled(false);
    return menu;
  }
  const unsigned flags = target->flags();
  // Verifying is offered only when bit 3 is set and bit 17 is clear. Flags of 0x8 pass, while
  // 0x20008 and 0 both give the disabled entry.
  if (verify && !((flags >> 3 & 1u) && !(flags >> 17 & 1u))) {
    menu->addAction(QStringLiteral("(Target can't verify)"))->setEnabled(false);
    return menu;
  }
  // Without a factory a connected target gets an empty menu.
  if (!loadFiles_)
    return menu;
  for (int i = 0; i < loadFiles_->formats().size(); ++i) {
    const QString name = loadFiles_->formats()[i].description;
    // The entry captures its index into formats(), not the format itself, so the list must keep
    // its order while the menu is in use. The called method checks the index again. Passing the
    // window as context drops the connection when the window is destroyed.
    menu->addAction((verify ? QStringLiteral("Verify ") : QStringLiteral("Download ")) + name + QStringLiteral(" File..."),
                    this, [this, i, verify] { verify ? verifyLoadFile(i) : downloadLoadFile(i); });
  }
  return menu;
}

namespace {

// Opens a load file for the target: a file without addresses of its own
// is placed where the main window's answer says; without one it is an
// error.
LoadFileInterface *loadFileForTarget(LoadFileFactory *factory, const QString &path, const QString &format,
                                     TargetWindowHost *host)
{
  // The factory hands out the file and takes it back through release. Both failure paths below
  // release it before throwing; on success that duty passes to the caller.
  LoadFileInterface *file = factory->openLoadFile(path, format);
  // A null file skips the address step and is returned as it is.
  if (file && !file->hasAddresses()) {
    uint32_t address = 0;
    bool given = false;
    try {
      given = host && host->loadAddress(address);
    } catch (...) {
      factory->release(file);
      throw;
    }
    // Covers a null host as well as a user who gives no address. The exception reaches the
    // caller's handler, which shows its text.
    if (!given) {
      factory->release(file);
      throw HException("No load address specified");
    }
    file->setLoadAddress(address);
  }
  return file;
}

} // namespace

// Lets the user pick a file of the format at this index, opens it and passes it to the host. An
// index outside formats() is ignored, as is an unconnected target.
void TargetWindow::downloadLoadFile(int typeIndex)
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!loadFiles_ || !target || !target->isConnected() || typeIndex < 0 || typeIndex >= loadFiles_->formats().size())
    return;
  const LoadFileFormat format = loadFiles_->formats()[typeIndex];
  const QString caption = QStringLiteral("Select ") + format.name + QStringLiteral(" file to download");
  const QString filter = format.name + QStringLiteral(" (") + dialogPatterns(format.patterns) + QStringLiteral(");;All Files (*)");
  const QString path = loadFileChooser_ ? loadFileChooser_(caption, filter)
                                        : QFileDialog::getOpenFileName(this, caption, QString(), filter);
  if (path.isEmpty())
    return;
  try {
    // The host cannot be null here, because the connected target was obtained from it.
    LoadFileInterface *file = loadFileForTarget(loadFiles_, path, format.name, host_);
    host_->downloadLoadFile(file, path);
    loadFiles_->release(file);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

// Follows the same steps as downloadLoadFile, but the file filter offers only the format's own
// patterns, without an entry for all files.
void TargetWindow::verifyLoadFile(int typeIndex)
{
  TargetInterface *target = host_ ? host_->currentTarget() : nullptr;
  if (!loadFiles_ || !target || !target->isConnected() || typeIndex < 0 || typeIndex >= loadFiles_->formats().size())
    return;
  const LoadFileFormat format = loadFiles_->formats()[typeIndex];
  const QString caption = QStringLiteral("Select ") + format.name + QStringLiteral(" file to verify");
  const QString filter = format.name + QStringLiteral(" (") + dialogPatterns(format.patterns) + QStringLiteral(")");
  const QString path = loadFileChooser_ ? loadFileChooser_(caption, filter)
                                        : QFileDialog::getOpenFileName(this, caption, QString(), filter);
  if (path.isEmpty())
    return;
  try {
    LoadFileInterface *file = loadFileForTarget(loadFiles_, path, format.name, host_);
    host_->verifyLoadFile(file, path);
    loadFiles_->release(file);
  } catch (const HException &e) {
    showError(QString::fromStdString(e.message));
  }
}

// Works on the target selected in the list, not on the connected one, and only if it implements
// TargetJTAGInterface. The target is connected directly for the time of the dialog, closed again,
// and connected the regular way only if a device was chosen.
void TargetWindow::exploreSelectedTargetInterface()
{
  TargetInterface *target = currentTargetInterface();
  auto *jtag = dynamic_cast<TargetJTAGInterface *>(target);
  if (!target || !jtag || !host_)
    return;
  bool connectAfter = false;
  try {
    // Null makes the host drop its current connection first, so that the exploration does not
    // compete with it.
    host_->connectTargetInterface(nullptr);
    target->connect(target->selectedConnection(), false);
    {
      // The inner block destroys the dialog, which was given the JTAG interface, before the target
      // is disconnected.
      ExploreTargetDialog dialog(this, jtag, host_->hasActiveProject());
      const bool accepted = runDialog(dialog);
      if (accepted)
        if (const JTAGDeviceRecord *device = dialog.selectedDevice()) {
          // Device counts serve as the data register padding, because a JTAG device in bypass adds
          // one bit to the data path: two devices before the chosen one give a preDR of 2.
          // Instruction registers differ in length, so that padding is given in bits.
          host_->setJTAGPadding(device->type, device->irBitsBefore, device->irBitsAfter, device->devicesBefore,
                                device->devicesAfter);
          // Only noted here, as the exploring connection must be closed before the regular one is
          // opened.
          connectAfter = true;
        }
    }
    target->disconnect();
  } catch (const HException &e) {
    // The exception may come from before the connection was made, so the state is checked first.
    if (target->isConnected())
      target->disconnect();
    host_->connectTargetInterface(nullptr);
    showError(QString::fromStdString(e.message));
    return;
  }
  // Runs after the padding has been handed to the host. Cancelling, or accepting without a device,
  // leaves the target disconnected.
  if (connectAfter)
    connectTarget(target);
}
