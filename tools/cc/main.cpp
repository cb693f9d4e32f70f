// cc: a compiler driver with a gcc-style command line.  The options become
// property values of one unnamed project in an unnamed solution held in
// memory, the files its file nodes; the project is then built by the ARM
// project system, exactly as the IDE would build it.
#include "ARMProjectSystem.h"
#include "CcBuilder.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "FileUtilities.h"
#include "HException.h"
#include "HostPlatform.h"
#include "Idler.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "SystemMacros.h"
#include "ZephBuildArgParse.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

const char templatesList[] = "$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
                             "$(TargetsDir)/*/project_templates*.xml;"
                             "$(TargetsDir)/*/*/project_templates*.xml";

void usage()
{
  printReleaseBanner("cc");
  std::fputs("\n"
             "Usage: cc [option] file file ...\n"
             "\n"
             "  -ansi       enforce ANSI checking\n"
             "  -ar         create library from input files\n"
             "  -arch=val   set cpu architecture to 'val'\n"
             "  -be         big endian target\n"
             "  -c          compile the files, no link/library\n"
             "  -cpu=val    set cpu core to 'val'\n"
             "  -dname=val  define the linker symbol 'name' as 'val'\n"
             "  -Dname      define the preprocessor macro 'name'\n"
             "  -Dname=val  define the preprocessor macro 'name' as 'val'\n"
             "  -ename      set program entry symbol to 'name'\n"
             "  -E          preprocess file and write to standard output\n"
             "  -exceptions enable C++ exceptions\n"
             "  -fpabi=Hard generate FPU instructions passing fp arguments in FPU registers\n"
             "  -fpabi=SoftFP generate FPU instructions passing fp arguments in CPU registers\n"
             "  -fpu=val    set fpu to 'val'\n"
             "  -Fbin       create an additional binary output file\n"
             "  -Fhex       create an additional hex output file\n"
             "  -Fsrec      create an additional srec output file\n"
             "  -g          generate source-level debugging information\n"
             "  -g1         generate only backtrace debugging information\n"
             "  -help       show this text\n"
             "  -I-         do not search any standard directories for include files\n"
             "  -Idir       add 'dir' to the end of the user include search list\n"
             "  -Jdir       add 'dir' to the end of the system include search list\n"
             "  -Kname      keep symbol 'name' in the linked output\n"
             "  -l-         disable automatic linking of standard libraries\n"
             "  -Ldir       set standard library file directory to 'dir'\n"
             "  -make       do make style build avoidance\n"
             "  -makedepend create make dependency file in the same location as the object file\n"
             "  -M          display linkage map\n"
             "  -mbig-endian     as -be\n"
             "  -mcpu=val        as -cpu=val, the core named in any case (cortex-m4)\n"
             "  -mfloat-abi=val  as -fpabi=val (soft, softfp, hard)\n"
             "  -mlittle-endian  little endian target\n"
             "  -mthumb          as -Thumb\n"
             "  -n          show command lines but don't execute them\n"
             "  -nostderr   redirect output from stderr to stdout\n"
             "  -O1         set optimization level to level 1\n"
             "  -O2         set optimization level to level 2\n"
             "  -O3         set optimization level to level 3\n"
             "  -Os         set optimization level to optimize for size\n"
             "  -Og         set optimization level to debug\n"
             "  -o file     leave output in 'file'\n"
             "  -printf=i   integer\n"
             "  -printf=l   long integer\n"
             "  -printf=ll  long long integer\n"
             "  -printf=f   floating point\n"
             "  -printf=wp  width and precision\n"
             "  -rtti       enable C++ rtti\n"
             "  -Rc,name    change the name of the default code section to 'name'\n"
             "  -Rd,name    change the name of the default data section to 'name'\n"
             "  -Ri,name    change the name of the default isr section to 'name'\n"
             "  -Rk,name    change the name of the default const section to 'name'\n"
             "  -Rv,name    change the name of the default vector section to 'name'\n"
             "  -Rz,name    change the name of the default bss section to 'name'\n"
             "  -scanf=i    integer\n"
             "  -scanf=l    long integer\n"
             "  -scanf=ll   long long integer\n"
             "  -scanf=f    floating point\n"
             "  -scanf=wp   %[...] and %[^...] character class\n"
             "  -sd         treat double as float\n"
             "  -Thumb      generate Thumb code\n"
             "  -Uname      undefine the preprocessor macro 'name'\n"
             "  -v          show command lines as they are executed\n"
             "  -w          suppress warnings\n"
             "  -we         treat warnings as errors\n"
             "  -Wa,x       pass 'x' to the assembler\n"
             "  -Wc,x       pass 'x' to the C compiler\n"
             "  -Wl,x       pass 'x' to the linker\n"
             "  -xa         subsequent files are considered to be archives/libraries\n"
             "  -xasm       subsequent files are considered to be assembly code\n"
             "  -xc         subsequent files are considered to be C code\n"
             "  -xc++       subsequent files are considered to be C++ code\n"
             "  -xld        subsequent files are considered to be linker scripts\n"
             "  -xo         subsequent files are considered to be object files\n"
             "  -yt         use project template 't' if used this MUST be the first option\n"
             "  -zp=v       set project property save name 'p' to 'v'\n",
             stderr);
}

