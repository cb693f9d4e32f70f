#include "MacroDialog.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const char globalMacrosKey[] = "Environment/Macros/Global Macros";

QPlainTextEdit *textArea(QWidget *parent, const QString &name, bool readOnly)
{
  auto *edit = new QPlainTextEdit(parent);
  edit->setObjectName(name);
  edit->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  edit->setReadOnly(readOnly);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setTabChangesFocus(true);
  return edit;
}

// The setting "Environment/Macros/Global Macros".
EnvironmentPropertyValue *globalMacrosValue(EnvironmentSettings *settings)
{
  EnvironmentPropertyValue *value = settings->globalMacros();
  return value ? value : settings->option(QString::fromLatin1(globalMacrosKey));
}

QString lines(const QMap<QString, QString> &macros)
{
  QStringList out;
  for (auto it = macros.cbegin(); it != macros.cend(); ++it)
    out << it.key().trimmed() + QLatin1Char('=') + it.value();
  return out.join(QLatin1Char('\n'));
}

} // namespace

MacroDialog::MacroDialog(QWidget *parent, ProjectElement *node, const QString &configuration)
  : TolmDialog(parent, QStringLiteral("MacrosDialog"), true, QStringLiteral("Macros Dialog"), QSize(400, 200))
{
  setCaption(QStringLiteral("Macros"));
  setHeading(node ? QStringLiteral("Build, Global and System macros") : QStringLiteral("Global and System macros"));
  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(6);
  auto heading = [&](const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, frame);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    column->addWidget(label);
    column->addWidget(buddy, 1);
  };
  if (node) {
    buildMacrosEdit_ = textArea(frame, QStringLiteral("BuildMacros"), true);
    QMap<QString, QString> build;
    if (ProjectSystem *system = ProjectSystem::instance())
      build = system->macros(node, configuration);
    buildMacrosEdit_->setPlainText(lines(build));
    heading(QStringLiteral("Build macros for ") + ProjectSystem::nodeName(node) + QLatin1Char(':'), buildMacrosEdit_);
  }
  globalMacrosEdit_ = textArea(frame, QStringLiteral("GlobalMacros"), false);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = globalMacrosValue(settings))
      globalMacrosEdit_->setPlainText(value->stringListValue().join(QLatin1Char('\n')));
  heading(QStringLiteral("Global macros:"), globalMacrosEdit_);
  systemMacrosEdit_ = textArea(frame, QStringLiteral("SystemMacros"), true);
  if (SystemMacros *macros = SystemMacros::instance())
    systemMacrosEdit_->setPlainText(lines(macros->systemMacros()));
  heading(QStringLiteral("System macros:"), systemMacrosEdit_);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
}

void MacroDialog::accept()
{
  QStringList items;
  for (const QString &line : globalMacrosEdit_->toPlainText().split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
    if (!line.isEmpty())
      items << line;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = globalMacrosValue(settings))
      value->setStringList(items);
  TolmDialog::accept();
}
