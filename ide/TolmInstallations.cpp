#include "TolmInstallations.h"

#include "ProductIdentity.h"
#include "QTxProcess.h"
#include "TolmMessageBox.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

// The maker's product editions by family code 1 .. 19; this product is 8.
const char *const kEditions[19] = {
  "Morvalen for AVR",     "Morvalen for MSP430", "Morvalen for MAXQ",     "Morvalen for 8051",
  "Morvalen for PIC32",   "Morvalen for Cortex", "Morvalen for ColdFire", "Morvalen for ARM",
  "Morvalen for Linux",   "Morvalen Host",       "Morvalen for RX",       "Morvalen for Renesas",
  "Morvalen for PowerPC", "Morvalen for MIPS",   "Morvalen for SH",       "Morvalen for Z80",
  "Morvalen for 68K",     "Morvalen for x86",    "Morvalen for RISC-V",
};

QString majorMinorKey() { return QString::fromLatin1(majorVersionString()) + QString::fromLatin1(minorVersionString()); }

} // namespace

QStringList productEditions(int familyCode)
{
  QStringList names;
  if (familyCode == 0) {
    for (const char *name : kEditions)
      names << QString::fromLatin1(name);
    return names;
  }
  const int index = familyCode <= 1 ? 0 : familyCode - 1;
  if (index < 19)
    names << QString::fromLatin1(kEditions[index]);
  return names;
}

QString launcherSettingsKey(int familyCode, const QString &entryName)
{
  return QString::fromLatin1(companyName()) + QStringLiteral("/Sarnel Launcher/Last Selected/") +
         QString::number(familyCode) + QLatin1Char('/') + entryName;
}

void parseVersionText(const QString &text, int &major, int &minor, int &revision, QString &suffix, int &build)
{
  major = minor = revision = build = -1;
  suffix.clear();
  const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  auto number = [](const QString &piece) {
    bool ok = false;
    const int value = piece.trimmed().toInt(&ok, 10);
    return ok ? value : -1;
  };
  if (pieces.size() > 0)
    major = number(pieces[0]);
  if (pieces.size() > 1)
    minor = number(pieces[1]);
  if (pieces.size() > 2)
    revision = number(pieces[2]);
  if (pieces.size() > 3)
    suffix = pieces[3];
  if (pieces.size() > 4)
    build = number(pieces[4]);
}

VersionNumber versionFromText(const QString &text)
{
  int major, minor, revision, build;
  QString suffix;
  parseVersionText(text, major, minor, revision, suffix, build);
  return VersionNumber(major, minor, revision, suffix, build);
}

bool isRunningInstallation(const TolmInstallation &installation)
{
  // Product and major.minor: a version.txt that also names a revision or a
  // build is the same installation.
  return installation.product == QString::fromLatin1(productName()) &&
         installation.version.major() == majorVersion() && installation.version.minor() == minorVersion();
}

TolmInstallations::TolmInstallations(int familyCode, bool latestOnly)
{
  QSettings settings;
  bool runningFound = false;
  const QString company = QString::fromLatin1(companyName());
  for (const QString &product : productEditions(familyCode)) {
    const QString base = QLatin1Char('/') + company + QLatin1Char('/') + product + QStringLiteral("/Installer");
    settings.beginGroup(base);
    const QStringList keys = settings.childGroups();
    settings.endGroup();
    for (const QString &key : keys) {
      const QString destination = settings.value(base + QLatin1Char('/') + key + QStringLiteral("/DestDir")).toString();
      if (addInstallation(product, key, destination + QStringLiteral("/bin/sarnel")))
        runningFound = true;
    }
  }
  finish(latestOnly, runningFound, familyCode);
}

TolmInstallations::~TolmInstallations() = default;

void TolmInstallations::insertSorted(std::unique_ptr<TolmInstallation> record)
{
  auto before = [](const TolmInstallation &a, const TolmInstallation &b) {
    if (a.product != b.product)
      return a.product < b.product;
    return a.version.isNewerThan(b.version);
  };
  auto it = list_.begin();
  while (it != list_.end() && before(**it, *record))
    ++it;
  list_.insert(it, std::move(record));
}

