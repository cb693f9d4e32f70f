#pragma once

#include "ScriptTestSupport.h"

#include "ESObject.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// One row of a host object's expected method table.
struct ExpectedMethod
{
  QString name, fullName, help;
  int length, index;
};

// The rows for one object from a table file of tab-separated lines: object,
// method, full name, length, index, help (empty for none).
inline QList<ExpectedMethod> expectedMethods(const QString &tableFile, const QString &object)
{
  QList<ExpectedMethod> rows;
  QFile file(tableFile);
  if (!file.open(QIODevice::ReadOnly))
    return rows;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('#')))
      continue;
    const QStringList cells = line.split(QLatin1Char('\t'));
    if (cells.size() == 6 && cells[0] == object)
      rows.append({cells[1], cells[2], cells[5], cells[3].toInt(), cells[4].toInt()});
  }
  return rows;
}

// Checks that the global binding is hidden from enumeration and that the
// object holds exactly the table's methods with their lengths, indexes, full
// names and help texts.
// extra: the object's own properties besides its methods.
inline void expectMethodTable(ESContext *c, const char *globalName, const QList<ExpectedMethod> &rows, int extra = 0)
{
  SCOPED_TRACE(globalName);
  ASSERT_FALSE(rows.isEmpty());
  ESAtom *name = internAtom(QString::fromLatin1(globalName));
  const ESProperty *binding = c->globalObject->ownProperty(name);
  ASSERT_NE(binding, nullptr);
  EXPECT_TRUE(binding->flags & ES_DONTENUM);
  ASSERT_TRUE(binding->value.isObject());
  ESObject *object = binding->value.object;
  EXPECT_EQ(object->prototype, c->objectPrototype);
  EXPECT_EQ(object->properties.size(), size_t(rows.size() + extra));
  for (const ExpectedMethod &row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    const ESProperty *p = object->ownProperty(internAtom(row.name));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->value.isObject());
    ESObject *f = p->value.object;
    EXPECT_EQ(f->prototype, c->functionPrototype);
    EXPECT_EQ(f->methodIndex, row.index);
    EXPECT_EQ(toString(c, f->value), row.fullName);
    EXPECT_EQ(toString(c, c->getProperty(f, esAtoms().length)), QString::number(row.length));
    const ESValue help = c->getProperty(f, esAtoms().help);
    if (row.help.isEmpty())
      EXPECT_TRUE(help.isUndefined());
    else
      EXPECT_EQ(toString(c, help), row.help);
  }
}

// Standard output of a tool run to its end.
inline QByteArray toolOutput(const QString &program, const QStringList &arguments)
{
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000))
    return QByteArray();
  return process.readAllStandardOutput();
}

inline QByteArray fileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A quoted script string literal of a text.
inline QString quoted(const QString &text)
{
  QString out = QStringLiteral("'");
  for (QChar ch : text) {
    if (ch == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
      continue;
    }
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    out += ch;
  }
  return out + QLatin1Char('\'');
}

// A program made from paths and the text its completion must print as.
struct TextCase
{
  QString source;
  const char *expected;
};

#include <csignal>
#include <sys/resource.h>

// Lowers this process's file-size limit for a test: a write past it fails
// (EFBIG) as one onto a full disk fails (ENOSPC).
struct FileSizeLimit
{
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;
  struct rlimit saved;
  void (*previousHandler)(int);
};
