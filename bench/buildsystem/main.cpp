// zephbuild beside ninja on the same build: a generated Cortex-M3 solution
// of 200 C files (ten shared headers, the start-up code, a memory map and
// a section placement), and a build.ninja that runs exactly the commands
// `zephbuild -show` lists for it, with the compiler's dependency files.
// Each side builds in its own copy of the sources; the figures are the
// full build, the no-op build and the builds after touching one source
// file and one header (the best and the median of several fresh
// processes), at the same job
// count; then the same for a solution of three projects (two libraries and
// a program).  The no-op build is also timed with the records of unchanged
// builds turned off, so that the engine's own figure shows beside the
// launcher's.
//
//   bench_build [files] [jobs]
//   bench_build --generate DIR [files]   only writes the solution into DIR
//   bench_build --generate-libraries DIR only writes the three-project solution
//   bench_build --ninja DIR              writes DIR/build.ninja for the solution
//                                        in DIR (from the -show listing)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int headerCount = 10;

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(text);
}

QByteArray number(int n)
{
  return QByteArray::number(n);
}

QByteArray headerName(int g)
{
  return "h" + number(g).rightJustified(2, '0') + ".h";
}

QByteArray sourceName(int i)
{
  return "f" + number(i).rightJustified(3, '0') + ".c";
}

void generate(const QString &dir, int files, const QString &sample)
{
  QDir().mkpath(dir);
  for (const char *name : {"startup.s", "memory_map.xml", "placement.xml"})
    QFile::copy(sample + "/" + name, dir + "/" + name);
  writeFile(dir + "/include/common.h",
            "#ifndef COMMON_H\n#define COMMON_H\nstruct item { int a; int b; char name[16]; };\n"
            "void write_text(const char *text);\n#endif\n");
  for (int g = 0; g < headerCount; ++g)
    writeFile(dir + "/include/" + headerName(g),
              "#include \"common.h\"\nstatic inline int grp" + number(g) + "(int x) { return x * " + number(g + 3) +
                  "; }\n");
  QByteArray main = "#include \"common.h\"\n";
  QByteArray fileNodes;
  for (int i = 0; i < files; ++i) {
    const int g = i % headerCount;
    writeFile(dir + "/src/" + sourceName(i),
              "#include \"" + headerName(g) + "\"\nint work" + number(i) +
                  "(int n)\n{\n  struct item it = {0, 0, {0}};\n  int s = 0;\n"
                  "  for (int k = 0; k < n; ++k) {\n    it.a = grp" + number(g) + "(k);\n    it.b = it.a / 2;\n"
                  "    it.name[k % 16] = (char)it.b;\n    s += it.a + it.name[k % 16];\n  }\n  return s;\n}\n");
    main += "int work" + number(i) + "(int);\n";
    fileNodes += "      <file file_name=\"src/" + sourceName(i) + "\" />\n";
  }
  main += "int main(void)\n{\n  long t = 0;\n";
  for (int i = 0; i < files; ++i)
    main += "  t += work" + number(i) + "(10);\n";
  main += "  write_text(\"done\\n\");\n  return (int)(t & 0x7f);\n}\n";
  writeFile(dir + "/src/main.c", main);
  writeFile(dir + "/bench.kqp",
            "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"bench\" target=\"8\" version=\"2\">\n"
            "  <project Name=\"bench\">\n    <configuration Name=\"Common\" arm_core_type=\"Cortex-M3\" "
            "arm_instruction_set=\"Thumb\" link_include_standard_libraries=\"No\" project_type=\"Executable\" "
            "build_intermediate_directory=\"obj\" build_output_directory=\"out\" "
            "c_user_include_directories=\"include\" gcc_optimization_level=\"Level 1\" />\n"
            "    <folder Name=\"Source Files\">\n" +
                fileNodes +
                "      <file file_name=\"src/main.c\" />\n      <file file_name=\"startup.s\" />\n"
                "      <file file_name=\"memory_map.xml\" />\n      <file file_name=\"placement.xml\" />\n"
                "    </folder>\n  </project>\n  <configuration Name=\"Release\" />\n</solution>\n");
}

