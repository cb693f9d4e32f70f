#pragma once

#include "OutlineModel.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class SourceBrowserContainer;
class SourceBrowserObject;

// A finished page or contents file, handed to the caller, who writes it.
struct OutputFile
{
  QString path;
  QString title;
  QString content;
};

// The documentation generator: turns DocGen mark-up documents (".dg") and
// documented C headers (".h") into HTML pages and a contents file in XML.
// One object serves one run.  The generator writes no files: finished pages
// and the contents file are appended to the caller's list.  Problems don't
// stop a run; they leave a trace in the output and a line in diagnostics,
// "file:line: warning|error: text".
class DocGen
{
public:
  enum Block
  {
    BlockNone = 0,
    BlockParagraph = 1,
    BlockBullets = 2,
    BlockDefinitions = 3,
    BlockSteps = 4,
    BlockCode = 5,
    BlockTable = 6,
    BlockMatrix = 7
  };

  struct IndexEntry
  {
    QString name;
    QString group;
    QString brief;
  };

  // Inclusions of documents deeper than this are refused.
  static constexpr int maximumIncludeDepth = 16;

  DocGen();
  virtual ~DocGen();
  DocGen(const DocGen &) = delete;
  DocGen &operator=(const DocGen &) = delete;

  // Starts a run: mode 0 preview, 1 files; format "html" or "print";
  // excludedNames are declarations of a header not to document.
  void generate(int mode, const QString &inputPath, const QString &outputDirectory, QList<OutputFile> *outputs,
                const QString &format, const QStringList &excludedNames = QStringList());

  // Renders mark-up (a whole document, or the comment of entity) into the
  // current page; returns the whole page body so far.
  QString render(const QString &text, const SourceBrowserObject *entity);
  void setBlock(int kind, const QString &columnsText = QString(), const QString &widthsText = QString());

  // Pages and contents.
  void startPage(const QString &name, bool noContents);
  void flushPage();
  void syncContents();
  void setTitle(const QString &title);
  static QString headingHtml(int level, const QString &text);
  static QString pageHtml(const QString &style, const QString &title, const QString &body);
  static QString previewPageHtml(const QString &title, const QString &body);

  // The preview of a document (".dg") or of a source's documentation: the
  // HTML page, with the document's pages, sections, tasks and side notes
  // added to outline (when given) at their source lines.  cursorLine is
  // the editor's 0-based caret line; editorLines, when given, are read in
  // place of the file.
  enum OutlineKind { OutlineTask = 0, OutlineSide = 1, OutlineSection = 3, OutlinePage = 4, OutlinePhantom = 5 };
  QString preview(int mode, const QString &path, OutlineModel *outline, int cursorLine,
                  const QStringList *editorLines = nullptr);
  // The document text a preview renders: each line after its "\line i"
  // (and "\here " on the cursor's line), runs of white space other than
  // line feeds made one space, the ends trimmed; every other character kept.
  static QString previewText(const QStringList &lines, int cursorLine);
  void ensureOutlinePath(int depth);

  // Header documentation.
  QString renderEntity(const SourceBrowserObject *entity);
  static QString stripCommentLeaders(const QString &comment);
  QString apiSummaryTable() const;

  // "Choose File > Open or press Ctrl+O".
  QString chooseText(const QString &action, const QString &chooseWord, const QString &pressWord);

  static QString charToHtml(QChar c);

  // The process-wide state of the generator.
  static QStringList &docGroups();
  static QMap<QString, IndexEntry> &docIndex();
  static QString &paragraphTag();
  static QStringList &docGroupOrder();
  // The notice that replaces "$(LICENSE)" in presented files.
  static QString licenseNotice();
  // The target family that the family directives select.
  static QString targetFamily() { return QStringLiteral("ARM"); }

  QString outputDirectory;
  QList<OutputFile> *outputs = nullptr;
  int mode = 1;
  int block = BlockNone;
  int line = -1;
  int level = 0;
  int openLevel = 0;
  int matrixColumns = 1;
  int matrixColumnPercent = 97;
  QMap<QString, QString> titles;
  QString body;
  QString pageName;
  QString pageTitle;
  QStringList contents;
  QString format = QStringLiteral("html");
  SourceBrowserContainer *container = nullptr;

  // The outline a preview fills, and the latest item at each depth.
  OutlineModel *outline = nullptr;
  OutlineModel::Row *outlineItems[10] = {};
  // The outline step of a page title, a section, a subsection, a task,
  // a side note or the cursor's place.
  enum OutlineStep { StepPage, StepSection, StepSubsection, StepTask, StepSide, StepHere };
  void outlineStep(int step, const QString &text);

  // Problems met in the run, "file:line: warning: text".
  QStringList diagnostics;

private:
  struct Origin
  {
    QString file;
    int line = 0;
  };

  void generateDocument(const QString &inputPath);
  void generateHeader(const QString &inputPath, const QStringList &excludedNames);
  QString sourcePreview(const QString &path, const QStringList *editorLines);
  QString expandDefinitions(const QString &text, const QMap<QString, QString> &definitions, const Origin &where);

  // The renderer's reading of its text.
  QChar at(int position) const;
  bool atEnd() const { return pos_ >= int(text_.size()); }
  QString readLineArgument();
  QString readWordArgument();
  QString readBraced();
  void skipSpaces();
  void command(const QString &name);
  void systemCommand(int id, const QString &name);
  void tableBar();
  void matrixBar();
  void xref(int id);
  void codeBlock();
  void openTable(const QString &argument);
  void openMatrix(const QString &argument);
  void paragraph() { setBlock(BlockParagraph); }

  void warn(const QString &message, int position = -1);
  void report(const Origin &where, const QString &kind, const QString &message);
  Origin originOf(int position) const;
  // The line (from 1) on which the comment of a declaration begins.
  int commentFirstLine(const SourceBrowserObject *entity);

  // Rendering state of one render call.
  QString text_;
  int pos_ = 0;
  const SourceBrowserObject *entity_ = nullptr;
  QString group_;
  QString brief_;
  // The declarations of the header being documented that got a page.
  QSet<QString> headerPages_;
  int tableRows_ = 0;
  int tableColumns_ = 1;
  int matrixCells_ = 0;
  int matrixRows_ = 0;
  int codeOpened_ = 0;

  // Where the rendered text came from: one origin per line of text_, or a
  // file and first line.
  std::vector<Origin> origins_;
  Origin base_;
  // The last source read to place comments: its path and text.
  QString sourcePath_;
  QString sourceText_;
  std::vector<int> lineStarts_;
};