bool TolmInstallations::addInstallation(const QString &product, const QString &versionKey, const QString &executable)
{
  if (!QFileInfo::exists(executable))
    return false;
  auto record = std::make_unique<TolmInstallation>();
  record->product = product;
  record->version = versionFromText(versionKey);
  record->executable = executable;
  const QString directory = QFileInfo(QFileInfo(executable).absolutePath()).absolutePath();
  QFile versionFile(directory + QStringLiteral("/bin/version.txt"));
  if (versionFile.open(QIODevice::ReadOnly)) {
    const QString line = QString::fromUtf8(versionFile.readLine()).trimmed();
    if (!line.isEmpty())
      record->version = versionFromText(line);
  }
  insertSorted(std::move(record));
  return product == QString::fromLatin1(productName()) && versionKey == majorMinorKey();
}

void TolmInstallations::finish(bool latestOnly, bool runningFound, int familyCode)
{
  if (latestOnly) {
    for (size_t i = 1; i < list_.size();) {
      if (list_[i]->product == list_[i - 1]->product)
        list_.erase(list_.begin() + long(i));
      else
        ++i;
    }
  }
  if (!runningFound && (familyCode == 0 || familyCode == productFamilyCode())) {
    auto record = std::make_unique<TolmInstallation>();
    record->product = QString::fromLatin1(productName());
    record->version = versionFromText(QString::fromLatin1(majorMinorVersionString()) + QLatin1Char('.') +
                                      QString::number(releaseRevision()) + QLatin1Char('.') +
                                      QString::fromLatin1(buildNumberString()) + QLatin1Char('.') +
                                      QString::fromLatin1(sourceRevisionString()));
    record->executable = QCoreApplication::applicationFilePath();
    insertSorted(std::move(record));
  }
}

bool startInstallation(const TolmInstallation &installation, const QStringList &arguments, QString *error)
{
  if (!QFileInfo(installation.executable).isExecutable()) {
    if (error)
      *error = QStringLiteral("'%1' is not an executable program.").arg(installation.executable);
    return false;
  }
  QStringList command;
  command << installation.executable << arguments;
  if (runProcess(command, false) < 0) {
    if (error)
      *error = QStringLiteral("'%1' could not be started.").arg(installation.executable);
    return false;
  }
  return true;
}

TolmChooserRadioButton::TolmChooserRadioButton(const TolmInstallation *installation, QButtonGroup *group,
                                               QWidget *parent)
  : QRadioButton(installation->product + QLatin1Char(' ') + installation->version.toString(false), parent),
    installation_(installation)
{
  setObjectName(QStringLiteral("sarnel-chooser-radio-button"));
  group->addButton(this);
}

