#pragma once
// A generated solution for the large-tree picture and the bench: projects
// with a static "Source Files" folder and a dynamic folder over a
// directory of files (half of them in a subdirectory, read recursively).

#include <QDir>
#include <QFile>
#include <QString>

// Writes directory/large.kqp and its files; returns the solution file.
inline QString writeLargeSolution(const QString &directory, int projects, int staticFiles, int dynamicFiles)
{
  QString xml = "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"large\" target=\"8\" version=\"2\">\n";
  for (int p = 0; p < projects; ++p) {
    const QString name = QString("module%1").arg(p, 2, 10, QLatin1Char('0'));
    xml += "  <project Name=\"" + name + "\">\n";
    xml += "    <configuration Name=\"Common\" arm_core_type=\"Cortex-M3\" project_type=\"Library\" />\n";
    xml += "    <folder Name=\"Source Files\" filter=\"c;h\">\n";
    for (int f = 0; f < staticFiles; ++f)
      xml += QString("      <file file_name=\"%1/src/%1_%2.c\" />\n").arg(name).arg(f, 3, 10, QLatin1Char('0'));
    xml += "    </folder>\n";
    xml += "    <folder Name=\"Generated\" path=\"" + name + "/gen\" filter=\"*.c;*.h\" recurse=\"Yes\" />\n";
    xml += "  </project>\n";
    const QString gen = directory + "/" + name + "/gen";
    QDir().mkpath(gen + "/tables");
    for (int f = 0; f < dynamicFiles; ++f) {
      QFile file(QString("%1/%2gen_%3.%4")
                     .arg(gen, f % 2 ? QString("tables/") : QString())
                     .arg(f, 3, 10, QLatin1Char('0'))
                     .arg(f % 3 ? "c" : "h"));
      file.open(QIODevice::WriteOnly);
    }
  }
  xml += "  <configuration Name=\"Debug\" />\n  <configuration Name=\"Release\" />\n</solution>\n";
  const QString path = directory + "/large.kqp";
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(xml.toUtf8());
  return path;
}
