#include "EnvironmentOptionsDialog.h"

#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyAcceptorInterface.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SearchBox.h"

#include <QToolButton>
#include "Settings.h"
#include "TolmFrame.h"
#include "TolmLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTreeWidget>

namespace {
QString &lastPage()
{
  static QString name = QStringLiteral("Environment");
  return name;
}

std::function<QWidget *(QWidget *)> &colorSchemeFactory()
{
  static std::function<QWidget *(QWidget *)> factory;
  return factory;
}

const QString notSet = QStringLiteral("\x01(not set)\x01");

// The acceptors of a widget tree: the rows of lists first (each row's
// children, then the row), then the widget itself, in creation order.
void collectAcceptors(QWidget *root, QList<PropertyAcceptorInterface *> &list)
{
  QList<QWidget *> widgets = root->findChildren<QWidget *>();
  widgets.prepend(root);
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
    if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(item))
      list.append(acceptor);
  };
  for (QWidget *widget : widgets) {
    if (auto *tree = qobject_cast<QTreeWidget *>(widget))
      for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    if (auto *acceptor = dynamic_cast<PropertyAcceptorInterface *>(widget))
      list.append(acceptor);
  }
}
} // namespace

QString EnvironmentOptionsDialog::rememberedPage()
{
  return lastPage();
}

void EnvironmentOptionsDialog::setRememberedPage(const QString &name)
{
  lastPage() = name;
}

void EnvironmentOptionsDialog::setColorSchemePageFactory(std::function<QWidget *(QWidget *)> factory)
{
  colorSchemeFactory() = std::move(factory);
}

EnvironmentOptionsDialog::EnvironmentOptionsDialog(QWidget *parent, EnvironmentSettings *settings)
    : PageDialog(parent, QStringLiteral("$ide_environment_options_dialog"), StripLeft, true, true,
                 QStringLiteral("Environment Options Dialog"), QSize(760, 620), Qt::WindowFlags(), settings),
      settings_(settings ? settings : EnvironmentSettings::instance())
{
  setCaption(QStringLiteral("Options"));
  auto *row = new QHBoxLayout(headerFrame());
  row->setContentsMargins(10, 10, 10, 10);
  auto *title = new QLabel(QStringLiteral("Environment Options"), headerFrame());
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setBold(true);
  title->setFont(font);
  row->addWidget(title);
  row->addStretch(1);
  search_ = new SearchBox(headerFrame(), QStringLiteral("options-search"), SearchBox::ClearButton);
  search_->setPlaceholderText(QStringLiteral("Search Options"));
  search_->setMinimumWidth(150);
  row->addWidget(search_);

  // OK and Cancel in place of the page dialog's single button.
  TolmFrame *frame = buttonFrame(true);
  for (int i = 0; i < buttonCount(); ++i)
    delete buttonAt(i);
  delete frame->layout();
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);

  if (settings_) {
    const EnvironmentSettings::PageMap &settingsPages = settings_->pages();
    for (auto it = settingsPages.cbegin(); it != settingsPages.cend(); ++it) {
      if (!it.value())
        continue;
      // Options that have no name to show are kept out of sight.
      auto *shown = new PropertyValueList;
      for (PropertyValue *value : *it.value())
        if (value && value->propertyClass() && !value->propertyClass()->shortDescription().isEmpty())
          shown->append(value);
      if (shown->isEmpty()) {
        delete shown;
        continue;
      }
      shown_.append(shown);
      auto *page = new EnvironmentPropertyOptionsWidget(pages(), it.key(), shown, QString(), true, 5);
      addPage(it.key(), page);
      optionPages_.insert(it.key(), page);
      connect(search_->lineEdit(), &QLineEdit::textChanged, page, &EnvironmentPropertyOptionsWidget::setPropertyFilter);
      for (PropertyValue *value : *shown)
        if (auto *option = dynamic_cast<EnvironmentPropertyValue *>(value))
          if (option->propertyClass())
            if (Settings *store = settings_->settingsFile(option->scope()))
              stored_.insert(option, store->value(option->propertyClass()->name(), notSet));
    }
  }
  // The search looks through every category: each category's button says
  // whether it has matches, and when the shown one has none the first
  // category that has them is shown.
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
    QString first;
    bool currentMatches = false;
    for (auto it = optionPages_.cbegin(); it != optionPages_.cend(); ++it) {
      const int found = text.trimmed().isEmpty() ? 1 : it.value()->matchCount(text);
      if (QToolButton *button = stripButton(it.key()))
        button->setEnabled(found > 0);
      if (found > 0 && first.isEmpty())
        first = it.key();
      if (found > 0 && it.key() == currentPageName())
        currentMatches = true;
    }
    if (!currentMatches && !first.isEmpty() && !text.trimmed().isEmpty())
      showPage(first);
  });
  // Cancel leaves the settings as they were, the dialog's own size too.
  if (settings_)
    if (EnvironmentPropertyValue *geometry = geometryValue())
      if (geometry->propertyClass())
        if (Settings *store = settings_->settingsFile(geometry->scope()))
          stored_.insert(geometry, store->value(geometry->propertyClass()->name(), notSet));
  if (colorSchemeFactory()) {
    colorPage_ = colorSchemeFactory()(pages());
    if (colorPage_) {
      // The schemes' page is taller than a small screen: it scrolls, so that
      // the dialog and its buttons stay on the screen.
      auto *scroll = new QScrollArea(pages());
      scroll->setObjectName(QStringLiteral("color-schemes-scroll"));
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setWidget(colorPage_);
      addPage(QStringLiteral("Color Schemes"), scroll);
    }
  }
}

