#include "ConfigurationSelector.h"

#include "ProjectChooserRows.h"
#include "SearchBox.h"
#include "TolmListBox.h"

using ProjectChooserRows::matchOf;

namespace {

class ConfigurationSource : public MatchIterator
{
public:
  ConfigurationSource(ProjectSystem *system, std::function<ProjectElement *()> active)
    : system_(system), active_(std::move(active))
  {
  }
  QList<MatchData> matches(const QString &key) override
  {
    QList<MatchData> list;
    const QList<ProjectMatchRow> rows = ProjectMatches::configurations(system_, active_, key);
    for (int i = 0; i < rows.size(); ++i)
      list << matchOf(rows[i], i);
    return list;
  }

private:
  ProjectSystem *system_;
  std::function<ProjectElement *()> active_;
};

} // namespace

ConfigurationSelector::ConfigurationSelector(ProjectSystem *system, std::function<ProjectElement *()> activeProject,
                                             const QString &current, QWidget *parent, bool popup)
  : ChoiceNarrowingWidget(new ConfigurationSource(system, std::move(activeProject)), parent,
                          QStringLiteral("ConfigurationSelector"), popup ? 1 : 0)
{
  searchBox()->setPlaceholderText(QStringLiteral("Search Build Configurations"));
  updateMatches(true);
  for (int row = 0; row < list()->count(); ++row)
    if (auto *item = dynamic_cast<MatchListBoxItem *>(list()->item(row)); item && item->match().text == current)
      list()->setCurrentRow(row);
}

MatchData ConfigurationSelector::currentMatch() const { return ProjectChooserRows::currentMatch(list()); }

void ConfigurationSelector::itemClicked(QListWidgetItem *item)
{
  auto *match = dynamic_cast<MatchListBoxItem *>(item);
  if (!match)
    return;
  const QString name = match->match().text;
  close();
  emit configurationSelected(name);
}