TolmChooserDialog::TolmChooserDialog(const TolmInstallations &installations, int familyCode, QWidget *parent)
  : QDialog(parent), familyCode_(familyCode)
{
  setObjectName(QStringLiteral("sarnel-chooser-dialog"));
  setModal(true);
  setWindowTitle(QString::fromLatin1(tolmNameShort()) + QStringLiteral(" Launcher"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  auto *label = new QLabel(QStringLiteral("<p>There are multiple versions of Morvalen installed, please select which "
                                          "version of you want to use.</p>"),
                           this);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto *box = new QGroupBox(QStringLiteral("Select Installation"), this);
  auto *boxLayout = new QVBoxLayout(box);
  auto *group = new QButtonGroup(this);
  layout->addWidget(box);
  layout->addStretch(1);
  auto *row = new QHBoxLayout;
  row->setSpacing(4);
  row->addSpacerItem(new QSpacerItem(150, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  auto *ok = new QPushButton(QStringLiteral("&OK"), this);
  auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &TolmChooserDialog::onOk);
  connect(cancel, &QPushButton::clicked, this, &TolmChooserDialog::onCancel);

  QSettings settings;
  const QString lastProduct = settings.value(launcherSettingsKey(familyCode, QStringLiteral("Product"))).toString();
  const QString lastVersion = settings.value(launcherSettingsKey(familyCode, QStringLiteral("Version"))).toString();
  TolmChooserRadioButton *preselected = nullptr;
  for (const auto &installation : installations.list()) {
    auto *button = new TolmChooserRadioButton(installation.get(), group, box);
    boxLayout->addWidget(button);
    connect(button, &QRadioButton::clicked, this, &TolmChooserDialog::buttonClicked);
    buttons_.append(button);
    if (!preselected)
      preselected = button;
    if (installation->product == lastProduct && installation->version.toString(false) == lastVersion)
      preselected = button;
  }
  if (preselected) {
    preselected->setChecked(true);
    selection_ = preselected->installation();
  }
}

void TolmChooserDialog::buttonClicked()
{
  if (auto *button = qobject_cast<TolmChooserRadioButton *>(sender()))
    selection_ = button->installation();
}

void TolmChooserDialog::onOk()
{
  if (selection_) {
    QSettings settings;
    settings.setValue(launcherSettingsKey(familyCode_, QStringLiteral("Product")), selection_->product);
    settings.setValue(launcherSettingsKey(familyCode_, QStringLiteral("Version")), selection_->version.toString(false));
    accept();
  }
}

void TolmChooserDialog::onCancel() { reject(); }

int familyCodeOfFile(const QString &file)
{
  const QString name = QFileInfo(file).fileName();
  if (name.section(QLatin1Char('.'), -1) != QLatin1String("kqp") || !name.contains(QLatin1Char('.')))
    return 0;
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly))
    return 0;
  QDomDocument doc;
  if (!doc.setContent(&input))
    return 0;
  const QDomElement root = doc.documentElement();
  if (!root.hasAttribute(QStringLiteral("target")))
    return 0;
  bool ok = false;
  const int code = root.attribute(QStringLiteral("target")).toInt(&ok, 10);
  return ok ? code : 0;
}

LauncherResult runLauncher(const QString &file, bool latestOnly, const InstallationChooser &chooser)
{
  if (file.isEmpty() || !QFileInfo::exists(file))
    return LauncherResult::GoOn;
  const int code = familyCodeOfFile(file);
  TolmInstallations installations(code, latestOnly);
  if (installations.count() == 0)
    return LauncherResult::GoOn;
  const TolmInstallation *chosen = nullptr;
  if (installations.count() == 1) {
    chosen = installations.at(0);
  } else if (chooser) {
    chosen = chooser(installations, code);
  } else {
    TolmChooserDialog dialog(installations, code);
    if (TolmMessageBox::hasAnswerer()) {
      // No person to answer (message boxes take their answers too): the
      // chooser is written to standard error and takes the installation
      // it offers first, the last one chosen, as OK would.
      QString text = dialog.windowTitle() + QStringLiteral(":");
      for (TolmChooserRadioButton *button : dialog.buttons())
        text += (button->isChecked() ? QStringLiteral(" [x] ") : QStringLiteral(" [ ] ")) + button->text();
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
      dialog.onOk();
      if (dialog.result() == QDialog::Accepted)
        chosen = dialog.selection();
    } else if (dialog.exec() == QDialog::Accepted) {
      chosen = dialog.selection();
    }
  }
  if (!chosen)
    return LauncherResult::Cancelled;
  if (isRunningInstallation(*chosen))
    return LauncherResult::GoOn;
  QStringList arguments;
  arguments << QFileInfo(file).absoluteFilePath();
  const VersionNumber v21(2, 1, -1, QString(), -1);
  if (chosen->version.isNewerThan(v21) ||
      (chosen->version.major() == 2 && chosen->version.minor() == 1 && chosen->version.revision() >= 0))
    arguments << QStringLiteral("-disable-launcher");
  QString error;
  if (!startInstallation(*chosen, arguments, &error)) {
    TolmMessageBox::run(TolmMessageBox::Critical, nullptr, QString::fromLatin1(tolmName()),
                        QString::fromLatin1(tolmNameShort()) + QStringLiteral(" Launcher"),
                        error + QStringLiteral(" This installation opens the file instead."), 1);
    return LauncherResult::GoOn;
  }
  return LauncherResult::Started;
}
