#pragma once

#include "ArgParse.h"

#include <QString>

#include <cstddef>
#include <memory>

class ARMProjectSystem;
class ProjectElement;
class ProjectTemplates;
class PropertyClass;

// The command line of cc.  Every option becomes a value of a property of
// the one project (in configuration "Common"), every other word a file node
// below it; the flags that change how the run goes are kept for the
// program.  Errors go to the channel and are counted; parsing goes on, so
// one run reports all of them.
class ZephBuildArgParse : public ArgParse
{
public:
  // The project belongs to the project system's loaded solution;
  // templatesList is the ";"-separated list of project-template files -y
  // looks in (macros allowed).
  ZephBuildArgParse(ErrorChannel &channel, ARMProjectSystem &projectSystem, ProjectElement *project,
                    const QString &templatesList);
  ~ZephBuildArgParse() override;

  void argument(const char *word) override;

  // Sets the property to the first of its choices that equals the value
  // exactly; without one, reports the value and the choices.
  // anyCase: a choice equal but for case is taken too.
  void chooseValue(const PropertyClass *property, const QString &value, bool anyCase = false);
  void chooseValue(const char *propertyName, const QString &value);

  // What the flags decide once every option is read: the project type and
  // where the output goes, debug information, ANSI checking and the linker
  // script.  Reports "-o option required" when a link or archive has no
  // output name, and "no input files" when a compile or a preprocessing
  // run has no file.
  void finish();
  // The flags of the project system's build.
  int buildFlags() const;

  ProjectElement *project() const { return project_; }
  ProjectElement *lastFile() const { return lastFile_; }

  QString outputFile;
  QString currentFileType;
  bool ansi = false;
  bool compileOnly = false;   // -c
  bool debug = false;         // -g
  bool makeDepend = false;    // -makedepend
  bool verbose = false;       // -v
  bool dryRun = false;        // -n
  bool noStderr = false;      // -nostderr
  bool archive = false;       // -ar
  bool make = false;          // -make
  bool preprocessOnly = false; // -E
  bool help = false;

  // A -printf= or -scanf= word: a level chosen for the level property, or
  // a feature property set "Yes".
  struct FormatWord
  {
    const char *word;
    const char *level;
    const char *feature;
  };

private:
  PropertyClass *property(const char *name) const;
  void set(const char *name, const QString &value);
  void append(const char *name, const char *value);
  // The option's value as the text of the system's 8-bit encoding.
  static QString text(const char *value);

  void onFlag(const char *option, const char *value);
  void onChoose(const char *option, const char *value);
  void onSet(const char *option, const char *value);
  void onAppend(const char *option, const char *value);
  void onOutput(const char *option, const char *value);
  void onDebugLevel1(const char *option, const char *value);
  void onThumb(const char *option, const char *value);
  void onOptimization(const char *option, const char *value);
  void applyFormatWord(const FormatWord *words, size_t count, const char *levelProperty, const char *value,
                       const char *what);
  void onPrintf(const char *option, const char *value);
  void onScanf(const char *option, const char *value);
  void onFileType(const char *option, const char *value);
  void onTemplate(const char *option, const char *value);
  void onProperty(const char *option, const char *value);

  ARMProjectSystem &projectSystem_;
  ProjectElement *project_;
  ProjectElement *lastFile_ = nullptr;
  QString templatesList_;
  // Loaded by the first -y and kept for the rest of the run.
  std::unique_ptr<ProjectTemplates> templates_;
};
