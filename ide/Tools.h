#pragma once
// Tools: main-window actions that do one job on a file or on a node of the
// solution.  The user's own tools come from $(TolmUserDir)/tools.xml as
// command lines run on every matching file of the node, each command an
// argument vector (never a shell) whose macros are expanded word by word.

#include "Bookmark.h"
#include "BuildLog.h"
#include "TolmAction.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QDomDocument;

class BuildLog;
class BuildLogItem;
class Builder;
class ProjectElement;
class ProjectSystem;
class TolmWindow;

class Tool : public TolmAction
{
  Q_OBJECT
public:
  Tool(TolmWindow *window, const QString &name);
  Tool(TolmWindow *window, const QString &name, const QIcon &icon);
  ~Tool() override;

  virtual bool isApplicable() const;
  virtual bool descendsIntoProjects() const { return true; }
  virtual bool matches(ProjectElement *node) const;
  virtual QString matchPatterns() const { return QStringLiteral("*"); }
  virtual void runOnLocation() {}
  virtual void runOnNode(ProjectElement *node) = 0;

  void setLocation(const Bookmark &location);
  const Bookmark &location() const { return location_; }
  // The location as a local file path; empty for a URL of another kind.
  QString localLocation() const;
  void setTarget(ProjectElement *node, const QString &configuration);
  void resetTarget();
  // After a run: the first diagnostic of the tool's log located when the
  // build settings ask for it.
  void findErrorAfterRun();
  // Drops a node that is no longer in the loaded solution (removed or
  // closed since the tool was given it); the pointer is compared, never
  // followed.
  void forgetVanishedTarget();
  ProjectElement *node() const { return node_; }
  QString configuration() const { return configuration_; }
  BuildLog *log() const { return log_; }
  int processed() const { return processed_; }
  // The files at or below the node the tool acts on (not excluded from
  // the build, matching).
  int toolFileCount(ProjectElement *node) const;
  // Asks before a run over 20 or more files.
  bool confirmRun();
  // The walk: files to runOnNode, folders and solutions child by child,
  // projects in a group of their own.
  void walk(ProjectElement *node);

  // The file names a pattern text applies to: ";"-separated wildcards,
  // each found anywhere in the name; an empty text applies to all.
  static bool matchesPatterns(const QString &patterns, const QString &fileName);

public slots:
  virtual void execute() {}

protected:
  TolmWindow *window_;
  Bookmark location_;
  ProjectElement *node_ = nullptr;
  QString configuration_;
  QPointer<BuildLog> log_;
  int itemCount_ = 0;
  int processed_ = 0;
  BuildLogItem *group_ = nullptr;
  QString message_;
};

class ExternalTool : public Tool
{
  Q_OBJECT
public:
  ExternalTool(TolmWindow *window, const QString &name, const QString &message, const QString &commands,
               const QString &match, bool wait);

  QString message() const { return message_; }
  QString commands() const { return commands_; }
  bool waits() const { return wait_; }
  QString matchPatterns() const override { return match_; }
  void runOnNode(ProjectElement *node) override;
  // The argument vector of one command line for a node: the line is cut
  // into words first, then each word's macros are expanded, so no macro
  // value (a define from a solution, a path) can add or split arguments;
  // a word that is exactly $(DEFINES) or $(INCLUDES) becomes one argument
  // per define or include directory.
  static QStringList commandArguments(const QString &line, const QMap<QString, QString> &macros,
                                      const QStringList &defines, const QStringList &includes);
  // The exit status of every command of the last run.
  QList<int> statuses() const { return statuses_; }

public slots:
  void execute() override;

private:
  QString commands_;
  QString match_;
  bool wait_;
  QDateTime start_;
  QList<int> statuses_;
};

// The built-in tools: a location goes to runOnLocation; otherwise the
// node (the Project Explorer's current one unless set) is walked.
class InternalTool : public Tool
{
  Q_OBJECT
public:
  using Tool::Tool;

public slots:
  void execute() override;
};

class CodeEditorTool : public InternalTool
{
  Q_OBJECT
public:
  using InternalTool::InternalTool;
  // A file, folder or solution node; or a local file.
  bool isApplicable() const override;
  void runOnLocation() override;
  void runOnNode(ProjectElement *node) override;
};

