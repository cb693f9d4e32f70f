#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// Helpers of the package tests: the independent archive script, files.
namespace PackagesTest
{
QString testData(const QString &name);
// Runs python3 with the script and arguments; the standard output.  A
// failing run fails the test (EXPECT) and returns an empty text.
QByteArray runPython(const QStringList &arguments, int *status = nullptr);
QJsonObject listArchive(const QString &path, int offset = 0);
// Writes a JSON spec and lets the script build the archive.
void forgeArchive(const QString &form, const QString &path, const QJsonObject &spec);
QByteArray readAll(const QString &path);
// The message of the HException the operation throws; empty when none.
QString errorOf(const std::function<void()> &operation);
void writeAll(const QString &path, const QByteArray &bytes);
}