// Three projects: a C library of 120 files in a dynamic folder, a C++
// library of 60 files and an 80-file program using both, over a graph of
// 40 headers that include one another.
void generateLibraries(const QString &dir, const QString &sample)
{
  QDir().mkpath(dir);
  for (const char *name : {"startup.s", "memory_map.xml", "placement.xml"})
    QFile::copy(sample + "/" + name, dir + "/" + name);
  const int headers = 40;
  for (int k = 0; k < headers; ++k) {
    QByteArray h = "#ifndef G" + number(k) + "_H\n#define G" + number(k) + "_H\n";
    if (k > 0)
      h += "#include \"g" + number(k / 2).rightJustified(2, '0') + ".h\"\n";
    if (k > 2)
      h += "#include \"g" + number((k * 7) % k).rightJustified(2, '0') + ".h\"\n";
    h += "static inline int g" + number(k) + "(int x) { return x * " + number(k + 3) + " + " +
         number(k) + "; }\n#endif\n";
    writeFile(dir + "/include/g" + number(k).rightJustified(2, '0') + ".h", h);
  }
  auto header = [](int i) { return "#include \"g" + number(i % 40).rightJustified(2, '0') + ".h\"\n"; };
  for (int i = 0; i < 120; ++i)
    writeFile(dir + "/clib/c" + number(i).rightJustified(3, '0') + ".c",
              header(i) + "int cwork" + number(i) + "(int n)\n{\n  int s = 0;\n  for (int k = 0; k < n; ++k)\n"
                          "    s += g" + number(i % 40) + "(k) ^ (s >> 2);\n  return s;\n}\n");
  QByteArray cppFiles;
  for (int i = 0; i < 60; ++i) {
    const QByteArray name = "cpplib/p" + number(i).rightJustified(2, '0') + ".cpp";
    writeFile(dir + "/" + name,
              header(i * 3) + "namespace {\nstruct Acc\n{\n  Acc() : total(0) {}\n  int total;\n  void add(int v) { total += v * " +
                  number(i + 1) + "; }\n};\n}\nextern \"C\" int pwork" + number(i) +
                  "(int n)\n{\n  Acc a;\n  for (int k = 0; k < n; ++k)\n    a.add(g" + number((i * 3) % 40) +
                  "(k));\n  return a.total;\n}\n");
    cppFiles += "    <file file_name=\"" + name + "\" />\n";
  }
  QByteArray appFiles, main = "int main(void)\n{\n  long t = 0;\n", declarations;
  for (int i = 0; i < 80; ++i) {
    const QByteArray name = "app/a" + number(i).rightJustified(2, '0') + ".c";
    writeFile(dir + "/" + name, header(i * 5) + "int cwork" + number(i) + "(int);\nint pwork" + number(i % 60) +
                                    "(int);\nint awork" + number(i) + "(int n)\n{\n  return cwork" + number(i) +
                                    "(n) + pwork" + number(i % 60) + "(n) + g" + number((i * 5) % 40) + "(n);\n}\n");
    appFiles += "    <file file_name=\"" + name + "\" />\n";
    declarations += "int awork" + number(i) + "(int);\n";
    main += "  t += awork" + number(i) + "(4);\n";
  }
  for (int i = 80; i < 120; ++i)
    main += "  { int cwork" + number(i) + "(int); t += cwork" + number(i) + "(2); }\n";
  writeFile(dir + "/app/main.c", declarations + main + "  return (int)(t & 0x7f);\n}\n");
  const QByteArray core = "arm_core_type=\"Cortex-M4\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\" "
                          "c_user_include_directories=\"include\" gcc_optimization_level=\"Level 1\" ";
  auto places = [](const char *project) {
    return QByteArray("build_intermediate_directory=\"obj/") + project + "\" build_output_directory=\"out/" +
           project + "\" ";
  };
  writeFile(dir + "/bench.kqp",
            "<!DOCTYPE Sarnel_Project_File>\n<solution Name=\"libs\" target=\"8\" version=\"2\">\n"
            "  <project Name=\"clib\">\n    <configuration Name=\"Common\" " + core + places("clib") +
                "project_type=\"Library\" />\n"
                "    <folder Name=\"clib\" filter=\"*.c\" path=\"clib\" recurse=\"No\" />\n  </project>\n"
                "  <project Name=\"cpplib\">\n    <configuration Name=\"Common\" " + core + places("cpplib") +
                "project_type=\"Library\" />\n" + cppFiles + "  </project>\n"
                "  <project Name=\"app\">\n    <configuration Name=\"Common\" " + core + places("app") +
                "link_include_standard_libraries=\"No\" project_dependencies=\"clib;cpplib\" "
                "project_type=\"Executable\" />\n" + appFiles +
                "    <file file_name=\"app/main.c\" />\n    <file file_name=\"startup.s\" />\n"
                "    <file file_name=\"memory_map.xml\" />\n    <file file_name=\"placement.xml\" />\n"
                "  </project>\n  <configuration Name=\"Release\" />\n</solution>\n");
}

