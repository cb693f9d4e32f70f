#include "LoadFileDisassemblyCodeEdit.h"

#include "CodeEditDocument.h"
#include "Path.h"
#include "HException.h"
#include "LoadFileFactory.h"
#include "LoadFileInterface.h"
#include "LoadFileSectionInterface.h"
#include "LoadFileSections.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>

#include <cstdlib>

namespace {

LoadFileDisassemblyCodeEdit::Disassembler theDisassembler;
LoadFileDisassemblyCodeEdit::PropertyReader thePropertyReader;
LoadFileFactory *theFactory = nullptr;
QMap<QString, QPointer<LoadFileDisassemblyCodeEdit>> &openViews()
{
  static QMap<QString, QPointer<LoadFileDisassemblyCodeEdit>> views;
  return views;
}

QString key(const QString &path)
{
  return QFileInfo(path).absoluteFilePath();
}

} // namespace

void LoadFileDisassemblyCodeEdit::setDisassembler(Disassembler disassembler)
{
  theDisassembler = std::move(disassembler);
}

void LoadFileDisassemblyCodeEdit::setLoadFileFactory(LoadFileFactory *factory)
{
  theFactory = factory;
}

void LoadFileDisassemblyCodeEdit::setPropertyReader(PropertyReader reader)
{
  thePropertyReader = std::move(reader);
}

LoadFileDisassemblyCodeEdit *LoadFileDisassemblyCodeEdit::findOpen(const QString &path)
{
  return openViews().value(key(path)).data();
}

LoadFileDisassemblyCodeEdit *LoadFileDisassemblyCodeEdit::open(const QString &path, const QString &typeName,
                                                               ProjectElement *node, const QString &configuration,
                                                               QWidget *parent)
{
  if (LoadFileDisassemblyCodeEdit *existing = findOpen(path)) {
    existing->show();
    existing->raise();
    existing->activateWindow();
    return existing;
  }
  auto *view = new LoadFileDisassemblyCodeEdit(path, typeName, node, configuration, parent);
  view->reload(true);
  view->setWindowTitle(QFileInfo(path).fileName());
  return view;
}

LoadFileDisassemblyCodeEdit::LoadFileDisassemblyCodeEdit(const QString &path, const QString &typeName,
                                                         ProjectElement *node, const QString &configuration,
                                                         QWidget *parent)
  : DisassemblyCodeEdit2(parent, Path(path)), path_(path), typeName_(typeName), node_(node), configuration_(configuration)
{
  setObjectName(QStringLiteral("LoadFileDisassemblyCodeEdit"));
  openViews().insert(key(path), this);
}

LoadFileDisassemblyCodeEdit::~LoadFileDisassemblyCodeEdit()
{
  if (openViews().value(key(path_)) == this)
    openViews().remove(key(path_));
}

void LoadFileDisassemblyCodeEdit::list(const QStringList &lines)
{
  // The address of each instruction line goes to the table (the margin);
  // four blanks take its place before the opcode.
  static const QRegularExpression instruction(QStringLiteral("^([0-9A-Fa-f]{8})  (\\S+)"));
  LineAddressTable &table = addressTable();
  table.clear();
  QStringList shown;
  shown.reserve(lines.size());
  for (const QString &line : lines) {
    const QRegularExpressionMatch m = instruction.match(line);
    if (!m.hasMatch()) {
      shown << line;
      continue;
    }
    table.add(uint32_t(shown.size()), m.captured(1).toUInt(nullptr, 16), uint32_t(qMax(1, int(m.captured(2).size() / 2))));
    shown << QStringLiteral("    ") + line.mid(10);
  }
  table.sort();
  setListing(shown);
}

bool LoadFileDisassemblyCodeEdit::reload(bool reportErrors)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LoadFileInterface *file = nullptr;
  bool ok = true;
  try {
    if (!theFactory)
      throw HException("no load-file types");
    file = theFactory->create(path_, typeName_);
    if (!file)
      throw HException(QStringLiteral("Cannot load unknown load file type ") + path_);
    if (typeName_ == QLatin1String("bin") && thePropertyReader) {
      const QString address = thePropertyReader(node_, QStringLiteral("external_load_address"), configuration_);
      if (!address.isEmpty())
        file->setLoadAddress(uint32_t(std::strtoul(address.toLatin1().constData(), nullptr, 0)));
    }
    LoadFileSections &sections = file->sections();
    QStringList lines;
    for (LoadFileSectionInterface *section : sections.list()) {
      if (!section->data() || !section->size())
        continue;
      if (theDisassembler)
        theDisassembler(node_, configuration_, section->address(), section->size(), section->data(), lines);
    }
    list(lines);
  } catch (const HException &e) {
    ok = false;
    lastError_ = QString::fromStdString(e.message);
    if (reportErrors)
      TolmMessageBox::run(TolmMessageBox::Critical, this, QApplication::applicationName(),
                          QStringLiteral("Disassembly failure"),
                          QStringLiteral("Disassembler returned status: ") + lastError_,
                          TolmDialog::Ok | TolmDialog::DefaultButton);
    list(QStringList());
  }
  if (theFactory && file)
    theFactory->release(file);
  QApplication::restoreOverrideCursor();
  return ok;
}
