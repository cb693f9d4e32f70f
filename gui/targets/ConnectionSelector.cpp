#include "ConnectionSelector.h"

#include "SearchBox.h"
#include "TargetDefinitionList.h"
#include "TargetIcons.h"
#include "TargetInterface.h"
#include "TargetWindow.h"
#include "TolmListBox.h"

namespace {

// The Targets window's rows whose names hold the typed text, in list order.
class ConnectionIterator : public MatchIterator
{
public:
  explicit ConnectionIterator(TargetWindow *window) : window_(window) {}
  QList<MatchData> matches(const QString &key) override
  {
    QList<MatchData> list;
    if (!window_)
      return list;
    TargetDefinitionList &targets = window_->targets();
    for (int row = 0; row < targets.count(); ++row) {
      const QString name = targets.at(row).name;
      const int at = int(name.toLower().simplified().indexOf(key));
      if (!key.isEmpty() && at < 0)
        continue;
      MatchData m;
      m.text = name;
      m.matchStart = key.isEmpty() ? 0 : at;
      m.matchLength = key.isEmpty() ? 0 : int(key.size());
      m.value = row;
      m.badge = window_->badgeText(row);
      m.icon = targets.at(row).favourite ? TargetIcons::favourite()
                                         : TargetIcons::target(targets.at(row).target->isConnected());
      list << m;
    }
    return list;
  }

private:
  TargetWindow *window_;
};

} // namespace

ConnectionSelector::ConnectionSelector(TargetWindow *window, QWidget *parent, bool popup)
  : ChoiceNarrowingWidget(new ConnectionIterator(window), parent, QStringLiteral("ConnectionSelector"), popup ? 1 : 0),
    window_(window)
{
  searchBox()->setPlaceholderText(QStringLiteral("Search Target Connections"));
  setFixedWidth(370);
  updateMatches(true);
}

void ConnectionSelector::itemClicked(QListWidgetItem *item)
{
  auto *match = dynamic_cast<MatchListBoxItem *>(item);
  if (!match)
    return;
  const int row = match->match().value;
  if (isPopup())
    close();
  if (window_)
    window_->connectTargetInterfaceByIndex(row);
}