struct Run
{
  double ms = 0; // wall-clock milliseconds, to a microsecond
  int status = -1;
  QByteArray out;
};

Run timed(const QString &program, const QStringList &args, const QString &wd,
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
  QProcess p;
  p.setWorkingDirectory(wd);
  p.setProcessEnvironment(environment);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  p.waitForFinished(-1);
  Run r;
  r.ms = double(t.nsecsElapsed()) / 1e6;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAll();
  if (r.status != 0)
    std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), r.out.constData());
  return r;
}

QByteArray ninjaEscaped(const QString &text)
{
  QString t = text;
  t.replace('$', "$$");
  return t.toUtf8();
}

// The words of a listed command line, as a POSIX shell reads them (plain
// words and single-quoted parts, as zephbuild writes them).
QStringList shellWords(const QString &line)
{
  QStringList words;
  QString word;
  bool inWord = false, quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else
        word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else if (c == ' ') {
      if (inWord)
        words << word;
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words << word;
  return words;
}

QString shellQuoted(const QString &word)
{
  static const QRegularExpression plain("^[A-Za-z0-9_./=+:,%@-]+$");
  if (plain.match(word).hasMatch())
    return word;
  QString w = word;
  w.replace('\'', "'\\''");
  return '\'' + w + '\'';
}

// The commands of the -show listing, group by group, turned into ninja
// edges: one per object (its commands joined by "&&", the compiler's
// dependency file), the linker script and the link.
bool writeNinja(const QString &dir, const QByteArray &listing)
{
  struct Group
  {
    QString title;
    QList<QStringList> commands;
  };
  QList<Group> groups;
  for (const QByteArray &raw : listing.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith("Loading solution") || line.startsWith("Mapping project") ||
        line.startsWith("Populating "))
      continue;
    if (line.contains(" from project '")) {
      groups.append({line.section(" from project '", 0, 0), {}});
      continue;
    }
    if (groups.isEmpty())
      return false;
    groups.last().commands.append(shellWords(line));
  }
  QByteArray out = "rule run\n  command = $cmd\n  description = $desc\n"
                   "rule compile\n  command = $cmd\n  description = $desc\n  depfile = $dep\n  deps = gcc\n\n";
  QStringList objects;
  QString script, executable;
  for (const Group &g : groups) {
    QStringList chain;
    QString output, input, depfile;
    for (const QStringList &c : g.commands) {
      QStringList quoted;
      for (const QString &a : c)
        quoted << shellQuoted(a);
      chain << quoted.join(' ');
      const int o = c.indexOf("-o");
      if (o >= 0 && o + 1 < c.size())
        output = c[o + 1];
      const int md = c.indexOf("-MD");
      if (md >= 0 && md + 1 < c.size())
        depfile = c[md + 1];
    }
    auto directoryOf = [](const QString &file) {
      const int slash = file.lastIndexOf('/');
      return slash > 0 ? shellQuoted(file.left(slash)) : QStringLiteral(".");
    };
    if (g.title.startsWith("Compiling") || g.title.startsWith("Assembling")) {
      input = g.commands.value(0).value(g.commands.value(0).indexOf("-o") - 1);
      out += "build " + ninjaEscaped(output) + ": compile " + ninjaEscaped(input) + "\n  cmd = mkdir -p " +
             ninjaEscaped(directoryOf(output)) + " && " + ninjaEscaped(chain.join(" && ")) + "\n  dep = " +
             ninjaEscaped(depfile) + "\n  desc = " + ninjaEscaped(g.title) + "\n";
      objects << output;
    } else if (g.title.startsWith("Archiving")) {
      const QStringList &c = g.commands.value(0);
      const int at = c.indexOf("-rcs");
      if (at < 0 || at + 1 >= c.size())
        return false;
      const QString archive = c[at + 1];
      out += "build " + ninjaEscaped(archive) + ": run " + ninjaEscaped(c.mid(at + 2).join(' ')) +
             "\n  cmd = mkdir -p " + ninjaEscaped(directoryOf(archive)) + " && rm -f " +
             ninjaEscaped(shellQuoted(archive)) + " && " + ninjaEscaped(chain.join(" && ")) + "\n  desc = " +
             ninjaEscaped(g.title) + "\n";
    } else if (g.title.startsWith("Generating linker script")) {
      const QStringList &c = g.commands.value(0);
      script = c.value(c.size() - 1);
      out += "build " + ninjaEscaped(script) + ": run " + ninjaEscaped(c.value(c.indexOf("-memory-map-file") + 1)) +
             " " + ninjaEscaped(c.value(c.indexOf("-section-placement-file") + 1)) + "\n  cmd = " +
             ninjaEscaped(chain.join(" && ")) + "\n  desc = " + ninjaEscaped(g.title) + "\n";
    } else if (g.title.startsWith("Linking")) {
      executable = output;
      const QStringList &c = g.commands.value(0);
      const int from = c.indexOf("--start-group"), to = c.indexOf("--end-group");
      QStringList inputs = from >= 0 && to > from ? c.mid(from + 1, to - from - 1) : objects;
      // The libraries are named by their absolute paths, their edges by
      // the relative ones.
      for (QString &input : inputs)
        if (input.startsWith(dir + "/"))
          input = input.mid(dir.size() + 1);
      out += "build " + ninjaEscaped(executable) + ": run " + ninjaEscaped(inputs.join(' ')) + " | " +
             ninjaEscaped(script) + "\n  cmd = mkdir -p " + ninjaEscaped(directoryOf(executable)) + " && " +
             ninjaEscaped(chain.join(" && ")) + "\n  desc = " + ninjaEscaped(g.title) + "\n";
    }
  }
  if (objects.isEmpty() || executable.isEmpty())
    return false;
  writeFile(dir + "/build.ninja", out);
  return true;
}

