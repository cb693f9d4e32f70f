#pragma once

#include "ProjectElement.h"
#include "ProjectLoadProgressInterface.h"
#include "ProjectSystem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Writes a text file, making its directory.
inline void writeFixture(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(text);
}

inline QByteArray readFixture(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records what a solution read reports, one entry per call, groups
// indented by their depth.
class RecordingProgress : public ProjectLoadProgressInterface
{
public:
  void beginGroup(const QString &text, int) override
  {
    events << QString(depth_ * 2, QLatin1Char(' ')) + text;
    ++depth_;
  }
  void endGroup() override { --depth_; }
  void addLine(const QString &text) override
  {
    events << QString(depth_ * 2, QLatin1Char(' ')) + QStringLiteral("| ") + text;
  }
  int depth() const override { return depth_; }
  void setProgress(int step, int total) override
  {
    steps << QString::number(step) + QLatin1Char('/') + QString::number(total);
  }

  QStringList events;
  QStringList steps;
  int depth_ = 0;
};

// The tree as text: one line per node, its element name, its attributes
// and the imported mark, indented by depth.
inline QString dumpTree(ProjectElement *node, int depth = 0)
{
  QString text = QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(node->tagName);
  for (auto at = node->attributeMap.constBegin(); at != node->attributeMap.constEnd(); ++at)
    text += QLatin1Char(' ') + at.key() + QStringLiteral("=") + at.value();
  if (node->imported)
    text += QStringLiteral(" [imported]");
  text += QLatin1Char('\n');
  for (ProjectElement *child = ProjectSystem::firstChild(node); child;
       child = ProjectSystem::nextSibling(child))
    text += dumpTree(child, depth + 1);
  return text;
}
