#include "InstallConfigurationItem.h"

#include "InstallCommandLine.h"

#include "InstallContext.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QMetaProperty>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool rootOwnedAndClosed(const struct stat &status)
{
  return status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool isTrustedInstallRecord(const QString &path)
{
  if (geteuid() != 0)
    return true;
  const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  struct stat status;
  if (lstat(file.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !rootOwnedAndClosed(status))
    return false;
  QByteArray directory = file;
  for (;;) {
    const int slash = directory.lastIndexOf('/');
    if (slash < 0)
      return false;
    directory.truncate(slash > 0 ? slash : 1);
    if (lstat(directory.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
      return false;
    // A sticky shared folder such as /tmp still lets nobody replace an
    // entry owned by root.
    const bool sticky = (status.st_mode & S_ISVTX) != 0 && status.st_uid == 0;
    if (!sticky && !rootOwnedAndClosed(status))
      return false;
    if (directory == "/")
      return true;
  }
}

InstallConfigurationItem::InstallConfigurationItem(InstallConfigurationItem *parent, const QString &name,
                                                   const QString &description, int level, bool shown, int hostMask)
    : QObject(parent), name_(expandInstallMacros(name)), description_(expandInstallMacros(description)),
      level_(level), shown_(shown), hostMask_(hostMask), install_(level < 2)
{
  if (parent)
    parent->children_.append(this);
}

InstallConfigurationItem *InstallConfigurationItem::parentItem() const
{
  return qobject_cast<InstallConfigurationItem *>(parent());
}

InstallConfigurationItem *InstallConfigurationItem::rootItem()
{
  InstallConfigurationItem *item = this;
  while (InstallConfigurationItem *up = item->parentItem())
    item = up;
  return item;
}

bool InstallConfigurationItem::hostMatches() const
{
  return (hostMask_ & thisHost) != 0;
}

bool InstallConfigurationItem::isShownInTree() const
{
  return hostMatches() && shown_;
}

bool InstallConfigurationItem::willInstall() const
{
  if (!hostMatches())
    return false;
  if (InstallConfigurationItem *up = parentItem())
    if (!up->willInstall())
      return false;
  if (level_ >= 3)
    return install_;
  if (!installApplication)
    return false;
  switch (installApplication->mode()) {
  case InstallApplication::Minimal:
    return level_ < 1;
  case InstallApplication::Typical:
    return level_ < 2;
  case InstallApplication::Full:
    return level_ < 3;
  case InstallApplication::Remove:
    return false;
  default:
    return install_;
  }
}

bool InstallConfigurationItem::willUninstall() const
{
  if (!uninstallAllowed_)
    return false;
  if (installApplication && (installApplication->mode() == InstallApplication::Repair ||
                             installApplication->mode() == InstallApplication::Upgrade))
    return true;
  return !willInstall();
}

bool InstallConfigurationItem::hasTypicalOrFullItem() const
{
  if (level_ == 1 || level_ == 2)
    return true;
  for (const InstallConfigurationItem *child : children_)
    if (child->hasTypicalOrFullItem())
      return true;
  return false;
}

int InstallConfigurationItem::itemCount() const
{
  int count = 1;
  for (const InstallConfigurationItem *child : children_)
    count += child->itemCount();
  return count;
}

int InstallConfigurationItem::countItems(InstalledState state, bool willInstallValue) const
{
  int count = (installed_ == state && willInstall() == willInstallValue) ? 1 : 0;
  for (const InstallConfigurationItem *child : children_)
    count += child->countItems(state, willInstallValue);
  return count;
}

void InstallConfigurationItem::findItems(const char *className, QList<InstallConfigurationItem *> &list)
{
  if (inherits(className))
    list.append(this);
  for (InstallConfigurationItem *child : children_)
    child->findItems(className, list);
}

void InstallConfigurationItem::forEachShownItem(InstallConfigurationItemBuilder &builder, void *value, bool call)
{
  if (!isShownInTree())
    return;
  if (call)
    value = builder.build(value, this);
  for (InstallConfigurationItem *child : children_)
    child->forEachShownItem(builder, value, true);
}

void InstallConfigurationItem::emitStarting()
{
  if (auto *root = qobject_cast<InstallConfigurationList *>(rootItem()))
    emit root->starting(this);
}

void InstallConfigurationItem::emitFinished()
{
  if (auto *root = qobject_cast<InstallConfigurationList *>(rootItem()))
    emit root->finished(this);
}

void InstallConfigurationItem::noteFailure()
{
  if (auto *root = qobject_cast<InstallConfigurationList *>(rootItem()))
    root->addFailure();
}

bool InstallConfigurationItem::install()
{
  checkInstallCancel();
  if (willInstall() && installed_ != fullyInstalled) {
    emitStarting();
    const InstalledState before = installed_;
    try {
      // The record a run keeps as it goes has the item as partly there
      // from now on: it may put something on the machine.
      if (installed_ == notInstalled)
        installed_ = partiallyInstalled;
      noteInstallWriting();
      doInstall();
      installed_ = fullyInstalled;
    } catch (const InstallException &error) {
      // Failed, the item is as it was before for the rest of this run.
      installed_ = before;
      noteFailure();
      const int answer = askInstallQuestion(
          name_ + QStringLiteral(" Installation Failed"),
          QStringLiteral("<p>The installation of the ") + name_ + QStringLiteral(" component has failed.</p><p>") +
              error.message +
              QStringLiteral(".</p><p>Do you want to terminate the installation? Click Yes to terminate "
                             "installation or No to continue.</p>"),
          CheckYes | CheckNo, CheckYes);
      if (answer == CheckYes)
        throw InstallUserCancelException();
    }
    emitFinished();
  }
  for (InstallConfigurationItem *child : children_)
    if (!child->install())
      return false;
  return true;
}

bool InstallConfigurationItem::uninstall()
{
  checkInstallCancel();
  for (int i = children_.size() - 1; i >= 0; --i)
    if (!children_[i]->uninstall())
      return false;
  if (installed_ == notInstalled || !willUninstall())
    return true;
  emitStarting();
  try {
    doUninstall();
    installed_ = notInstalled;
  } catch (const InstallException &error) {
    noteFailure();
    if (!installApplication || installApplication->mode() != InstallApplication::Repair) {
      const int answer = askInstallQuestion(
          name_ + QStringLiteral(" Removal Failed"),
          QStringLiteral("The removal of the ") + name_ + QStringLiteral(" component has failed.<p>") +
              error.message +
              QStringLiteral(".<p>Do you want to terminate the installation? Click Yes to terminate installation "
                             "or No to continue."),
          CheckYes | CheckNo, CheckYes);
      if (answer == CheckYes)
        throw InstallUserCancelException();
    }
  }
  emitFinished();
  return true;
}

bool InstallConfigurationItem::checkInstalled()
{
  auto *root = qobject_cast<InstallConfigurationList *>(rootItem());
  for (int i = children_.size() - 1; i >= 0; --i) {
    if (root)
      emit root->starting(this);
    const bool ok = children_[i]->checkInstalled();
    if (root)
      emit root->finished(this);
    if (!ok) {
      if (root)
        emit root->skipped(itemCount() - 1);
      return false;
    }
  }
  doCheckInstalled();
  if (installed_ != notInstalled && !install_)
    setInstall(true, false);
  return true;
}

void InstallConfigurationItem::setInstall(bool value, bool recursive)
{
  if (value != install_) {
    install_ = value;
    if (value)
      for (InstallConfigurationItem *child : children_)
        if (child->level_ == 0 || child->level_ == 1)
          child->setInstall(true, false);
    checkWillInstall();
  }
  if (recursive)
    for (InstallConfigurationItem *child : children_)
      child->setInstall(value, recursive);
}

void InstallConfigurationItem::setInstalled(InstalledState state, bool recursive)
{
  installed_ = state;
  if (recursive)
    for (InstallConfigurationItem *child : children_)
      child->setInstalled(state, true);
}

void InstallConfigurationItem::checkWillInstall()
{
  const int value = willInstall() ? 1 : 0;
  if (value == lastWillInstall_)
    return;
  lastWillInstall_ = value;
  emit willInstallChanged(value);
  for (InstallConfigurationItem *child : children_)
    child->checkWillInstall();
}

bool InstallConfigurationItem::writeElement(QDomDocument &document, QDomElement &parent) const
{
  QDomElement element = document.createElement(QString::fromLatin1(metaObject()->className()));
  if (element.isNull())
    return false;
  const QMetaObject *meta = metaObject();
  for (int i = meta->propertyCount() - 1; i >= 0; --i) {
    const QMetaProperty property = meta->property(i);
    if (!property.isStored())
      continue;
    const QVariant value = property.read(this);
    QString text;
    if (property.isEnumType())
      text = QString::number(value.toInt());
    else if (value.userType() == QMetaType::Bool)
      text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.userType() == QMetaType::QStringList)
      text = value.toStringList().join(QLatin1Char('\n'));
    else
      text = value.toString();
    element.setAttribute(QString::fromLatin1(property.name()), text);
  }
  parent.appendChild(element);
  for (const InstallConfigurationItem *child : children_)
    if (!child->writeElement(document, element))
      return false;
  return true;
}

bool InstallConfigurationItem::saveConfiguration(const QString &path)
{
  QDomDocument document(QStringLiteral("Install"));
  QDomElement top = document.createElement(QStringLiteral("configuration"));
  if (installUserMode())
    top.setAttribute(QStringLiteral("userMode"), QStringLiteral("true"));
  document.appendChild(top);
  if (!writeElement(document, top))
    return false;
  // Written whole or not at all: the record is rewritten while a run works,
  // and a run killed meanwhile leaves the previous record.
  QSaveFile file(expandInstallMacros(path));
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = document.toString(1).toUtf8();
  return file.write(bytes) == bytes.size() && file.commit();
}

bool InstallConfigurationItem::readElement(const QDomNode &node)
{
  const QDomElement element = node.toElement();
  if (element.isNull() || element.tagName() != QString::fromLatin1(metaObject()->className()))
    return false;
  const QMetaObject *meta = metaObject();
  for (int i = meta->propertyCount() - 1; i >= 0; --i) {
    const QMetaProperty property = meta->property(i);
    const QString name = QString::fromLatin1(property.name());
    if (!property.isStored() || !property.isWritable() || !element.hasAttribute(name))
      continue;
    const QString text = element.attribute(name);
    if (property.isEnumType())
      property.write(this, text.toInt());
    else if (property.userType() == QMetaType::Bool)
      property.write(this, text == QLatin1String("true"));
    else if (property.userType() == QMetaType::QStringList)
      property.write(this, text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    else
      property.write(this, text);
  }
  QDomNode childNode = element.firstChild();
  for (InstallConfigurationItem *child : children_) {
    if (childNode.isNull())
      return false;
    if (!child->readElement(childNode))
      return false;
    childNode = childNode.nextSibling();
  }
  return true;
}

bool InstallConfigurationItem::loadConfiguration(const QString &path)
{
  const QString expanded = expandInstallMacros(path);
  if (!isTrustedInstallRecord(expanded))
    return false;
  QFile file(expanded);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  QDomDocument document;
  if (!document.setContent(&file))
    return false;
  const QDomElement top = document.firstChildElement(QStringLiteral("configuration"));
  if (top.isNull())
    return false;
  return readElement(top.firstChild());
}

InstallConfigurationList::InstallConfigurationList()
    : InstallConfigurationItem(nullptr, QStringLiteral("Install Configuration List"), QString(), 0, true, -1)
{
}
