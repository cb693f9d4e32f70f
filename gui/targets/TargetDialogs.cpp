#include "TargetDialogs.h"

#include "HException.h"
#include "LoadFileFactory.h"
#include "TargetInterface.h"
#include "TargetJTAGInterface.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<bool(RangeDialog &)> rangeAnswerer;

QGridLayout *gridIn(QFrame *frame)
{
  auto *grid = new QGridLayout(frame);
  grid->setContentsMargins(11, 11, 11, 11);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  return grid;
}

QLabel *label(const QString &text, QFrame *frame)
{
  auto *l = new QLabel(text, frame);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QWidget *withBrowse(QLineEdit *field, QPushButton *browse, QFrame *frame)
{
  auto *row = new QWidget(frame);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(field, 1);
  layout->addWidget(browse);
  return row;
}

} // namespace

// ---- Programming ----

ProgramTargetDialog::ProgramTargetDialog(QWidget *parent, TargetInterface *target, LoadFileFactory *factory)
  : TolmDialog(parent, QStringLiteral("ProgramTargetDialog")), target_(target), factory_(factory)
{
  setCaption(QStringLiteral("Program"));
  setHeading(QStringLiteral("Program Target Memory"));
  QGridLayout *grid = gridIn(mainFrame());
  region_ = new QComboBox(mainFrame());
  if (target_)
    region_->addItems(target_->memoryInterfaceNames());
  fileName_ = new QLineEdit(mainFrame());
  fileName_->setToolTip(QStringLiteral("The filename to program, verify."));
  fileName_->setMinimumWidth(280);
  auto *browseButton = new QPushButton(QStringLiteral("Browse"), mainFrame());
  fileType_ = new QComboBox(mainFrame());
  if (factory_)
    for (const LoadFileFormat &format : factory_->formats())
      fileType_->addItem(format.description);
  address_ = new QLineEdit(mainFrame());
  address_->setToolTip(
      QStringLiteral("The optional load address of the file or the start address of the memory range to erase/lock/unlock."));
  size_ = new QLineEdit(mainFrame());
  size_->setToolTip(QStringLiteral("The number of bytes of the memory range to erase/lock/unlock."));
  action_ = new QComboBox(mainFrame());
  const QStringList labels = {"Memory Region", "Program File Name", "Program File Type", "Address", "Size", "Action"};
  QWidget *fields[] = {region_, withBrowse(fileName_, browseButton, mainFrame()), fileType_, address_, size_, action_};
  for (int row = 0; row < 6; ++row) {
    grid->addWidget(label(labels[row], mainFrame()), row, 0);
    grid->addWidget(fields[row], row, 1);
  }
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  connect(browseButton, &QPushButton::clicked, this, &ProgramTargetDialog::browse);
  connect(region_, &QComboBox::textActivated, this, &ProgramTargetDialog::memoryInterfaceActivated);
  memoryInterfaceActivated(region_->currentText());
}

QString ProgramTargetDialog::fileFormat() const
{
  if (!factory_)
    return QString();
  for (const LoadFileFormat &format : factory_->formats())
    if (format.description == fileType_->currentText())
      return format.name;
  return QString();
}

void ProgramTargetDialog::memoryInterfaceActivated(const QString &region)
{
  const QString remembered = action_->currentText();
  action_->clear();
  TargetMemoryInterface *memory = nullptr;
  if (target_) {
    target_->selectMemoryInterface(region);
    memory = target_->selectedMemoryInterface();
  }
  action_->addItems(TargetMemoryOperations::actionsFor(memory));
  if (!remembered.isEmpty()) {
    const int index = action_->findText(remembered);
    if (index >= 0)
      action_->setCurrentIndex(index);
  }
}

void ProgramTargetDialog::browse()
{
  QString filter;
  if (factory_)
    for (const LoadFileFormat &format : factory_->formats())
      filter += format.name + QStringLiteral(" (") + dialogPatterns(format.patterns) + QStringLiteral(");;");
  filter += QStringLiteral("All Files (*)");
  const QString path = QFileDialog::getOpenFileName(this, QString(), fileName_->text(), filter);
  if (!path.isEmpty())
    fileName_->setText(path);
}

