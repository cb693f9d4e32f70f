// Builds a generated 200-file C project with the engine (a small driver
// over the project system, the scheduler and the command runner) and with
// ninja (a build.ninja holding the same gcc command lines and -MD files),
// in separate directories, and prints both figures: a no-op rebuild and a
// rebuild after touching one source (each a fresh process, best of
// several, with the recompiled files), and full builds with 1 and nproc
// job jobSlots beside ninja -j1 and -jN.
//
//   bench_build [files]             the comparison
//   bench_build --engine DIR JOBS   one engine build of DIR (used by the above)

#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "GCCDiagnosticParser.h"
#include "GCCProjectSystem.h"
#include "ProjectElement.h"
#include "TolmBuilder.h"
#include "TolmIdler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int groups = 10;

void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(text);
}

QString sourceName(int i)
{
  return QString::asprintf("src/f%03d.c", i);
}

void generate(const QString &dir, int files)
{
  writeFile(dir + "/include/common.h", "#ifndef COMMON_H\n#define COMMON_H\n#include <string.h>\n"
                                       "#include <stdio.h>\nstruct item { int a; double b; char name[32]; };\n#endif\n");
  for (int g = 0; g < groups; ++g)
    writeFile(dir + QString::asprintf("/include/h%02d.h", g),
              QByteArray("#include \"common.h\"\nstatic inline int grp") + QByteArray::number(g) +
                  "(int x) { return x * " + QByteArray::number(g + 3) + "; }\n");
  QByteArray mainText = "#include <stdio.h>\n";
  for (int i = 0; i < files; ++i) {
    QByteArray text = "#include \"h" + QByteArray::number(i % groups).rightJustified(2, '0') + ".h\"\n";
    text += "int work" + QByteArray::number(i) + "(int n) {\n  struct item it; int s = 0;\n"
            "  for (int k = 0; k < n; ++k) { it.a = grp" + QByteArray::number(i % groups) +
            "(k); it.b = it.a * 0.5; snprintf(it.name, sizeof it.name, \"%d\", k); s += it.a + (int)strlen(it.name); }\n"
            "  return s;\n}\n";
    writeFile(dir + "/" + sourceName(i), text);
    mainText += "int work" + QByteArray::number(i) + "(int);\n";
  }
  mainText += "int main(void) { long t = 0;\n";
  for (int i = 0; i < files; ++i)
    mainText += "  t += work" + QByteArray::number(i) + "(10);\n";
  mainText += "  printf(\"%ld\\n\", t); return 0; }\n";
  writeFile(dir + "/src/main.c", mainText);
}

// The solution of the generated project, made in code.
struct Project
{
  explicit Project(const QString &dir, int files)
    : ps(QString(), QString(), {QString()}, QString(), QStringLiteral("$(GCCDIR)"), true, false)
  {
    root = new ProjectElement("solution");
    ProjectSystem::setName(root, "bench");
    root->setPath(Path(dir + "/bench.kqp"));
    ps.setSolution(root);
    ps.newConfiguration(root, "Release");
    project = new ProjectElement("project");
    ProjectSystem::setName(project, "app");
    ProjectSystem::appendChild(root, project);
    auto set = [&](const char *name, const char *value) {
      ps.setLocalValue(project, name, "Common", value);
    };
    set("project_directory", ".");
    set("project_type", "Executable");
    set("build_intermediate_directory", "obj");
    set("build_output_directory", "out");
    set("c_user_include_directories", "include");
    set("c_preprocessor_definitions", "NDEBUG;BENCH=1");
    set("gcc_optimization_level", "Level 1");
    set("build_debug_information", "No");
    for (int i = 0; i <= files; ++i) {
      auto *f = new ProjectElement("file");
      ProjectSystem::appendChild(project, f);
      f->setFileName(i < files ? sourceName(i) : QStringLiteral("src/main.c"));
    }
    ps.reindex();
  }
  GCCProjectSystem ps;
  ProjectElement *root;
  ProjectElement *project;
};

