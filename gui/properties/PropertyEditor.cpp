#include "PropertyEditor.h"

#include "DisclosurePanel.h"
#include "MessageBoxTitleLabel.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyGridModel.h"
#include "PropertyValue.h"
#include "SystemMacros.h"
#include "TolmFrame.h"
#include "TolmMessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

PropertyEditor::PropertyEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : TolmDialog(parent, name, true), value_(value)
{
}

PropertyEditor::~PropertyEditor() = default;

void PropertyEditor::load(PropertyValue *value)
{
  value_ = value;
}

void PropertyEditor::addWidgets(QGridLayout *, int) {}

QString PropertyEditor::labelText() const
{
  return value_ && value_->propertyClass() ? value_->propertyClass()->shortDescription() + QLatin1Char(':')
                                           : QString();
}

void PropertyEditor::setTitle(const QString &text)
{
  setHeading(text);
  setMinimumWidth(qMax(minimumWidth(), 450));
}

void PropertyEditor::setUp(bool showMacros)
{
  setCaption(QStringLiteral("Property Editor"));
  const PropertyClass *c = value_ ? value_->propertyClass() : nullptr;
  setTitle(c ? QStringLiteral("Set %1").arg(c->shortDescription()) : QStringLiteral("Set Property"));

  QFrame *frame = mainFrame();
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  frame->setPalette(palette);
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  auto *grid = new QGridLayout;
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(8);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);

  int row = 0;
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value_);
  if (project) {
    ProjectElement *node = PropertyGridModel::nodeOf(value_);
    grid->addWidget(new QLabel(ProjectSystem::kindName(node) + QLatin1Char(':'), frame), 0, 0);
    auto *nodeLabel = new QLabel(ProjectSystem::nodeName(node), frame);
    nodeLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(nodeLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Configuration:"), frame), 1, 0);
    auto *configLabel = new QLabel(project->configuration(), frame);
    configLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(configLabel, 1, 1);
    row = 2;
  }
  addWidgets(grid, row);

  if (showMacros && project) {
    ProjectElement *node = PropertyGridModel::nodeOf(value_);
    QMap<QString, QString> all;
    SystemMacros *macros = SystemMacros::instance();
    const auto systemMap = macros->systemMacros();
    for (auto it = systemMap.cbegin(); it != systemMap.cend(); ++it)
      all.insert(it.key(), it.value());
    const auto globalMap = macros->globalMacros();
    for (auto it = globalMap.cbegin(); it != globalMap.cend(); ++it)
      all.insert(it.key(), it.value());
    if (ProjectSystem *system = ProjectSystem::instance()) {
      const ProjectSystem::MacroMap local = system->macros(node, project->configuration());
      for (auto it = local.cbegin(); it != local.cend(); ++it)
        all.insert(it.key(), it.value());
    }
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      macroText_ += QStringLiteral("$(") + it.key() + QStringLiteral(")=") + it.value() + QLatin1Char('\n');
    auto *panel = new DisclosurePanel(QStringLiteral("Show Macros:"), frame, QStringLiteral("macros-panel"));
    panel->disclosureWidget()->setButtonAlwaysVisible(true);
    // In line with the grid's labels above it.
    panel->setContentsMargins(20, 0, 20, 8);
    auto *text = new QPlainTextEdit(panel->contentFrame());
    text->setReadOnly(true);
    text->setMinimumHeight(100);
    text->setPlainText(macroText_);
    panel->contentLayout()->addWidget(text);
    panel->conceal();
    column->addWidget(panel);
  }
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  addDescription();
}

void PropertyEditor::addDescription()
{
  // No description, no row: an empty label would leave a blank band under
  // the buttons.
  if (!value_ || !value_->propertyClass() || value_->propertyClass()->description().isEmpty())
    return;
  TolmFrame *frame = optionFrame();
  auto *label = new QLabel(value_->propertyClass()->description(), frame);
  label->setObjectName(QStringLiteral("property-editor-description"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (!frame->layout()) {
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 8, 20, 8);
  }
  frame->layout()->addWidget(label);
}

QString PropertyEditor::refusal()
{
  return QString();
}

void PropertyEditor::accept()
{
  const QString why = refusal();
  if (!why.isEmpty()) {
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Property Editor"),
                        QStringLiteral("Value not allowed"), why, Ok | DefaultButton | EscapeButton);
    return;
  }
  TolmDialog::accept();
}