// cc runs too briefly for the periodic save of the settings.
class NoPeriodicSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// Copies the preprocessed file to standard output and removes it.
void writePreprocessedFile(const QString &path)
{
  if (std::FILE *in = std::fopen(QFile::encodeName(path).constData(), "rb")) {
    char block[1024];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, in)) > 0)
      std::fwrite(block, 1, count, stdout);
    std::fclose(in);
  }
  std::fflush(stdout);
  removeFile(path);
}

int run(int argc, char **argv)
{
  SystemMacros macros;
  initInstallDirectories(QFile::encodeName(executablePath()).constData(), 1);
  ARMSarnelEnvironmentSettings settings(new NoPeriodicSave);
  settings.defineSettings();
  defineTolmMacros(installDirectory());
  setPackagesDirectory(macros.expandMacros(
      {}, settings.value(settings.option(QStringLiteral("Environment/Package/Destination Directory")))));

  ErrorChannel channel(argv[0], std::cerr);

  ARMProjectSystem projectSystem(QString::fromLatin1(templatesList), {QString()}, false);
  // Relative names of files and outputs are taken from the current
  // directory, as a compiler's are.
  ProjectElement *solution = projectSystem.newSolution(QString(), QDir::currentPath());
  ProjectElement *project = projectSystem.newProject(solution, QString(), QString(), QString());
  const QString common = QStringLiteral("Common");
  const QString dot = QStringLiteral(".");
  projectSystem.setPropertyValue(project, projectSystem.build_intermediate_directory, common, dot);
  projectSystem.setPropertyValue(project, projectSystem.build_output_directory, common, dot);

  if (argc < 2) {
    usage();
    return 0;
  }
  ZephBuildArgParse options(channel, projectSystem, project, QString::fromLatin1(templatesList));
  options.parse(argc - 1, argv + 1, 1);
  if (options.help) {
    usage();
    return 0;
  }
  options.finish();
  std::cerr.flush();
  if (channel.errorCount != 0)
    return 1;
  // The project is made afresh by every run: its values are no changes
  // since the outputs were built, so -make judges them by their files alone.
  projectSystem.clearChangeLog();

  if (options.dryRun)
    options.verbose = true;
  CcBuilder builder(options.verbose, options.dryRun, options.noStderr, options.preprocessOnly);
  // Only make-style builds look at what built an output before: the others
  // leave no records beside their outputs.
  builder.storesStepRecords = options.make || options.makeDepend;
  if (options.preprocessOnly) {
    if (options.lastFile()) {
      const QString output = projectSystem.preprocess(options.lastFile(), common, &builder);
      // A dry run wrote nothing: a file of that name is someone else's.
      if (!options.dryRun)
        writePreprocessedFile(output);
    }
  } else {
    Builder *builders[1] = {&builder};
    Idler idler;
    ZephBuildBuilder::installInterruptHandlers();
    projectSystem.build(project, common, 1, builders, &idler, options.buildFlags(), true, false);
    if (const int number = ZephBuildBuilder::interruptSignal()) {
      // What the step under way had begun to write is not an output.
      builder.removeUnfinishedOutputs();
      std::fflush(stdout);
      std::fprintf(stderr, "Build stopped by signal %d (%s)\n", number, strsignal(number));
      std::signal(number, SIG_DFL);
      std::raise(number);
    }
  }
  std::fflush(stdout);
  if (builder.buildErrors() == 0)
    return 0;
  std::fprintf(stderr, "There were %d build errors\n", builder.buildErrors());
  return 1;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  try {
    return run(argc, argv);
  } catch (const HException &e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.text());
  } catch (...) {
    std::fflush(stdout);
    std::fputs("Internal error detected\n", stderr);
  }
  return 1;
}