// ---- Upload ----

UploadTargetDialog::UploadTargetDialog(QWidget *parent, TargetInterface *target)
  : TolmDialog(parent, QStringLiteral("UploadTargetDialog"))
{
  setCaption(QStringLiteral("Upload"));
  setHeading(QStringLiteral("Upload Target Memory"));
  QGridLayout *grid = gridIn(mainFrame());
  region_ = new QComboBox(mainFrame());
  if (target)
    region_->addItems(target->memoryInterfaceNames());
  fileName_ = new QLineEdit(mainFrame());
  fileName_->setToolTip(QStringLiteral("The filename to upload memory to."));
  fileName_->setMinimumWidth(280);
  auto *browseButton = new QPushButton(QStringLiteral("Browse"), mainFrame());
  fileType_ = new QComboBox(mainFrame());
  fileType_->addItems(TargetMemoryOperations::uploadTypes());
  address_ = new QLineEdit(mainFrame());
  address_->setToolTip(QStringLiteral("The start address of memory to upload."));
  size_ = new QLineEdit(mainFrame());
  size_->setToolTip(QStringLiteral("The number of bytes of memory to upload."));
  const QStringList labels = {"Memory Region", "Upload File Name", "Upload File Type", "Address", "Size"};
  QWidget *fields[] = {region_, withBrowse(fileName_, browseButton, mainFrame()), fileType_, address_, size_};
  for (int row = 0; row < 5; ++row) {
    grid->addWidget(label(labels[row], mainFrame()), row, 0);
    grid->addWidget(fields[row], row, 1);
  }
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  connect(browseButton, &QPushButton::clicked, this, &UploadTargetDialog::browse);
  for (QLineEdit *field : {fileName_, address_, size_})
    connect(field, &QLineEdit::textChanged, this, &UploadTargetDialog::textChanged);
}

void UploadTargetDialog::textChanged(const QString &)
{
  if (QPushButton *ok = button(Ok))
    ok->setEnabled(!fileName_->text().isEmpty() && !address_->text().isEmpty() && !size_->text().isEmpty());
}

void UploadTargetDialog::browse()
{
  const QString path = QFileDialog::getSaveFileName(this);
  if (!path.isEmpty())
    fileName_->setText(path);
}

// ---- Range ----

