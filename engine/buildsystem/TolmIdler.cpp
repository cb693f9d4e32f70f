#include "TolmIdler.h"

#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "ProcessArray.h"
#include "ProjectSystem.h"
#include "TolmBuilder.h"

#include <poll.h>
#include <vector>

namespace {

BuildLogEvent *post(int type, BuildLogEvent *parent, int value = 0)
{
  auto *event = new BuildLogEvent;
  event->type = type;
  event->parent = parent;
  event->value = value;
  return BuildLogEventQueue::global().post(event);
}

} // namespace

TolmIdler::TolmIdler() = default;
TolmIdler::~TolmIdler() = default;

void TolmIdler::idle()
{
  TolmBuilder::processEvents();
}

void TolmIdler::beginProject(ProjectElement *node, const QString &title,
                             const QString &configuration, int stepCount)
{
  BuildLogEvent *group = post(BuildLogEvent::BeginGroup, nullptr, 0x14000);
  group->text = title;
  group->node = node;
  group->configuration = configuration;
  groups_.append({node, configuration, group});
  post(BuildLogEvent::SetStepCount, group, stepCount);
}

void TolmIdler::projectStepDone(ProjectElement *node, const QString &configuration)
{
  post(BuildLogEvent::StepDone, findGroup(node, configuration));
}

void TolmIdler::endProject(ProjectElement *node, const QString &configuration)
{
  BuildLogEvent *event = post(BuildLogEvent::EndGroup, findGroup(node, configuration));
  event->node = node;
  event->configuration = configuration;
  for (int i = 0; i < groups_.size(); ++i)
    if (groups_[i].node == node && groups_[i].configuration == configuration) {
      groups_.removeAt(i);
      break;
    }
}

BuildLogEvent *TolmIdler::findGroup(ProjectElement *node, const QString &configuration)
{
  for (ProjectElement *at = node; at; at = ProjectSystem::parent(at))
    for (const OpenGroup &open : std::as_const(groups_))
      if (open.node == at && open.configuration == configuration)
        return open.group;
  return nullptr;
}

void TolmIdler::clear()
{
  groups_.clear();
}

void TolmIdler::idleWhileBusy(int count, Builder *const *builders)
{
  ProcessArray running(count > 0 ? count : 1);
  for (int i = 0; i < count; ++i)
    if (auto *builder = dynamic_cast<TolmBuilder *>(builders[i]))
      if (builder->isRunning())
        running.add(builder);
  if (running.count() > 0) {
    // All children at once: one wait, woken by the first that has output
    // or ends (its pipes close).
    std::vector<struct pollfd> fds;
    for (int i = 0; i < running.count(); ++i)
      for (int s = 0; s < 2; ++s) {
        const int fd = running.at(i)->pipeDescriptor(s);
        if (fd >= 0)
          fds.push_back({fd, POLLIN, 0});
      }
    if (!fds.empty())
      ::poll(fds.data(), nfds_t(fds.size()), 100);
  }
  idle();
}
