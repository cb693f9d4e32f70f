/*
 * Fills a type-to-narrow list with the solution's projects and reports the one clicked.
 * ProjectSource asks ProjectMatches anew on each call of matches(), and a click closes the chooser
 * before the project's key is emitted.
 */
#include "ProjectSelector.h"

#include "ProjectChooserRows.h"
#include "SearchBox.h"
#include "TolmListBox.h"

using ProjectChooserRows::matchOf;

namespace {

class ProjectSource : public MatchIterator
{
public:
  ProjectSource(ProjectSystem *system, std::function<QString()> active)
    : system_(system), active_(std::move(active))
  {
  }
  QList<MatchData> matches(const QString &key) override
  {
    QList<MatchData> list;
    const QList<ProjectMatchRow> rows = ProjectMatches::projects(system_, active_, key);
    // The index goes along with each row, counted from 0 in list order.
    for (int i = 0; i < rows.size(); ++i)
      list << matchOf(rows[i], i);
    return list;
  }

private:
  ProjectSystem *system_;
  std::function<QString()> active_;
};

} // namespace


ProjectSelector::ProjectSelector(ProjectSystem *system, std::function<QString()> activeProjectKey, QWidget *parent,
                                 bool popup)
  : ChoiceNarrowingWidget(new ProjectSource(system, std::move(activeProjectKey)), parent,
                          QStringLiteral("ProjectSelector"), popup ? 1 : 0)
{
  searchBox()->setPlaceholderText(QStringLiteral("Search Projects"));
  updateMatches(true);
}

MatchData ProjectSelector::currentMatch() const { return ProjectChooserRows::currentMatch(list()); }

void ProjectSelector::itemClicked(QListWidgetItem *item)
{
  auto *match = dynamic_cast<MatchListBoxItem *>(item);
  if (!match)
    return;
  // Copied before close(), so that the signal doesn't depend on the row still being there
  // afterwards.
  const QString key = match->match().secondText;
  close();
  emit projectSelected(key);
}