RangeDialog::RangeDialog(QWidget *parent, const QString &word) : TolmDialog(parent, QStringLiteral("RangeDialog"))
{
  setCaption(word);
  setHeading(word + QStringLiteral(" Target Memory"));
  QGridLayout *grid = gridIn(mainFrame());
  start_ = new TolmLineEdit(mainFrame(), QStringLiteral("start-address:flat"));
  length_ = new TolmLineEdit(mainFrame(), QStringLiteral("start-address:flat"));
  grid->addWidget(label(QStringLiteral("Start Address:"), mainFrame()), 0, 0);
  grid->addWidget(start_, 0, 1);
  grid->addWidget(label(QStringLiteral("Number of bytes:"), mainFrame()), 1, 0);
  grid->addWidget(length_, 1, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  start_->setFocus();
}

void setRangeDialogAnswerer(std::function<bool(RangeDialog &)> answerer)
{
  rangeAnswerer = std::move(answerer);
}

bool runRangeDialog(QWidget *parent, const QString &word, unsigned &start, unsigned &length)
{
  RangeDialog dialog(parent, word);
  const bool accepted = rangeAnswerer ? rangeAnswerer(dialog) : dialog.exec() == QDialog::Accepted;
  if (!accepted)
    return false;
  if (!TargetMemoryOperations::evaluate(dialog.startField()->text(), start))
    throw HException("invalid start address");
  if (!TargetMemoryOperations::evaluate(dialog.lengthField()->text(), length))
    throw HException("invalid length");
  return true;
}

// ---- JTAG exploration ----

namespace {

class ExploreTargetListViewItem : public TolmListViewItem
{
public:
  ExploreTargetListViewItem(QTreeWidget *list, int number, const JTAGDeviceRecord &d, bool connectable)
    : TolmListViewItem(list), record(d), connectable(connectable)
  {
    setText(0, QStringLiteral("#%1").arg(number));
    setText(1, QStringLiteral("0x") + QStringLiteral("%1").arg(d.idcode, 8, 16, QLatin1Char('0')).toUpper());
    setText(2, d.name);
    setText(3, d.manufacturer);
    setText(4, QString::asprintf("0x%04x", (d.idcode >> 12) & 0xFFFF));
    setText(5, QString::number(d.idcode >> 28));
    setText(6, TargetMemoryOperations::paddingText(d));
    setText(7, QString::number(d.irLength));
    setText(8, QStringLiteral("0x") + QString::number(d.irCapture, 16));
    setData(0, Qt::UserRole, number);
  }
  JTAGDeviceRecord record;
  bool connectable;
};

} // namespace

ExploreTargetDialog::ExploreTargetDialog(QWidget *parent, TargetJTAGInterface *jtag, bool hasProject,
                                         const QString &deviceTable)
  : TolmDialog(parent, QStringLiteral("ExploreTargetDialog"), true, QString(), QSize(860, 300)), jtag_(jtag),
    hasProject_(hasProject)
{
  setCaption(QStringLiteral("Devices"));
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(11, 11, 11, 11);
  int total = 0;
  int count = 0;
  if (jtag_) {
    jtag_->selectDevice(0, 0, 0, 0);
    count = TargetMemoryOperations::scanChain(*jtag_, devices_, total, deviceTable);
  }
  count_ = new QLabel(QStringLiteral("Number Of Devices Found: ") + QString::number(count), mainFrame());
  length_ = new QLabel(QStringLiteral("Total Instruction Register Length: ") + QString::number(total), mainFrame());
  layout->addWidget(count_);
  layout->addWidget(length_);
  list_ = new TolmListView(mainFrame(), QStringLiteral("ExploreTargetList"));
  list_->setColumnCount(9);
  list_->setHeaderLabels({"Device", "IDCODE", "Device Name", "Manufacturer", "Part", "Version", "Bits Before/After",
                          "IR Length", "IR Capture"});
  list_->setRootIsDecorated(false);
  for (int i = 0; i < devices_.size(); ++i) {
    // A device can be connected when it is of the kind the connection drives.
    const bool connectable = devices_[i].type != TargetJTAGInterface::OtherDevice &&
                             devices_[i].type == jtag_->selectedDeviceType();
    new ExploreTargetListViewItem(list_, i, devices_[i], connectable);
  }
  for (int c = 0; c < 9; ++c)
    list_->resizeColumnToContents(c);
  layout->addWidget(list_, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  if (QPushButton *ok = button(Ok)) {
    ok->setText(QStringLiteral("Connect"));
    ok->setEnabled(false);
  }
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &ExploreTargetDialog::selectionChanged);
}

ExploreTargetDialog::~ExploreTargetDialog()
{
  // The list's signals must not reach the dialog while its parts go.
  list_->disconnect(this);
}

QPushButton *ExploreTargetDialog::connectButton() const
{
  return button(Ok);
}

const JTAGDeviceRecord *ExploreTargetDialog::selectedDevice() const
{
  auto *item = dynamic_cast<ExploreTargetListViewItem *>(list_->currentItem());
  return item && item->isSelected() ? &item->record : nullptr;
}

void ExploreTargetDialog::selectionChanged()
{
  auto *item = dynamic_cast<ExploreTargetListViewItem *>(list_->currentItem());
  if (QPushButton *ok = connectButton())
    ok->setEnabled(item && item->isSelected() && item->connectable && hasProject_);
}
