/*
 * Lists the source navigator's symbols that contain the typed text and jumps to the chosen one.
 * While the navigator has no index, a timer keeps calling checkIndex(), which sets the badge text
 * and, once the index is there, stops the timer and fills the list. A match carries only its row's
 * position in symbolRows(), so the matcher and itemClicked() must both number the rows through
 * that function.
 */
#include "GotoSymbolDialog.h"

#include "MatchIterator.h"
#include "SourceNavigatorWindow.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmListView.h"

#include <QHash>
#include <QTimerEvent>
#include <QTreeWidgetItemIterator>

namespace {

// The symbol rows of the navigator's list (not its category headings).
QList<QTreeWidgetItem *> symbolRows(SourceNavigatorWindow *navigator)
{
  QList<QTreeWidgetItem *> rows;
  if (!navigator)
    return rows;
  for (QTreeWidgetItemIterator it(navigator->listView()); *it; ++it)
    if ((*it)->parent())
      rows.append(*it);
  return rows;
}

// The name of a row without its parameter list.
QString shortName(const QString &text)
{
  const int open = text.indexOf(QLatin1Char('('));
  return open < 0 ? text : text.left(open);
}

// Symbols whose short name holds the typed text, any letter case.  A
// name that occurs once shows without its parameters; overloads keep them.
class SymbolMatcher : public MatchIterator
{
public:
  explicit SymbolMatcher(QPointer<SourceNavigatorWindow> *navigator) : navigator_(navigator) {}

  QList<MatchData> matches(const QString &key) override
  {
    QList<MatchData> found;
    const QList<QTreeWidgetItem *> rows = symbolRows(*navigator_);
    QHash<QString, int> counts;
    for (int i = 0; i < rows.size(); ++i) {
      const QString text = rows.at(i)->text(0);
      const QString name = shortName(text);
      // Only the name is lowered here, so the key has to arrive in lower case to match.
      const int at = name.toLower().indexOf(key);
      if (at < 0)
        continue;
      MatchData m;
      m.text = text;
      m.secondText = name;
      m.matchStart = at;
      m.matchLength = int(key.size());
      m.icon = rows.at(i)->icon(0).pixmap(16);
      m.value = i;
      found.append(m);
      ++counts[name];
    }
    // Rows with the same short name all match or all fail, so counting the matches is enough:
    // f(int) and f(char) keep their parameters, while a lone g(int) shows as g.
    for (MatchData &m : found)
      if (counts.value(m.secondText) == 1)
        m.text = m.secondText;
    return found;
  }

private:
  QPointer<SourceNavigatorWindow> *navigator_;
};

bool isIndexed(SourceNavigatorWindow *navigator)
{
  return navigator && navigator->state() == SourceNavigatorWindow::Indexed;
}

} // namespace

// The base class is built before navigator_, so the matcher is given the member's address and
// reads through it only when matches() runs.
GotoSymbolDialog::GotoSymbolDialog(SourceNavigatorWindow *navigator, bool solutionLoaded, QWidget *parent)
  : ChoiceNarrowingWidget(new SymbolMatcher(&navigator_), parent, QStringLiteral("GotoSymbolDialog"), 1),
    navigator_(navigator), solutionLoaded_(solutionLoaded)
{
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  lineEdit()->setPlaceholderText(tr("Search Symbols"));
  if (isIndexed(navigator_)) {
    setStatus(QString());
    updateMatches(true);
  } else {
    checkIndex();
    timer_ = startTimer(100);
  }
}

GotoSymbolDialog::~GotoSymbolDialog() = default;

void GotoSymbolDialog::setStatus(const QString &text)
{
  if (text == status_)
    return;
  status_ = text;
  lineEdit()->setBadge(text);
}

void GotoSymbolDialog::checkIndex()
{
  if (!solutionLoaded_ || !navigator_) {
    setStatus(tr("No project loaded"));
    return;
  }
  if (!isIndexed(navigator_)) {
    setStatus(tr("Not indexed"));
    return;
  }
  killTimer(timer_);
  timer_ = 0;
  setStatus(tr("No matches"));
  updateMatches(true);
}

void GotoSymbolDialog::timerEvent(QTimerEvent *event)
{
  if (event->timerId() == timer_)
    checkIndex();
  else
    ChoiceNarrowingWidget::timerEvent(event);
}

void GotoSymbolDialog::itemClicked(QListWidgetItem *listItem)
{
  auto *item = dynamic_cast<MatchListBoxItem *>(listItem);
  if (!item)
    return;
  // The index and the navigator are copied before close(), because WA_DeleteOnClose gives the
  // dialog up for deletion.
  const int index = item->match().value;
  QPointer<SourceNavigatorWindow> navigator = navigator_;
  close();
  const QList<QTreeWidgetItem *> rows = symbolRows(navigator);
  // The rows are collected afresh, so the navigator may have gone or its list may have become
  // shorter since the match was made.
  if (!navigator || index < 0 || index >= rows.size())
    return;
  navigator->listView()->setCurrentItem(rows.at(index));
  navigator->goToDefinition();
}