// What a build ran: the compiled or assembled file names, and "(link)".
QString built(const QByteArray &out)
{
  QStringList names;
  static const QRegularExpression group("(?:Compiling|Assembling) '([^']+)'|(Linking) ");
  auto it = group.globalMatch(QString::fromUtf8(out));
  while (it.hasNext()) {
    const auto m = it.next();
    names << (m.captured(2).isEmpty() ? m.captured(1) : QStringLiteral("(link)"));
  }
  names.sort();
  names.removeDuplicates();
  return names.size() > 6 ? QString::number(names.size()) + " steps" : names.join(' ');
}

// One solution on both sides: the full build, the no-op build (from the
// record and through the engine alone) and the build after touching a
// source file and a header.  False when no build.ninja could be made.
bool measure(const char *title, const std::function<void(const QString &)> &make, const QString &source,
             const QString &header, const QString &zephbuild, const QString &base, int jobs)
{
  const QString zdir = base + "/zephbuild", ndir = base + "/ninja", user = base + "/user";
  QDir(base).removeRecursively();
  make(zdir);
  make(ndir);
  const QStringList common = {"-rootuserdir", user, "-packagesdir", base + "/packages", "-config", "Release"};
  const Run show = timed(zephbuild, common + QStringList{"-show", "-threadnum", "1", "bench.kqp"}, ndir);
  if (show.status != 0 || !writeNinja(ndir, show.out)) {
    std::fprintf(stderr, "bench_build: no build.ninja from the -show listing:\n%s\n", show.out.constData());
    return false;
  }
  const QStringList zargs = common + QStringList{"-threadnum", QString::number(jobs), "bench.kqp"};
  auto zb = [&] { return timed(zephbuild, zargs, zdir); };
  auto nj = [&] { return timed("ninja", {"-j", QString::number(jobs)}, ndir); };

  std::printf("%s, %d jobs, %d processors\n\n", title, jobs, QThread::idealThreadCount());
  std::printf("%-38s %12s %12s %8s %14s %12s %8s\n", "", "zephbuild", "ninja", "ratio", "zephbuild", "ninja",
              "ratio");
  std::printf("%-38s %34s %36s\n", "", "(best)", "(median)");
  // Each row: the best of its runs on both sides, then the medians.
  auto row = [](const QString &what, std::vector<double> z, std::vector<double> n) {
    auto median = [](std::vector<double> &v) {
      std::sort(v.begin(), v.end());
      const size_t k = v.size();
      return k == 0 ? 0.0 : k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
    };
    const double zm = median(z), nm = median(n);
    const double zb = z.empty() ? 0.0 : z.front(), nb = n.empty() ? 0.0 : n.front();
    std::printf("%-38s %9.1f ms %9.1f ms %8.2f %11.1f ms %9.1f ms %8.2f\n", qPrintable(what), zb, nb,
                nb > 0 ? zb / nb : 0.0, zm, nm, nm > 0 ? zm / nm : 0.0);
  };
  const Run zfull = zb(), nfull = nj();
  row("full build", {zfull.ms}, {nfull.ms});
  std::printf("  built: zephbuild [%s], ninja [%s]\n", qPrintable(built(zfull.out)), qPrintable(built(nfull.out)));
  // A file changed less than two seconds before a build may change again
  // without its time changing, so zephbuild records no build that close to
  // a change: the no-op builds are timed as a user meets them, a while
  // after the last build.  The first of them is the engine's (it makes the
  // record), the others are answered from the record.  The engine's own
  // no-op (records turned off) is timed in turn with ninja's, so that both
  // meet the same load on the machine.
  QThread::msleep(2100);
  QProcessEnvironment noRecords = QProcessEnvironment::systemEnvironment();
  noRecords.insert("MORVALEN_BUILD_RECORD", "off");
  const int rounds = 15;
  std::vector<double> zn, nn, ze, ne;
  Run zlast, nlast;
  for (int i = 0; i < rounds; ++i) {
    zlast = zb();
    nlast = nj();
    zn.push_back(zlast.ms);
    nn.push_back(nlast.ms);
  }
  row(QString("no-op build (%1 runs)").arg(rounds), zn, nn);
  std::printf("  built: zephbuild [%s], ninja [%s]\n", qPrintable(built(zlast.out)),
              nlast.out.contains("no work to do") ? "" : "?");
  Run elast;
  for (int i = 0; i < rounds; ++i) {
    elast = timed(zephbuild, zargs, zdir, noRecords);
    ze.push_back(elast.ms);
    ne.push_back(nj().ms);
  }
  row(QString("no-op, engine only (%1 runs)").arg(rounds), ze, ne);
  std::printf("  built: zephbuild [%s]\n", qPrintable(built(elast.out)));
  // One file touched: a source (one compile and the link), then a header.
  for (const QString &touched : {source, header}) {
    std::vector<double> zt, nt;
    const int touches = 5;
    for (int i = 0; i < touches; ++i) {
      QThread::msleep(20);
      for (const QString &d : {zdir, ndir})
        QProcess::execute("touch", {d + "/" + touched});
      zlast = zb();
      nlast = nj();
      zt.push_back(zlast.ms);
      nt.push_back(nlast.ms);
    }
    row(QString("after touching %1 (%2 runs)").arg(QFileInfo(touched).fileName()).arg(touches), zt, nt);
    std::printf("  built: zephbuild [%s], ninja [%s]\n", qPrintable(built(zlast.out)), qPrintable(built(nlast.out)));
  }
  std::printf("\n");
  QDir(base).removeRecursively();
  return true;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString bin = QCoreApplication::applicationDirPath();
  const QString sample = QDir::cleanPath(bin + "/../samples/hello");
  if (args.size() >= 3 && args[1] == "--generate") {
    generate(args[2], args.size() > 3 ? args[3].toInt() : 200, sample);
    return 0;
  }
  if (args.size() >= 3 && args[1] == "--generate-libraries") {
    generateLibraries(args[2], sample);
    return 0;
  }
  const int files = args.size() > 1 ? args[1].toInt() : 200;
  const int jobs = args.size() > 2 ? args[2].toInt() : std::min(8, QThread::idealThreadCount());
  const QString zephbuild = bin + "/zephbuild";
  if (args.size() >= 3 && args[1] == "--ninja") {
    const QString dir = QFileInfo(args[2]).absoluteFilePath();
    const Run show = timed(zephbuild,
                           {"-rootuserdir", dir + "/user", "-packagesdir", dir + "/packages", "-config", "Release",
                            "-show", "-threadnum", "1", "bench.kqp"},
                           dir);
    return show.status == 0 && writeNinja(dir, show.out) ? 0 : 1;
  }
  if (!QFileInfo(zephbuild).isExecutable() || !QFileInfo(sample + "/startup.s").exists()) {
    std::fprintf(stderr, "bench_build: zephbuild and the example solution must be beside it in install/\n");
    return 1;
  }
  const QString base = QDir::tempPath() + QString("/bench_build_%1").arg(QCoreApplication::applicationPid());
  const QByteArray single = QByteArray::number(files) + "-file Cortex-M3 solution";
  if (!measure(single.constData(), [&](const QString &dir) { generate(dir, files, sample); }, QString::fromLatin1("src/" + sourceName(7)), "include/h07.h",
               zephbuild, base, jobs))
    return 1;
  if (!measure("Three projects (120 C files in a dynamic folder, 60 C++, 80-file program, 40 headers)",
               [&](const QString &dir) { generateLibraries(dir, sample); }, "app/a05.c", "include/g05.h", zephbuild, base, jobs))
    return 1;
  return 0;
}