int engineBuild(const QString &dir, int jobs)
{
  const int files = int(QDir(dir + "/src").entryList({"f*.c"}, QDir::Files).size());
  Project p(dir, files);
  std::vector<std::unique_ptr<TolmBuilder>> builders;
  std::vector<Builder *> jobSlots;
  for (int i = 0; i < jobs; ++i) {
    builders.emplace_back(new TolmBuilder(i + 1, new GCCDiagnosticParser));
    builders.back()->buildFlags = 0;
    jobSlots.push_back(builders.back().get());
  }
  TolmIdler idler;
  const int result = p.ps.build(p.root, "Release", jobs, jobSlots.data(), &idler, 0, true, false);
  QStringList compiled;
  while (BuildLogEvent *e = BuildLogEventQueue::global().take())
    if (e->type == 1 && e->text.startsWith("Compiling "))
      compiled << e->text.section('\'', 1, 1);
    else if (e->type == 1 && e->text.startsWith("Linking "))
      compiled << "(link)";
    else if (e->type == 9 && e->value == 4)
      std::fprintf(stderr, "%s\n", qPrintable(e->text));
  compiled.sort();
  std::printf("%s\n", qPrintable(compiled.join(' ')));
  return result >= 2 ? 1 : 0;
}

QString shellQuoted(const QString &word)
{
  static const QRegularExpression plain("^[A-Za-z0-9_./=+:,-]+$");
  if (plain.match(word).hasMatch())
    return word;
  QString w = word;
  w.replace("'", "'\\''");
  return "'" + w + "'";
}

QString ninjaEscaped(const QString &text)
{
  QString t = text;
  t.replace("$", "$$");
  return t;
}

void writeNinja(const QString &dir, int files)
{
  Project p(dir, files);
  QByteArray out = "rule cc\n  command = $cmd\n  depfile = $dep\n  deps = gcc\n"
                   "rule link\n  command = $cmd\n";
  QStringList objects;
  for (XMLNode *at = p.project->firstChild; at; at = at->nextSibling) {
    auto *file = dynamic_cast<ProjectElement *>(at);
    if (!file || !ProjectSystem::isFile(file))
      continue;
    const QString object = p.ps.outputFileOfKind(2, file, "Release", false);
    const QString source = p.ps.expandedFileName(file, "Release");
    QStringList args;
    QString problem;
    p.ps.compileArguments(file, "Release", 2, source, object, args, problem);
    QStringList quoted;
    for (const QString &a : args)
      quoted << shellQuoted(a);
    out += "build " + object.toUtf8() + ": cc " + source.toUtf8() + "\n  cmd = mkdir -p obj && " +
           ninjaEscaped(quoted.join(' ')).toUtf8() + "\n  dep = " +
           StandardProjectSystem::dependencyFilePath(object).toUtf8() + "\n";
    objects << object;
  }
  const QString exe = p.ps.outputFileOfKind(7, p.project, "Release", false);
  QStringList quoted;
  for (const QString &a : p.ps.linkArguments(p.project, "Release", objects, exe))
    quoted << shellQuoted(a);
  out += "build " + exe.toUtf8() + ": link " + objects.join(' ').toUtf8() + "\n  cmd = mkdir -p out && " +
         ninjaEscaped(quoted.join(' ')).toUtf8() + "\n";
  writeFile(dir + "/build.ninja", out);
}

struct Run
{
  qint64 ms;
  QString output;
};

Run timed(const QString &program, const QStringList &args, const QString &wd = QString())
{
  QProcess p;
  p.setWorkingDirectory(wd);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  p.waitForFinished(-1);
  const qint64 ms = t.elapsed();
  if (p.exitCode() != 0)
    std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program),
                 p.readAllStandardError().constData());
  return {ms, QString::fromUtf8(p.readAllStandardOutput())};
}

