#pragma once

// The reference texts of programs from node, for differential tests.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs node's script over the programs (a JSON array in a file named by
// its first argument) and gives back the JSON array it writes.
inline QJsonArray nodeResults(const char *script, const QStringList &programs, QString &failure)
{
  QString node = QStringLiteral(MORVALEN_NODE);
  if (node.isEmpty() || !QFile::exists(node))
    node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) {
    failure = QStringLiteral("node is not installed: the reference answers cannot be computed");
    return {};
  }
  QTemporaryDir dir;
  QString input = dir.filePath(QStringLiteral("programs.json"));
  QFile f(input);
  f.open(QIODevice::WriteOnly);
  f.write(QJsonDocument(QJsonArray::fromStringList(programs)).toJson());
  f.close();
  QProcess process;
  process.start(node, {QStringLiteral("-e"), QString::fromLatin1(script), input});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    failure = QStringLiteral("node failed: ") + QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// The reference texts from node, one fresh global context per program.
inline QStringList nodeTexts(const QStringList &programs, QString &failure)
{
  const char *script =
    "const vm = require('vm'); const fs = require('fs');"
    "const programs = JSON.parse(fs.readFileSync(process.argv[1], 'utf8'));"
    "const out = programs.map(p => { try { return String(vm.runInNewContext(p)); }"
    " catch (e) { return 'error: ' + (e && e.name ? e.name : String(e)); } });"
    "process.stdout.write(JSON.stringify(out));";
  QStringList texts;
  for (const auto &v : nodeResults(script, programs, failure))
    texts.append(v.toString());
  return texts;
}

// The line node gives for the error each program ends with: the first
// frame of the thrown error's stack, or -1 where the program ends normally.
inline QList<int> nodeErrorLines(const QStringList &programs, QString &failure)
{
  const char *script =
    "const vm = require('vm'); const fs = require('fs');"
    "const programs = JSON.parse(fs.readFileSync(process.argv[1], 'utf8'));"
    "const out = programs.map(p => { try { vm.runInNewContext(p, {}, {filename: 'program.js'}); return -1; }"
    " catch (e) { const m = /program\\.js:(\\d+)/.exec(String(e && e.stack)); return m ? Number(m[1]) : 0; } });"
    "process.stdout.write(JSON.stringify(out));";
  QList<int> lines;
  for (const auto &v : nodeResults(script, programs, failure))
    lines.append(v.toInt());
  return lines;
}
