/*
 * Checks the search lists for projects, configurations and project templates against small
 * solutions built in code and one XML fixture. The tests flatten match entries to text through
 * lines(), so one string comparison covers text, match position, length and note. The project and
 * configuration iterators are kept while the system changes, which shows that match() answers from
 * its current state.
 */
#include "ConfigurationIterator.h"
#include "ProjectElement.h"
#include "ProjectIterator.h"
#include "ProjectTemplates.h"
#include "PunctuationProvider.h"
#include "SolutionFixtures.h"
#include "TemplateMatchIterator.h"
#include "TestProjectSystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList lines(const QList<MatchEntry> &entries)
{
  QStringList result;
  for (const MatchEntry &e : entries)
    result << QStringLiteral("%1@%2+%3%4").arg(e.text).arg(e.matchStart).arg(e.matchLength)
                  .arg(e.note.isEmpty() ? QString() : " [" + e.note + "]");
  return result;
}

TEST(Search, ProjectsAreFoundByTheirNameAndShownWithTheirSolutions)
{
  TestProjectSystem system;
  QTemporaryDir dir;
  ProjectElement *top = system.newSolution("Top", dir.path());
  system.newProject(top, "Blinky", dir.path(), "Executable");
  auto *s1 = new ProjectElement("solution");
  ProjectSystem::setName(s1, "S1");
  ProjectSystem::appendChild(top, s1);
  auto *s2 = new ProjectElement("solution");
  ProjectSystem::setName(s2, "S2");
  ProjectSystem::appendChild(s1, s2);
  system.newProject(s2, "Deep", dir.path(), "Library");
  system.reindex();
  ASSERT_EQ(system.projectNames(), (QStringList{"Blinky", "Deep(S1,S2)"}));

  ProjectIterator projects(&system, [] { return QStringLiteral("Blinky"); });
  EXPECT_EQ(lines(projects.match("")),
            (QStringList{"Blinky@0+0 [Active]", "Deep in S1 > S2@0+0"}));
  // The search ignores case and positions count from zero: "EE" is found in "Deep" at 1, length 2.
  // The next check shows that the solution names in the shown text are not searched.
  EXPECT_EQ(lines(projects.match("EE")), QStringList{"Deep in S1 > S2@1+2"});
  EXPECT_TRUE(projects.match("S1").isEmpty());
  const QList<MatchEntry> deep = projects.match("deep");
  ASSERT_EQ(deep.size(), 1);
  EXPECT_EQ(deep[0].key, "Deep(S1,S2)");
  // The index counts in the full project list, where "Deep" is second, not among the matches
  // returned.
  EXPECT_EQ(deep[0].index, 1);

  system.newConfiguration(top, "Release");
  system.newConfiguration(top, "Debug");
  // The hidden configuration has to stay out of the listing below.
  system.setAttribute(system.newConfiguration(top, "Base"), "hidden", "Yes");
  ProjectSystem::rebuildInheritedConfigurations(top);
  ConfigurationIterator configurations(&system, [] { return nullptr; });
  EXPECT_EQ(lines(configurations.match("")), (QStringList{"Debug@0+0", "Release@0+0"}));
  EXPECT_EQ(lines(configurations.match("LEA")), QStringList{"Release@2+3"});

  system.closeSolution();
  EXPECT_TRUE(projects.match("").isEmpty());
  EXPECT_EQ(lines(configurations.match("")), QStringList{"Common@0+0"});
}

TEST(Search, TemplatesAreFoundByNameOrDescription)
{
  QTemporaryDir dir;
  writeFixture(dir.path() + "/t.xml",
               "<p><project template_name=\"Blinky\" description=\"Toggles an LED\"/>"
               "<project template_name=\"Empty\" description=\"Nothing inside\"/></p>");
  TestProjectSystem system;
  ProjectTemplates templates(dir.path() + "/t.xml");
  QStringList names = {"Blinky", "Empty", "Gone"};
  TemplateMatchIterator iterator(&templates, &names);
  PunctuationProvider::setPlainPunctuation();
  // "Blinky -- " takes ten characters and "Toggles an " eleven, so the match in the description
  // starts at 21.
  EXPECT_EQ(lines(iterator.match("led")), QStringList{"Blinky -- Toggles an LED@21+3"});
  EXPECT_EQ(lines(iterator.match("")),
            (QStringList{"Blinky -- Toggles an LED@0+0", "Empty -- Nothing inside@0+0",
                         "Gone -- @0+0"}));
  PunctuationProvider::global().setTypographic(true);
  const QList<MatchEntry> typographic = iterator.match("GONE");
  // Plain punctuation is restored before the assertions, since a failing ASSERT leaves the test at
  // once and the setting is shared through global().
  PunctuationProvider::setPlainPunctuation();
  ASSERT_EQ(typographic.size(), 1);
  EXPECT_EQ(typographic[0].text, QString::fromUtf8("Gone \u2014 "));
  EXPECT_EQ(typographic[0].name, "Gone");
}

} // namespace
