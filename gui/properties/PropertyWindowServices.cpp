#include "PropertyWindowServices.h"

#include "TolmDialog.h"

namespace {
std::function<QString()> &buildConfigurationSource()
{
  static std::function<QString()> source;
  return source;
}
std::function<void(const QString &)> &fileOpener()
{
  static std::function<void(const QString &)> opener;
  return opener;
}
std::function<PropertyEditor *(const PropertyClass *, QWidget *)> &editorFactory()
{
  static std::function<PropertyEditor *(const PropertyClass *, QWidget *)> factory;
  return factory;
}
std::function<void(ProjectElement *)> &changeListener()
{
  static std::function<void(ProjectElement *)> listener;
  return listener;
}
std::function<void(ProjectElement *, const PropertyClass *, const QString &)> &fileImporter()
{
  static std::function<void(ProjectElement *, const PropertyClass *, const QString &)> importer;
  return importer;
}
} // namespace

QString PropertyWindowServices::buildConfiguration()
{
  if (buildConfigurationSource()) {
    const QString name = buildConfigurationSource()();
    if (!name.isEmpty())
      return name;
  }
  return QStringLiteral("Common");
}

void PropertyWindowServices::setBuildConfigurationSource(std::function<QString()> source)
{
  buildConfigurationSource() = std::move(source);
}

void PropertyWindowServices::openFile(const QString &path)
{
  if (fileOpener())
    fileOpener()(path);
}

void PropertyWindowServices::setFileOpener(std::function<void(const QString &)> opener)
{
  fileOpener() = std::move(opener);
}

PropertyEditor *PropertyWindowServices::propertyEditorFor(const PropertyClass *propertyClass,
                                                          QWidget *parent)
{
  return editorFactory() ? editorFactory()(propertyClass, parent) : nullptr;
}

void PropertyWindowServices::setEditorFactory(
    std::function<PropertyEditor *(const PropertyClass *, QWidget *)> factory)
{
  editorFactory() = std::move(factory);
}

void PropertyWindowServices::projectPropertiesChanged(ProjectElement *node)
{
  if (changeListener())
    changeListener()(node);
}

void PropertyWindowServices::setProjectChangeListener(std::function<void(ProjectElement *)> listener)
{
  changeListener() = std::move(listener);
}

void PropertyWindowServices::importFileFromProperty(ProjectElement *node,
                                                    const PropertyClass *propertyClass,
                                                    const QString &configuration)
{
  if (fileImporter())
    fileImporter()(node, propertyClass, configuration);
}

void PropertyWindowServices::setFileImporter(
    std::function<void(ProjectElement *, const PropertyClass *, const QString &)> importer)
{
  fileImporter() = std::move(importer);
}

QWidget *PropertyWindowServices::dialogParent()
{
  return TolmDialog::mainWindow();
}