class BinaryEditorTool : public CodeEditorTool
{
  Q_OBJECT
public:
  using CodeEditorTool::CodeEditorTool;
  void runOnLocation() override;
  void runOnNode(ProjectElement *node) override;
};

class DisassemblerTool : public InternalTool
{
  Q_OBJECT
public:
  using InternalTool::InternalTool;
  // The file (the node's output, or the location) exists, is readable and
  // its file type disassembles.
  bool isApplicable() const override;
  bool descendsIntoProjects() const override { return false; }
  void runOnLocation() override;
  void runOnNode(ProjectElement *node) override;
  QString targetFile() const;

private:
  void disassemble(const QString &path, ProjectElement *element);
};

class PreprocessorTool : public InternalTool
{
  Q_OBJECT
public:
  using InternalTool::InternalTool;
  bool isApplicable() const override;
  void runOnNode(ProjectElement *node) override;
  // The preprocessed file of the last run, empty when none came out.
  QString output() const { return output_; }

private:
  QString output_;
};

class DefaultBrowserTool : public InternalTool
{
  Q_OBJECT
public:
  using InternalTool::InternalTool;
  bool isApplicable() const override;
  void runOnLocation() override;
  void runOnNode(ProjectElement *) override {}
  // How the location reaches the desktop's browser (tests record it).
  static void setOpener(const std::function<bool(const QString &)> &opener);
};

class RSSTool : public InternalTool
{
  Q_OBJECT
public:
  using InternalTool::InternalTool;
  bool isApplicable() const override;
  void runOnLocation() override;
  void runOnNode(ProjectElement *) override {}
};

class WebSearchTool : public InternalTool
{
  Q_OBJECT
public:
  WebSearchTool(TolmWindow *window, const QString &name, const QString &query);
  QString query() const { return query_; }
  void runOnNode(ProjectElement *) override {}
  // A search needs no node or file: it runs on the current editor's word.
  bool isApplicable() const override { return true; }

public slots:
  // The current code editor searches the web for its word or selection.
  void execute() override;

private:
  QString query_;
};

class TolmBuilder;

// Built-in tools that run commands through a builder of their own into a
// log of their own.
class InternalBuildTool : public Tool
{
  Q_OBJECT
public:
  InternalBuildTool(TolmWindow *window, const QString &name, const QString &title, const QString &message);
  ~InternalBuildTool() override;
  QString title() const { return title_; }
  // A node with at least one file the tool acts on.
  bool isApplicable() const override;
  TolmBuilder *builder() const { return builder_.get(); }

public slots:
  void execute() override;

protected:
  // One step of the run: the project system's command for the node, then
  // the builder's idle work.
  void runProjectCommand(void (ProjectSystem::*command)(ProjectElement *, const QString &, Builder *),
                         ProjectElement *node);

  QString title_;
  std::unique_ptr<TolmBuilder> builder_;
};

class SyntaxCheckerTool : public InternalBuildTool
{
  Q_OBJECT
public:
  explicit SyntaxCheckerTool(TolmWindow *window);
  bool matches(ProjectElement *node) const override;
  void runOnNode(ProjectElement *node) override;
};

class CodeAnalyzerTool : public InternalBuildTool
{
  Q_OBJECT
public:
  explicit CodeAnalyzerTool(TolmWindow *window);
  bool matches(ProjectElement *node) const override;
  void runOnNode(ProjectElement *node) override;
};

class CodeFormatterTool : public InternalBuildTool
{
  Q_OBJECT
public:
  explicit CodeFormatterTool(TolmWindow *window);
  // A node whose file type is C, C++ or Header.
  bool isApplicable() const override;
  void runOnNode(ProjectElement *node) override;
};

// Reads the user tools of a tools file: every "item" of the root "tools"
// element becomes an ExternalTool of the window.  A file that does not
// parse gives no tools and a message naming the file and the line.
QList<ExternalTool *> readToolsFile(TolmWindow *window, const QString &path, QString *error = nullptr);
// The same from a document already read (and preprocessed): every "tools"
// element's items.
QList<ExternalTool *> readTools(TolmWindow *window, const QDomDocument &document);
// The web search tools of every "searchproviders" element's items.
QList<WebSearchTool *> readSearchProviders(TolmWindow *window, const QDomDocument &document);
