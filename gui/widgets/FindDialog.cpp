#include "FindDialog.h"

#include "DisclosurePanel.h"
#include "FindComboBox.h"
#include "PropertyCheckBox.h"
#include "PropertyHistoryComboBox.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const char *const regExpKey = "Text Editor/Find/Use RegExp";
const char *const matchCaseKey = "Text Editor/Find/Match Case";
const char *const wholeWordKey = "Text Editor/Find/Match Whole Word";
} // namespace

FindInterface::~FindInterface() = default;

FindDialog::FindDialog(FindInterface *target, QWidget *parent, const QString &name)
  : TolmDialog(parent, name, true, QStringLiteral("Find Dialog")), target_(target)
{
  setWindowTitle(QStringLiteral("Find"));
  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  main->setSpacing(4);
  auto *label = new QLabel(QStringLiteral("&Find:"), mainFrame());
  findBox_ = new FindStringComboBox(mainFrame(), QStringLiteral("find-dialog-find-combo:flat"));
  findBox_->setFixedWidth(360);
  findField_ = findBox_->comboBox();
  label->setBuddy(findField_);
  main->addWidget(label);
  main->addWidget(findBox_);

  DisclosurePanel *panel = disclosurePanel();
  panel->disclosureWidget()->setButtonAlwaysVisible(true);
  main->addSpacing(6);
  main->addWidget(panel);
  settingBox(QStringLiteral("Match &whole word only"), QLatin1String(wholeWordKey));
  settingBox(QStringLiteral("Match &case"), QLatin1String(matchCaseKey));
  settingBox(QStringLiteral("Re&gular expression"), QLatin1String(regExpKey));
  main->addStretch(1);

  setButtons(Prev | NotConnected, Next | DefaultButton | NotConnected, Close | Rejects | NotConnected);
  connect(button(Prev), &QPushButton::clicked, this, &FindDialog::findPrev);
  connect(button(Next), &QPushButton::clicked, this, &FindDialog::findNext);
  connect(findBox_, &FindComboBox::textChanged, this, &FindDialog::findStringChanged);
  findStringChanged(findField_->currentText());
  updateTitle();
}

QCheckBox *findSettingBox(const QString &text, const QString &key, QWidget *parent)
{
  // Bound to the option when there is one, so that a change made elsewhere
  // (the Edit menu's toggles, the options dialog) shows at once.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *value = settings->option(key))
      return new PropertyCheckBox(value, text, parent);
  auto *box = new QCheckBox(text, parent);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    box->setChecked(booleanSetting(*settings, key));
  QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) {
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      setBooleanSetting(*settings, key, on);
  });
  return box;
}

QString findOptionsTitle(bool concealed, const FindParameters &params)
{
  QString title = QStringLiteral("Fin&d options:");
  const QString options = concealed ? describeFindParameters(params) : QString();
  if (!options.isEmpty())
    title += QLatin1Char(' ') + options;
  return title;
}

QCheckBox *FindDialog::settingBox(const QString &text, const QString &key)
{
  DisclosurePanel *panel = disclosurePanel();
  QCheckBox *box = findSettingBox(text, key, panel->contentFrame());
  panel->contentLayout()->addWidget(box);
  connect(box, &QCheckBox::toggled, this, &FindDialog::updateTitle);
  return box;
}

void FindDialog::findStringChanged(const QString &text)
{
  const bool any = !text.isEmpty();
  if (QPushButton *next = button(Next))
    next->setEnabled(any);
  if (QPushButton *prev = button(Prev))
    prev->setEnabled(any);
}

bool FindDialog::find(bool forward)
{
  const QString text = findField_->currentText();
  if (text.isEmpty() || !target_)
    return false;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  const bool regExp = settings && booleanSetting(*settings, QLatin1String(regExpKey));
  const bool matchCase = settings && booleanSetting(*settings, QLatin1String(matchCaseKey));
  const bool wholeWord = settings && booleanSetting(*settings, QLatin1String(wholeWordKey));
  FindRegExp pattern = makeFindRegExp(text, regExp, matchCase);
  if (pattern.isValid() && target_->findNext(pattern, forward, wholeWord)) {
    findBox_->addCurrentTextToHistory();
    return true;
  }
  TolmMessageBox::run(TolmMessageBox::Information, this, QString::fromUtf8(tolmName()),
                      QStringLiteral("String not found"),
                      QStringLiteral("Cannot find the string \"") + text + QLatin1Char('"'), Ok);
  return false;
}

void FindDialog::toggleExtension()
{
  TolmDialog::toggleExtension();
  updateTitle();
}

void FindDialog::updateTitle()
{
  FindParameters params;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    params = editorFindParameters(*settings);
  DisclosurePanel *panel = disclosurePanel();
  panel->disclosureWidget()->setText(findOptionsTitle(panel->disclosureWidget()->isConcealed(), params));
}