EnvironmentOptionsDialog::~EnvironmentOptionsDialog()
{
  // The pages show these lists: they go first.
  for (EnvironmentPropertyOptionsWidget *page : optionPages_)
    delete page;
  optionPages_.clear();
  qDeleteAll(shown_);
}

void EnvironmentOptionsDialog::showRememberedPage()
{
  showPage(optionPages_.contains(lastPage()) || lastPage() == QLatin1String("Color Schemes")
               ? lastPage()
               : (optionPages_.isEmpty() ? QString() : optionPages_.firstKey()));
}

void EnvironmentOptionsDialog::showEvent(QShowEvent *event)
{
  PageDialog::showEvent(event);
  fitToScreen();
}

void EnvironmentOptionsDialog::fitToScreen()
{
  QScreen *screen = this->screen();
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  // The frame's widths as the window system gives them once the dialog is
  // shown; before that, the title bar is allowed for.
  QRect frame = frameGeometry();
  QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                   frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
  if (margins.isNull())
    margins = QMargins(4, 30, 4, 4);
  const QSize room(area.width() - margins.left() - margins.right(), area.height() - margins.top() - margins.bottom());
  QSize size = this->size().boundedTo(room);
  if (size != this->size())
    resize(size.expandedTo(minimumSizeHint().boundedTo(room)));
  QRect wanted(pos(), this->size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
  if (wanted.right() > area.right())
    wanted.moveRight(area.right());
  if (wanted.bottom() > area.bottom())
    wanted.moveBottom(area.bottom());
  if (wanted.left() < area.left())
    wanted.moveLeft(area.left());
  if (wanted.top() < area.top())
    wanted.moveTop(area.top());
  if (wanted.topLeft() != pos())
    move(wanted.topLeft());
}

void EnvironmentOptionsDialog::update()
{
  acceptors_.clear();
  collectAcceptors(this, acceptors_);
  for (PropertyAcceptorInterface *acceptor : acceptors_)
    acceptor->apply();
}

void EnvironmentOptionsDialog::accept()
{
  lastPage() = currentPageName();
  PageDialog::accept();
  update();
  if (settings_)
    settings_->saveSettings();
}

void EnvironmentOptionsDialog::restoreChangedOptions()
{
  if (!settings_)
    return;
  bool changed = false;
  for (auto it = stored_.cbegin(); it != stored_.cend(); ++it) {
    EnvironmentPropertyValue *option = it.key();
    Settings *store = settings_->settingsFile(option->scope());
    const QString key = option->propertyClass()->name();
    const QString now = store->value(key, notSet);
    if (now == it.value())
      continue;
    if (it.value() == notSet)
      store->remove(key);
    else
      store->setValue(key, it.value());
    changed = true;
  }
  if (changed)
    settings_->invalidateCachedValues();
}

void EnvironmentOptionsDialog::reject()
{
  lastPage() = currentPageName();
  PageDialog::reject();
  restoreChangedOptions();
}
