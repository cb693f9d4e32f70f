#include "Builder.h"

#include "ProjectSystem.h"

#include <QFile>

Builder::Builder() = default;
Builder::~Builder() = default;

BuildLogEvent *Builder::beginGroup(ProjectElement *, const QString &, const QString &, int)
{
  return nullptr;
}

void Builder::endGroup(ProjectElement *, const QString &) {}
void Builder::beginNode(ProjectElement *, const QString &) {}
void Builder::setStepCount(ProjectElement *, const QString &, int count) { stepCount = count; }
void Builder::runCommand(const QString &, const QStringList &, const QString &) {}
void Builder::startCommand(const QString &, const QStringList &, const QString &) {}
void Builder::afterCommands(const std::function<void(Builder *)> &action)
{
  action(this);
}
bool Builder::poll() { return false; }
void Builder::nextStep() {}
void Builder::error(const QString &) {}
void Builder::warning(const QString &) {}
void Builder::note(const QString &) {}
void Builder::message(const QString &) {}
void Builder::status(const QString &) {}
void Builder::terminate() {}
DiagnosticParser *Builder::diagnosticParser() { return nullptr; }
void Builder::pushGroup(BuildLogEvent *) {}

void Builder::dropStepRecord(const QString &file)
{
  if (!showsOnly && !file.isEmpty())
    QFile::remove(file);
}

void Builder::storeStepRecord(const QString &file, const QByteArray &record)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (showsOnly || file.isEmpty() || (system && (system->buildFailed || system->terminateRequested)))
    return;
  // Written in place, without waiting for the disk: a record cut short
  // (a crash mid-write) only differs from the next plan, which rebuilds.
  QFile out(file);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(record) != record.size()) {
    out.close();
    QFile::remove(file);
  }
}

QString Builder::shellWords(const QStringList &arguments)
{
  QString text;
  for (const QString &word : arguments) {
    if (!text.isEmpty())
      text += QLatin1Char(' ');
    bool plain = !word.isEmpty();
    for (const QChar c : word) {
      const ushort u = c.unicode();
      const bool safe = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '_' || u == '.' || u == '/' || u == ',' || u == '+' ||
                        u == ':' || u == '@' || u == '%' || u == '=' || u >= 0x80;
      if (!safe) {
        plain = false;
        break;
      }
    }
    if (plain) {
      text += word;
      continue;
    }
    text += QLatin1Char('\'');
    for (const QChar c : word) {
      if (c == QLatin1Char('\''))
        text += QStringLiteral("'\\''");
      else
        text += c;
    }
    text += QLatin1Char('\'');
  }
  return text;
}