QString ninjaCompiled(const QString &output)
{
  QStringList files;
  static const QRegularExpression compile(" (src/[^ ]+\\.c) -o ");
  for (const QString &line : output.split('\n')) {
    const auto m = compile.match(line);
    if (m.hasMatch())
      files << QFileInfo(m.captured(1)).fileName();
    else if (line.contains("-Wl,--start-group"))
      files << "(link)";
  }
  files.sort();
  return files.join(' ');
}

} // namespace

int main(int argc, char **argv)
{
  // With TZ unset the C library reads /etc/localtime again on every local
  // time conversion (one stat per macro expansion); naming it once keeps
  // the zone loaded.
  if (!getenv("TZ"))
    setenv("TZ", ":/etc/localtime", 1);
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == "--engine")
    return engineBuild(args[2], args[3].toInt());
  const int files = args.size() > 1 ? args[1].toInt() : 200;
  const int n = QThread::idealThreadCount();
  const QString base = QDir::tempPath() + QString("/bench_build_%1").arg(QCoreApplication::applicationPid());
  const QString eng = base + "/engine", nin = base + "/ninja";
  generate(eng, files);
  generate(nin, files);
  writeNinja(nin, files);
  const QString self = QCoreApplication::applicationFilePath();
  auto engine = [&](int jobs) { return timed(self, {"--engine", eng, QString::number(jobs)}); };
  auto ninja = [&](int jobs) { return timed("ninja", {"-C", nin, "-v", "-j", QString::number(jobs)}); };
  auto clean = [&] {
    for (const QString &d : {eng, nin})
      for (const char *sub : {"/obj", "/out"})
        QDir(d + sub).removeRecursively();
    QFile::remove(nin + "/.ninja_log");
    QFile::remove(nin + "/.ninja_deps");
  };

  std::printf("%d-file C project, %d processors\n\n", files, n);
  std::printf("%-28s %12s %12s\n", "", "engine", "ninja");
  for (int jobs : {1, n}) {
    clean();
    const Run e = engine(jobs), k = ninja(jobs);
    std::printf("%-28s %10lld ms %10lld ms\n", qPrintable(QString("full build, %1 job(s)").arg(jobs)),
                e.ms, k.ms);
  }
  const int best = 7;
  qint64 en = -1, nn = -1;
  QString eOut, nOut;
  for (int i = 0; i < best; ++i) {
    const Run e = engine(n), k = ninja(n);
    en = en < 0 ? e.ms : qMin(en, e.ms);
    nn = nn < 0 ? k.ms : qMin(nn, k.ms);
    eOut = e.output.trimmed();
    nOut = ninjaCompiled(k.output);
  }
  std::printf("%-28s %10lld ms %10lld ms   (best of %d; ratio %.2f)\n", "no-op rebuild", en, nn,
              best, nn > 0 ? double(en) / double(nn) : 0.0);
  std::printf("  recompiled: engine [%s], ninja [%s]\n", qPrintable(eOut), qPrintable(nOut));
  qint64 et = -1, nt = -1;
  for (int i = 0; i < 3; ++i) {
    QProcess::execute("touch", {eng + "/" + sourceName(7)});
    QProcess::execute("touch", {nin + "/" + sourceName(7)});
    const Run e = engine(n), k = ninja(n);
    et = et < 0 ? e.ms : qMin(et, e.ms);
    nt = nt < 0 ? k.ms : qMin(nt, k.ms);
    eOut = e.output.trimmed();
    nOut = ninjaCompiled(k.output);
  }
  std::printf("%-28s %10lld ms %10lld ms   (best of 3)\n", "after touching f007.c", et, nt);
  std::printf("  recompiled: engine [%s], ninja [%s]\n", qPrintable(eOut), qPrintable(nOut));
  QDir(base).removeRecursively();
  return 0;
}
