#include "ProjectChooserRows.h"

#include "ProjectIcons.h"
#include "TolmListBox.h"

namespace {

QPixmap iconNamed(const QString &name)
{
  return ProjectIcons::pixmap(name == QLatin1String("configuration") ? ProjectIcons::Configuration
                                                                     : ProjectIcons::Project);
}

} // namespace

MatchData ProjectChooserRows::matchOf(const ProjectMatchRow &row, int index)
{
  MatchData m;
  m.text = row.text;
  m.secondText = row.key;
  m.matchStart = row.matchStart < 0 ? 0 : row.matchStart;
  m.matchLength = row.matchLength;
  m.badge = row.note;
  m.icon = iconNamed(row.icon);
  m.value = index;
  return m;
}

MatchData ProjectChooserRows::currentMatch(const TolmListBox *list)
{
  if (auto *item = dynamic_cast<MatchListBoxItem *>(list->currentItem()))
    return item->match();
  MatchData none;
  none.matchStart = -1;
  return none;
}

