#include "KeyboardMapDialog.h"

#include "Actions.h"
#include "GUIBuilder.h"
#include "TolmAction.h"
#include "TolmFrame.h"
#include "TolmListView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Text and attribute escaping for the report.  The middle dot is written
// as a character reference: XML knows no "&middot;" entity.
QString escapeXml(const QString &text)
{
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
    case '&': out += QLatin1String("&amp;"); break;
    case '>': out += QLatin1String("&gt;"); break;
    case '<': out += QLatin1String("&lt;"); break;
    case '"': out += QLatin1String("&quot;"); break;
    case '\'': out += QLatin1String("&apos;"); break;
    case 0xb7: out += QLatin1String("&#183;"); break;
    default: out += c;
    }
  }
  return out;
}

// The commands of the table in creation order, then actions that other
// code made children of the table.
QList<TolmAction *> commandsOf(Actions *actions)
{
  if (!actions)
    return {};
  QList<TolmAction *> list = actions->all();
  for (QObject *child : actions->children())
    if (auto *action = qobject_cast<TolmAction *>(child); action && !list.contains(action))
      list.append(action);
  return list;
}

// The map's list: typing a command's name selects its row. The rows'
// commands are indented by two blanks, which the typed text skips.
class KeyboardMapListView : public TolmListView
{
public:
  using TolmListView::TolmListView;

  void keyboardSearch(const QString &search) override
  {
    if (search.isEmpty()) {
      typed_.clear();
      return;
    }
    // Keys typed within the input interval make one search; after a pause
    // a new one starts.
    if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval())
      typed_.clear();
    typed_ += search;
    typedAt_.start();
    const int count = topLevelItemCount();
    if (count == 0)
      return;
    const int current = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    // The same key again moves on to the next row it starts; otherwise
    // the search goes on from the current row.
    const bool repeated = typed_.size() > 1 && typed_.count(typed_.at(0)) == typed_.size();
    const QString wanted = repeated ? typed_.left(1) : typed_;
    const int from = current < 0 ? 0 : (repeated || typed_.size() == 1 ? current + 1 : current);
    for (int i = 0; i < count; ++i) {
      QTreeWidgetItem *row = topLevelItem((from + i) % count);
      if (row->isHidden() || !row->text(0).trimmed().startsWith(wanted, Qt::CaseInsensitive))
        continue;
      setCurrentItem(row);
      scrollToItem(row);
      return;
    }
  }

private:
  QString typed_;
  QElapsedTimer typedAt_;
};

} // namespace

KeyboardMapDialog::KeyboardMapDialog(QWidget *parent, Actions *actions)
  : TolmDialog(parent, QString(), true, QStringLiteral("Keyboard Map Dialog"), QSize(700, 450),
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
    actions_(actions ? actions : Actions::instance())
{
  setMinimumSize(700, 450);
  setCaption(QStringLiteral("Keyboard Map"));

  auto *mainLayout = new QHBoxLayout(mainFrame());
  mainLayout->setContentsMargins(8, 8, 8, 8);
  mainLayout->setSpacing(6);
  list_ = new KeyboardMapListView(mainFrame(), QStringLiteral("keyboard-map-listview:flat"));
  list_->setFrameStyle(QFrame::Box | QFrame::Plain);
  list_->setLineWidth(1);
  list_->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Menu"), QStringLiteral("Keys"),
                          QStringLiteral("Description")});
  list_->header()->setStretchLastSection(true);
  list_->header()->setSortIndicatorShown(true);
  list_->setAllColumnsShowFocus(true);
  list_->setRootIsDecorated(false);
  mainLayout->addWidget(list_);

  auto *buttons = new QHBoxLayout(buttonFrame());
  buttons->setContentsMargins(8, 8, 8, 8);
  buttons->setSpacing(5);
  buttons->addStretch();
  auto *reportButton = new QPushButton(QStringLiteral("Report"), buttonFrame());
  auto *closeButton = new QPushButton(QStringLiteral("Close"), buttonFrame());
  closeButton->setObjectName(QStringLiteral("close"));
  reportButton->setObjectName(QStringLiteral("report"));
  closeButton->setDefault(true);
  auto *closeKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), this);
  connect(closeKey, &QShortcut::activated, this, &QDialog::accept);
  buttons->addWidget(reportButton);
  buttons->addWidget(closeButton);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(reportButton, &QPushButton::clicked, this, &KeyboardMapDialog::generateReport);
  // Typing a command's name goes to the list as soon as the dialog opens.
  list_->setFocus(Qt::OtherFocusReason);

  list_->setSortingEnabled(false);
  for (TolmAction *action : commandsOf(actions_)) {
    const QString name = action->objectName();
    if (name == QLatin1String("unnamed") || name.startsWith(QLatin1Char('(')))
      continue;
    // The command as the user knows it (its text); its internal name is the
    // row's tool tip.
    QString shown = action->text();
    shown.remove(QLatin1Char('&'));
    shown.remove(QStringLiteral("..."));
    shown = shown.trimmed();
    const QString command = QStringLiteral("  ") + (shown.isEmpty() ? name : shown);
    const QString menu = GUIBuilder::menuPath(action);
    const auto addRow = [&](const QKeySequence &keys) {
      auto *row = new QTreeWidgetItem(list_, {command, menu, keys.toString(QKeySequence::NativeText),
                                              action->statusTip()});
      row->setToolTip(0, name);
    };
    if (!action->alternateAccel().isEmpty())
      addRow(action->alternateAccel());
    addRow(action->accel());
  }
  list_->setSortingEnabled(true);
  list_->sortItems(0, Qt::AscendingOrder);
  // Command and Menu as wide as their texts but no wider than 200 pixels
  // each (longer texts are elided), so that at the dialog's default width
  // Keys and Description stay in view.
  for (int c = 0; c < 3; ++c) {
    list_->resizeColumnToContents(c);
    if (c < 2)
      list_->setColumnWidth(c, std::min(list_->columnWidth(c), 200));
  }
}

QString KeyboardMapDialog::report() const
{
  QString text;
  for (TolmAction *action : commandsOf(actions_)) {
    if (action->objectName() == QLatin1String("unnamed") && action->statusTip().isEmpty())
      continue;
    text += QStringLiteral("<item name=\"%1\">\n").arg(escapeXml(action->objectName()));
    text += QStringLiteral("  <menu>") + escapeXml(action->menuTextTemplate()) + QStringLiteral("</menu>\n");
    text += QStringLiteral("  <text>") + escapeXml(action->labelText()) + QStringLiteral("</text>\n");
    text += QStringLiteral("  <tip>") + escapeXml(action->statusTip()) + QStringLiteral("</tip>\n");
    text += QStringLiteral("</item>\n");
  }
  return text;
}

void KeyboardMapDialog::generateReport() { QApplication::clipboard()->setText(report()); }
