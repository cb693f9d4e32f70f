#pragma once
// The dialogs of the Targets window's memory commands: programming, upload,
// range and JTAG exploration.  Each is a modal TolmDialog with OK and
// Cancel; what runs on OK is in TargetMemoryOperations.

#include "TargetMemoryOperations.h"
#include "TolmDialog.h"

class LoadFileFactory;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TargetInterface;
class TargetJTAGInterface;
class TolmLineEdit;
class TolmListView;

class ProgramTargetDialog : public TolmDialog
{
  Q_OBJECT
public:
  ProgramTargetDialog(QWidget *parent, TargetInterface *target, LoadFileFactory *factory);

  QComboBox *regionBox() const { return region_; }
  QLineEdit *fileNameField() const { return fileName_; }
  QComboBox *fileTypeBox() const { return fileType_; }
  QLineEdit *addressField() const { return address_; }
  QLineEdit *sizeField() const { return size_; }
  QComboBox *actionBox() const { return action_; }
  // The identifier of the chosen file type, empty when none matches.
  QString fileFormat() const;

public slots:
  void browse();
  void memoryInterfaceActivated(const QString &region);

private:
  TargetInterface *target_;
  LoadFileFactory *factory_;
  QComboBox *region_, *fileType_, *action_;
  QLineEdit *fileName_, *address_, *size_;
};

class UploadTargetDialog : public TolmDialog
{
  Q_OBJECT
public:
  UploadTargetDialog(QWidget *parent, TargetInterface *target);

  QComboBox *regionBox() const { return region_; }
  QLineEdit *fileNameField() const { return fileName_; }
  QComboBox *fileTypeBox() const { return fileType_; }
  QLineEdit *addressField() const { return address_; }
  QLineEdit *sizeField() const { return size_; }

public slots:
  void browse();
  void textChanged(const QString &text);

private:
  QComboBox *region_, *fileType_;
  QLineEdit *fileName_, *address_, *size_;
};

class RangeDialog : public TolmDialog
{
  Q_OBJECT
public:
  RangeDialog(QWidget *parent, const QString &operationWord);
  TolmLineEdit *startField() const { return start_; }
  TolmLineEdit *lengthField() const { return length_; }

private:
  TolmLineEdit *start_, *length_;
};

// Runs the range dialog; false when cancelled.  Texts that do not evaluate
// throw HException "invalid start address" or "invalid length".
bool runRangeDialog(QWidget *parent, const QString &operationWord, unsigned &start, unsigned &length);
// The seam of the range dialog's run for tests: fills the fields and
// answers; null restores the real run.
void setRangeDialogAnswerer(std::function<bool(RangeDialog &)> answerer);

class ExploreTargetDialog : public TolmDialog
{
  Q_OBJECT
public:
  // Scans the chain of the target's JTAG mix-in; hasProject: an active
  // project exists (Connect needs one).
  ExploreTargetDialog(QWidget *parent, TargetJTAGInterface *jtag, bool hasProject,
                      const QString &deviceTable = QString());
  ~ExploreTargetDialog() override;

  TolmListView *deviceList() const { return list_; }
  QLabel *countLabel() const { return count_; }
  QLabel *lengthLabel() const { return length_; }
  QPushButton *connectButton() const;
  const QList<JTAGDeviceRecord> &devices() const { return devices_; }
  // The record of the selected device, or null.
  const JTAGDeviceRecord *selectedDevice() const;

public slots:
  void selectionChanged();

private:
  TargetJTAGInterface *jtag_;
  bool hasProject_;
  QList<JTAGDeviceRecord> devices_;
  TolmListView *list_;
  QLabel *count_, *length_;
};
