// mungeas: renames the standard sections of an assembly listing in place.
//   mungeas <assembly-file> <code> <data> <zeroed> <constant>

#include "SectionRenamer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
  std::fprintf(stderr, "error: %s\n", message.toLocal8Bit().constData());
  return 1;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments().mid(1);
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: mungeas <assembly-file> <code-section> <data-section> <zeroed-section> "
                         "<constant-section>\n");
    return 1;
  }
  for (int i = 1; i < 5; ++i)
    if (!SectionRenamer::isValidName(args[i]))
      return fail(QStringLiteral("not a section name: \"%1\"").arg(args[i]));
  QFile in(args[0]);
  if (!in.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("cannot read %1: %2").arg(args[0], in.errorString()));
  const QByteArray bytes = in.readAll();
  in.close();
  if (bytes.contains('\0'))
    return fail(QStringLiteral("%1 is not an assembly listing").arg(args[0]));
  SectionRenamer renamer(args[1], args[2], args[3], args[4]);
  const QByteArray out = renamer.rename(QString::fromUtf8(bytes)).toUtf8();
  // Written beside the original and renamed over it, so a failure leaves the
  // listing as it was.
  QSaveFile save(args[0]);
  if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
    return fail(QStringLiteral("cannot write %1: %2").arg(args[0], save.errorString()));
  return 0;
}
