#include "DocGen.h"

#include "DocGenCodeColouring.h"
#include "DocGenSystem.h"
#include "SourceBrowserContainer.h"
#include "SourceBrowserObject.h"
#include "TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Commands by name; the numbers only group them.
enum Command
{
  // Characters.
  CmdChar = 1,
  // Words.
  CmdWord,
  CmdImg,
  CmdScreen,
  CmdCode,
  CmdPre,
  CmdEndBlock,
  CmdEndMatrix,
  CmdItem,
  CmdTerm,
  CmdStep,
  CmdParam,
  CmdReturn,
  CmdStyle,
  CmdMatrix,
  CmdTable,
  CmdDocument,
  CmdSubtitle,
  CmdH,
  CmdSection,
  CmdOverview,
  CmdSubsection,
  CmdTask,
  CmdSide,
  CmdSynopsis,
  CmdFilesHeading,
  CmdHeading,
  CmdDrop,
  CmdCopy,
  CmdSplit,
  CmdTitle,
  CmdBegin,
  CmdEnd,
  CmdInclude,
  CmdContents,
  CmdLine,
  CmdHere,
  CmdBrief,
  CmdInGroup,
  CmdGroupOrder,
  CmdXref,
  CmdRef,
  CmdTitleRef,
  // Those that consult the system.
  CmdCopyIn,
  CmdPresent,
  CmdShow,
  CmdKey,
  CmdTip,
  CmdMenu,
  CmdChoose,
  CmdProperty,
  CmdEnvPage
};

struct CharCommand
{
  const char *name;
  const char *html;
  bool skipsTilde;
};

const CharCommand charCommands[] = {
  {"@", "@", false},           {"$", "$", false},           {"&", "&amp;", false},
  {"<", "&lt;", false},        {"lt", "&lt;", false},       {">", "&gt;", false},
  {"gt", "&gt;", false},       {"\\", "&#x5c;", false},     {",", "&#x202f;", false},
  {"-", "&ndash;", false},     {"--", "&mdash;", false},    {"n", "<br/>", false},
  {"br", "<br/>", false},      {"|", "|", false},           {"or", "&mdash;or&mdash;", true},
  {"plusminus", "&plusmn;", true}, {"inf", "&#x221e;", true}, {"pi", "&#x3c0;", true},
  {"theta", "&#x3B8;", true},  {"psi", "&#x3C8;", true},    {"phi", "&#x3C6;", true},
  {"half", "&#xbd;", true},    {"quarter", "&#xbc;", true}, {"threequarter", "&#xbe;", true},
  {"divslash", "&#x2215;", true}, {"bullet", "&#x2219;", true}, {"minus", "&#x2212;", true},
  {"times", "&#xd7;", true},   {"divide", "&#xf7;", true},  {"ge", "&#x2265;", true},
  {"le", "&#x2264;", true},    {"ne", "&#x2260;", true},    {"up", "&#x2191;", true},
  {"down", "&#x2193;", true},  {"updown", "&#x2195;", true}, {"hdots", "&hellip;", true},
  {"vdots", "&#x205e;", true}, {":", "&#x205e;", true},
};

struct WordCommand
{
  const char *name;
  const char *before;
  const char *after;
};

const WordCommand wordCommands[] = {
  {"b", "<b>", "</b>"},     {"a", "<b>", "</b>"},       {"f", "<b>", "</b>"},         {"m", "<b>", "</b>"},
  {"ui", "<b>", "</b>"},    {"u", "<u>", "</u>"},       {"bi", "<b><i>", "</i></b>"}, {"i", "<i>", "</i>"},
  {"em", "<i>", "</i>"},    {"e", "<i>", "</i>"},       {"big", "<span style=\"font-size: larger\">", "</span>"},   {"c", "<code>", "</code>"},
  {"tt", "<code>", "</code>"}, {"p", "<code>", "</code>"}, {"file", "<code>", "</code>"},    {"sub", "<sub>", "</sub>"},
  {"sup", "<sup>", "</sup>"}, {"dq", "&ldquo;", "&rdquo;"}, {"q", "&lsquo;", "&rsquo;"}, {"sq", "&lsquo;", "&rsquo;"},
  {"input", "<b>", "</b>"},
};

struct HeadingCommand
{
  const char *name;
  const char *heading;
  bool filesOnly;
};

const HeadingCommand headingCommands[] = {
  {"description", "Description", true}, {"desc", "Description", true},   {"ts", "Thread Safety", true},
  {"note", "Note", true},               {"standards", "Standards", true}, {"stds", "Standards", true},
  {"portability", "Portability", true}, {"port", "Portability", true},    {"errors", "Errors", false},
  {"seealso", "See Also", false},       {"sa", "See Also", false},        {"returns", "Return Value", false},
  {"rv", "Return Value", false},
};

const QHash<QString, int> &commandTable()
{
  static const QHash<QString, int> table = [] {
    QHash<QString, int> t;
    for (const CharCommand &c : charCommands)
      t.insert(QString::fromLatin1(c.name), CmdChar);
    for (const WordCommand &c : wordCommands)
      t.insert(QString::fromLatin1(c.name), CmdWord);
    for (const HeadingCommand &c : headingCommands)
      t.insert(QString::fromLatin1(c.name), c.filesOnly ? CmdFilesHeading : CmdHeading);
    const std::pair<const char *, int> others[] = {
      {"img", CmdImg},         {"screen", CmdScreen},     {"code", CmdCode},         {"pre", CmdPre},
      {"endcode", CmdEndBlock}, {"endpre", CmdEndBlock},  {"endtable", CmdEndBlock}, {"endmatrix", CmdEndMatrix},
      {"item", CmdItem},       {"term", CmdTerm},         {"step", CmdStep},         {"param", CmdParam},
      {"return", CmdReturn},   {"style", CmdStyle},       {"matrix", CmdMatrix},     {"table", CmdTable},
      {"document", CmdDocument}, {"subtitle", CmdSubtitle}, {"h1", CmdH},           {"h2", CmdH},
      {"h3", CmdH},            {"section", CmdSection},   {"overview", CmdOverview}, {"subsection", CmdSubsection},
      {"task", CmdTask},       {"side", CmdSide},         {"synopsis", CmdSynopsis}, {"rem", CmdDrop},
      {"fixme", CmdDrop},      {"review", CmdDrop},       {"copy", CmdCopy},         {"split", CmdSplit},
      {"title", CmdTitle},     {"begin", CmdBegin},       {"end", CmdEnd},           {"include", CmdInclude},
      {"contents", CmdContents}, {"line", CmdLine},       {"here", CmdHere},         {"brief", CmdBrief},
      {"ingroup", CmdInGroup}, {"grouporder", CmdGroupOrder}, {"xref", CmdXref},     {"ref", CmdRef},
      {"titleref", CmdTitleRef}, {"copyin", CmdCopyIn},   {"present", CmdPresent},   {"show", CmdShow},
      {"key", CmdKey},         {"tip", CmdTip},           {"menu", CmdMenu},         {"choose", CmdChoose},
      {"Choose", CmdChoose},   {"choosing", CmdChoose},   {"Choosing", CmdChoose},   {"property", CmdProperty},
      {"envpage", CmdEnvPage},
    };
    for (const auto &o : others)
      t.insert(QString::fromLatin1(o.first), o.second);
    return t;
  }();
  return table;
}

bool isAsciiLetterOrDigit(QChar c)
{
  const ushort u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

bool isAsciiPunct(QChar c) { return c.unicode() < 128 && std::ispunct(c.unicode()); }

bool isCSpace(QChar c) { return c.unicode() < 128 && std::isspace(c.unicode()); }

QStringList splitItems(const QString &text)
{
  return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Adds ".png" to a picture name without an extension.
QString pictureName(QString name)
{
  const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (!file.contains(QLatin1Char('.')))
    name += QLatin1String(".png");
  return name;
}

// A file read as text, one character per byte; false when it can't be read
// or is larger than limit bytes.
bool readWholeFile(const QString &path, QString &text, qint64 limit, QString &error)
{
  // Only regular files: opening a pipe would wait for a writer.
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    error = QFileInfo::exists(path) && !QFileInfo(path).isFile() ? QStringLiteral("%1 is not a regular file").arg(path)
                                                                 : QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  // Read up to the limit only: devices and pipes have no size.
  const QByteArray data = file.read(limit + 1);
  if (data.size() > limit) {
    error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit);
    return false;
  }
  text = QString::fromLatin1(data);
  return true;
}

constexpr qint64 maximumCopiedFile = 16 * 1024 * 1024;

} // namespace

DocGen::DocGen() = default;

DocGen::~DocGen() { delete container; }

QStringList &DocGen::docGroups()
{
  static QStringList groups;
  return groups;
}

QMap<QString, DocGen::IndexEntry> &DocGen::docIndex()
{
  static QMap<QString, IndexEntry> index;
  return index;
}

QString &DocGen::paragraphTag()
{
  static QString tag = QStringLiteral("p");
  return tag;
}

QStringList &DocGen::docGroupOrder()
{
  static QStringList order;
  return order;
}

QString DocGen::licenseNotice()
{
  return QStringLiteral("Copyright (c) Morvalen. This file is provided as an example; you may use, copy and modify it freely.");
}

// Text is text: only the commands make mark-up, so the characters that HTML
// reads as mark-up are written escaped.
QString DocGen::charToHtml(QChar c)
{
  switch (c.unicode()) {
  case 0x00B7: return QStringLiteral("&#160;");
  case '<': return QStringLiteral("&lt;");
  case '>': return QStringLiteral("&gt;");
  case '&': return QStringLiteral("&amp;");
  default: return QString(c);
  }
}

// ---------------------------------------------------------------------------
// Diagnostics

DocGen::Origin DocGen::originOf(int position) const
{
  if (position < 0)
    position = pos_;
  const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
  const int index = int(it - lineStarts_.begin()) - 1;
  if (!origins_.empty()) {
    if (index >= 0 && size_t(index) < origins_.size())
      return origins_[size_t(index)];
    return origins_.back();
  }
  return Origin{base_.file, base_.line + std::max(index, 0)};
}

void DocGen::report(const Origin &where, const QString &kind, const QString &message)
{
  // A run of a broken document reports each problem, but not without bound.
  if (diagnostics.size() >= 1000)
    return;
  diagnostics << QStringLiteral("%1:%2: %3: %4")
                   .arg(where.file.isEmpty() ? QStringLiteral("<text>") : where.file)
                   .arg(where.line)
                   .arg(kind, message);
  if (diagnostics.size() == 1000)
    diagnostics << QStringLiteral("%1: error: too many problems; no more are reported").arg(where.file);
}

void DocGen::warn(const QString &message, int position) { report(originOf(position), QStringLiteral("warning"), message); }

// ---------------------------------------------------------------------------
// Blocks

void DocGen::setBlock(int kind, const QString &columnsText, const QString &widthsText)
{
  if (kind == BlockParagraph && block >= BlockBullets && block <= BlockMatrix)
    return;
  if (kind == block)
    return;
  QString &tag = paragraphTag();
  switch (block) {
  case BlockParagraph:
    body += QLatin1String("</") + (tag.isEmpty() ? QStringLiteral("p") : tag) + QLatin1Char('>');
    tag = QStringLiteral("p");
    break;
  case BlockBullets: body += QLatin1String("</li></ul>"); break;
  case BlockDefinitions: body += QLatin1String("</dd></dl>"); break;
  case BlockSteps: body += QLatin1String("</li></ol>"); break;
  case BlockCode:
    for (;;) {
      if (body.endsWith(QLatin1String("&nbsp;")))
        body.chop(6);
      else if (body.endsWith(QLatin1String("<br/>")))
        body.chop(5);
      else if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
      else
        break;
    }
    body += QLatin1String("</pre>");
    break;
  case BlockTable:
  case BlockMatrix: body += QLatin1String("</td></tr></table>"); break;
  default: break;
  }
  switch (kind) {
  case BlockParagraph:
    body += QLatin1Char('<') + (tag.isEmpty() ? QStringLiteral("p") : tag) + QLatin1Char('>');
    break;
  case BlockBullets: body += QLatin1String("<ul><li>"); break;
  case BlockDefinitions: body += QLatin1String("<dl><dt>"); break;
  case BlockSteps: body += QLatin1String("<ol><li>"); break;
  case BlockCode: body += QLatin1String("\n<pre class=\"dgx-code\">"); break;
  case BlockTable:
    body += QStringLiteral("<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"2\" border=\"0\" "
                           "data-cols=\"%1\" data-fm-widths=\"%2\">\n")
              .arg(columnsText, widthsText);
    break;
  case BlockMatrix:
    body += QStringLiteral("<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"0\" cellspacing=\"4\" border=\"0\" "
                           "data-cols=\"%1\" data-fm-widths=\"%2\">\n")
              .arg(columnsText, widthsText);
    for (int i = 0; i < matrixColumns; ++i)
      body += QStringLiteral("<col width=\"%1%\"/>").arg(matrixColumnPercent);
    break;
  default: break;
  }
  block = kind;
}

// ---------------------------------------------------------------------------
// Reading the text

QChar DocGen::at(int position) const { return position < int(text_.size()) ? text_.at(position) : QChar(); }

void DocGen::skipSpaces()
{
  while (!atEnd() && at(pos_) == QLatin1Char(' '))
    ++pos_;
}

QString DocGen::readBraced()
{
  // At "{".
  const int start = ++pos_;
  while (!atEnd() && at(pos_) != QLatin1Char('}') && at(pos_) != QLatin1Char('\n'))
    ++pos_;
  const QString argument = text_.mid(start, pos_ - start);
  if (atEnd() || at(pos_) == QLatin1Char('\n'))
    warn(QStringLiteral("argument \"{%1\" has no closing \"}\"").arg(argument.left(40)), start);
  if (!atEnd())
    ++pos_;
  return argument;
}

QString DocGen::readLineArgument()
{
  if (at(pos_) == QLatin1Char('{'))
    return readBraced();
  skipSpaces();
  const int start = pos_;
  while (!atEnd() && at(pos_) != QLatin1Char('\n') && at(pos_) != QLatin1Char('\\'))
    ++pos_;
  const QString argument = text_.mid(start, pos_ - start);
  if (!atEnd() && at(pos_) == QLatin1Char('\n'))
    ++pos_;
  return argument;
}

QString DocGen::readWordArgument()
{
  if (at(pos_) == QLatin1Char('{'))
    return readBraced();
  skipSpaces();
  const int start = pos_;
  const QChar first = at(pos_);
  if (!atEnd() && (isAsciiLetterOrDigit(first) || first == QLatin1Char('_'))) {
    while (!atEnd() && (isAsciiLetterOrDigit(at(pos_)) || at(pos_) == QLatin1Char('_')))
      ++pos_;
  } else {
    while (!atEnd() && !isCSpace(at(pos_)) && at(pos_) != QLatin1Char('\\'))
      ++pos_;
  }
  return text_.mid(start, pos_ - start);
}

// ---------------------------------------------------------------------------
// Rendering

QString DocGen::render(const QString &text, const SourceBrowserObject *entity)
{
  if (text.isNull())
    return text;
  block = BlockNone;
  entity_ = entity;
  group_ = entity ? entity->region : QString();
  brief_.clear();
  tableRows_ = matrixCells_ = matrixRows_ = 0;
  if (!group_.isEmpty() && !docGroups().contains(group_))
    docGroups().append(group_);
  text_ = text;
  pos_ = 0;
  if (entity) {
    if (!text.startsWith(QLatin1Char('!')))
      return QString();
    pos_ = 1;
  }
  lineStarts_.clear();
  lineStarts_.push_back(0);
  for (int i = 0; i < int(text_.size()); ++i)
    if (text_.at(i) == QLatin1Char('\n'))
      lineStarts_.push_back(i + 1);

  const int size = int(text_.size());
  while (pos_ < size) {
    const QChar c = text_.at(pos_);
    if (block == BlockMatrix && c == QLatin1Char('|')) {
      matrixBar();
      continue;
    }
    if (block == BlockTable && c == QLatin1Char('|')) {
      tableBar();
      continue;
    }
    if (c == QLatin1Char('\\')) {
      const int start = pos_++;
      QString name;
      if (text_.mid(pos_, 3) == QLatin1String("...")) {
        name = QStringLiteral("hdots");
        pos_ += 3;
      } else if (pos_ >= size) {
        // A backslash at the end writes nothing.
      } else if (isAsciiPunct(text_.at(pos_))) {
        name = text_.at(pos_++);
        if (pos_ < size && text_.at(pos_) == QLatin1Char('-'))
          name += text_.at(pos_++);
      } else {
        const int first = pos_;
        while (pos_ < size && isAsciiLetterOrDigit(text_.at(pos_)))
          ++pos_;
        name = text_.mid(first, pos_ - first);
      }
      if (pos_ > start + 1 || !name.isEmpty())
        command(name);
      if (name.isEmpty() && pos_ < size && start + 1 == pos_)
        warn(QStringLiteral("a backslash that begins no command"), start);
      continue;
    }
    if (block == BlockCode) {
      // Characters in code stay whole: spaces are plain spaces and the
      // mark-up characters are escaped.
      if (c == QLatin1Char('\n'))
        body += c;
      else if (c == QLatin1Char(' ') || c.unicode() == 0xA0)
        body += QLatin1Char(' ');
      else if (c == QLatin1Char('>'))
        body += QLatin1String("&gt;");
      else
        body += charToHtml(c);
      ++pos_;
      continue;
    }
    if (block != BlockNone) {
      if (c == QLatin1Char('\n') && at(pos_ + 1) == QLatin1Char('\n')) {
        while (pos_ < size && text_.at(pos_) == QLatin1Char('\n'))
          ++pos_;
        setBlock(BlockNone);
        continue;
      }
      if (c == QLatin1Char('<') && at(pos_ + 1) == QLatin1Char('>')) {
        body += QLatin1String("&nbsp;");
        pos_ += 2;
        continue;
      }
      body += charToHtml(c);
      ++pos_;
      continue;
    }
    if (c == QLatin1Char(' ') || c == QLatin1Char('\n')) {
      ++pos_;
      continue;
    }
    body += QLatin1String("<p>");
    body += charToHtml(c);
    block = BlockParagraph;
    ++pos_;
  }
  if (block == BlockCode)
    warn(QStringLiteral("code block not closed: \\endcode or \\endpre is missing"), codeOpened_);
  setBlock(BlockNone);
  if (entity) {
    if (group_.isEmpty()) {
      group_ = QStringLiteral("*** UNASSIGNED GROUP ***");
      if (!docGroups().contains(group_))
        docGroups().append(group_);
    }
    docIndex().insert(entity->name, IndexEntry{entity->name, group_, brief_});
  }
  entity_ = nullptr;
  return body;
}

void DocGen::tableBar()
{
  if (text_.mid(pos_, 3) == QLatin1String("||-")) {
    pos_ += 3;
    if (tableRows_ != 0)
      body += QLatin1String("</td></tr>\n");
    const QString heading = escapeHtml(readLineArgument()).simplified();
    // A heading row spans every column of the table.
    body += QStringLiteral("<tr><td colspan=\"%1\"><b>%2</b>\n").arg(QString::number(tableColumns_), heading);
    tableRows_ += 2;
    return;
  }
  if (text_.mid(pos_, 2) == QLatin1String("||")) {
    pos_ += 2;
    ++tableRows_;
    if (tableRows_ == 1)
      body += mode == 1 ? QLatin1String("<tr bgcolor=\"#cccccc\"><td>\n") : QLatin1String("<tr bgcolor=\"#cccccc\"><th>\n");
    else if (tableRows_ == 2)
      body += mode == 1 ? QLatin1String("</td></tr>\n<tr><td>") : QLatin1String("</th></tr>\n<tr><td>");
    else
      body += QLatin1String("</td></tr>\n<tr><td valign=\"top\">");
    return;
  }
  ++pos_;
  if (tableRows_ == 1)
    body += mode == 1 ? QLatin1String("</td><td>") : QLatin1String("</th><th>");
  else
    body += QLatin1String("</td><td valign=\"top\">");
}

void DocGen::matrixBar()
{
  ++pos_;
  body += (matrixCells_ != 0 || matrixRows_ != 0) ? QLatin1String("</td>\n") : QLatin1String("<tr>\n");
  ++matrixCells_;
  if (matrixCells_ > matrixColumns) {
    body += QLatin1String("</tr>\n<tr>");
    ++matrixRows_;
    matrixCells_ = 1;
  }
  body += QLatin1String("<td valign=\"top\">\n");
}

void DocGen::openTable(const QString &argument)
{
  const QStringList items = splitItems(argument);
  double remaining = 5.0;
  QStringList widths;
  for (const QString &raw : items) {
    const QString item = raw.trimmed();
    double width = 0;
    bool ok = true;
    if (item == QLatin1String("*"))
      width = remaining;
    else if (item.endsWith(QLatin1String("in")))
      width = item.chopped(2).toDouble(&ok);
    else if (item.endsWith(QLatin1String("cm")))
      width = item.chopped(2).toDouble(&ok) / 2.54;
    else
      width = item.toDouble(&ok);
    if (!ok) {
      warn(QStringLiteral("table column width \"%1\" is not a number").arg(item));
      width = 0;
    }
    remaining -= width;
    widths << QString::number(width, 'g', 6) + QLatin1String("in");
  }
  const QString widthsText = widths.join(QLatin1Char(','));
  if (mode == 1)
    setBlock(BlockTable, QString::number(items.size()), widthsText);
  else
    setBlock(BlockTable, widthsText, QString());
  tableRows_ = matrixCells_ = matrixRows_ = 0;
  tableColumns_ = std::max(1, int(items.size()));
}

void DocGen::openMatrix(const QString &argument)
{
  const QStringList items = splitItems(argument);
  matrixColumns = std::max(1, int(items.size()));
  matrixColumnPercent = 100 / matrixColumns - 3;
  // A matrix replaces whatever block is open, a matrix too.
  if (block == BlockMatrix)
    setBlock(BlockNone);
  setBlock(BlockMatrix, QString::number(matrixColumns), QStringLiteral("2in,2in,2in"));
  tableRows_ = matrixCells_ = matrixRows_ = 0;
}

void DocGen::codeBlock()
{
  const bool braced = at(pos_) == QLatin1Char('{');
  QString language;
  if (braced)
    language = readWordArgument();
  skipSpaces();
  if (at(pos_) == QLatin1Char('\n') || at(pos_) == QLatin1Char('\r'))
    ++pos_;
  if (!braced) {
    codeOpened_ = pos_ - 1;
    setBlock(BlockCode);
    return;
  }
  const int start = pos_;
  int end = int(text_.indexOf(QLatin1String("\\endcode"), pos_));
  if (end < 0) {
    warn(QStringLiteral("\\code{%1} block has no \\endcode; the rest of the text is taken as code").arg(language),
         start > 0 ? start - 1 : 0);
    end = int(text_.size());
    pos_ = end;
  } else {
    pos_ = end + 8;
  }
  setBlock(BlockCode);
  body += DocGenCodeColouring::colourCode(text_.mid(start, end - start), language);
  setBlock(BlockNone);
}

void DocGen::xref(int id)
{
  const QString argument = readWordArgument().simplified();
  QString target = argument.section(QLatin1Char(' '), 0, 0);
  QString linkText = argument.section(QLatin1Char(' '), 1);
  paragraph();
  if (linkText.isEmpty() && titles.contains(target)) {
    linkText = titles.value(target);
    if (!target.endsWith(QLatin1String(".htm")))
      target += QLatin1String(".htm");
  }
  if (!target.contains(QLatin1Char(':')) && !target.endsWith(QLatin1String(".htm"))) {
    if (linkText.isEmpty())
      linkText = target;
    target += QLatin1String(".htm");
  }
  if (linkText.isEmpty())
    linkText = target;
  if (id == CmdTitleRef)
    body += QLatin1String("<span style=\"font-size: larger\">");
  if (target.startsWith(QLatin1String("http:")))
    body += QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>").arg(escapeHtml(target), escapeHtml(linkText));
  else
    body += QStringLiteral("<a href=\"%1\">%2</a>").arg(escapeHtml(target), escapeHtml(linkText));
  if (id == CmdTitleRef)
    body += QLatin1String("</span><br/>");
}

void DocGen::command(const QString &name)
{
  const int id = commandTable().value(name, 0);
  switch (id) {
  case 0:
    warn(QStringLiteral("unknown command \\%1").arg(name), pos_ - int(name.size()) - 1);
    return;
  case CmdChar:
    for (const CharCommand &c : charCommands) {
      if (name == QLatin1String(c.name)) {
        paragraph();
        body += QLatin1String(c.html);
        if (c.skipsTilde && at(pos_) == QLatin1Char('~'))
          ++pos_;
        return;
      }
    }
    return;
  case CmdWord:
    for (const WordCommand &c : wordCommands) {
      if (name == QLatin1String(c.name)) {
        paragraph();
        const QString word = escapeHtml(readWordArgument());
        const QString after = name == QLatin1String("input") && format == QLatin1String("html")
                                ? QStringLiteral("</b> &#8629;")
                                : QString::fromLatin1(c.after);
        body += QLatin1String(c.before) + word + after;
        return;
      }
    }
    return;
  case CmdImg:
    paragraph();
    body += QStringLiteral("<img src=\"%1\" />").arg(escapeHtml(pictureName(readWordArgument())));
    return;
  case CmdScreen: {
    paragraph();
    const QString argument = readWordArgument().simplified();
    const QString file = pictureName(argument.section(QLatin1Char(' '), 0, 0));
    const QString alternative = argument.section(QLatin1Char(' '), 1);
    if (!alternative.isEmpty())
      body += QStringLiteral("<img class=\"screen\" src=\"%1\" alt=\"%2\"/>").arg(escapeHtml(file), escapeHtml(alternative));
    else
      body += QStringLiteral("<img class=\"screen\" src=\"%1\" />").arg(escapeHtml(file));
    return;
  }
  case CmdCode: codeBlock(); return;
  case CmdPre:
    codeOpened_ = pos_ - 1;
    skipSpaces();
    if (at(pos_) == QLatin1Char('\n') || at(pos_) == QLatin1Char('\r'))
      ++pos_;
    setBlock(BlockCode);
    return;
  case CmdEndBlock: setBlock(BlockNone); return;
  case CmdEndMatrix:
    if (block == BlockMatrix) {
      while (matrixCells_ < matrixColumns) {
        body += QLatin1String("</td>\n<td valign=\"top\">\n");
        ++matrixCells_;
      }
    }
    setBlock(BlockNone);
    return;
  case CmdItem: {
    const QString label = at(pos_) == QLatin1Char('{') ? readBraced() : QString();
    if (block == BlockBullets)
      body += QLatin1String("</li>\n<li>");
    else if (block == BlockDefinitions)
      body += QLatin1String("</dt>\n<dd>");
    else
      setBlock(BlockBullets);
    while (!atEnd() && (at(pos_) == QLatin1Char(' ') || at(pos_) == QLatin1Char('\n')))
      ++pos_;
    if (!label.isEmpty())
      body += QStringLiteral("<i>%1</i>:&nbsp;&nbsp;").arg(escapeHtml(label));
    return;
  }
  case CmdTerm:
    if (block == BlockDefinitions)
      body += QLatin1String("</dd>\n<dt>");
    else
      setBlock(BlockDefinitions);
    while (!atEnd() && (at(pos_) == QLatin1Char(' ') || at(pos_) == QLatin1Char('\n')))
      ++pos_;
    return;
  case CmdStep:
    if (block == BlockSteps)
      body += QLatin1String("</li>\n<li>");
    else
      setBlock(BlockSteps);
    return;
  case CmdParam:
    setBlock(BlockNone);
    paragraph();
    body += QStringLiteral("<b>%1</b> &mdash;").arg(escapeHtml(readWordArgument()));
    return;
  case CmdReturn:
    setBlock(BlockNone);
    paragraph();
    // Outside a declaration's documentation the page's title names it.
    body += QStringLiteral("<b>%1</b> returns &mdash;").arg(escapeHtml(entity_ ? entity_->name : pageTitle));
    return;
  case CmdStyle: {
    QString tag = readWordArgument();
    // Only a tag name can become the paragraphs' tag.
    bool valid = !tag.isEmpty();
    for (QChar c : tag)
      valid = valid && isAsciiLetterOrDigit(c);
    if (!valid) {
      warn(QStringLiteral("\\style \"%1\" is not a tag name").arg(tag.left(40)));
      tag = QStringLiteral("p");
    }
    paragraphTag() = tag;
    paragraph();
    return;
  }
  case CmdMatrix: openMatrix(readWordArgument()); return;
  case CmdTable: openTable(readWordArgument()); return;
  case CmdDocument:
    setBlock(BlockNone);
    body += QLatin1String("<document>") + escapeHtml(readLineArgument()) + QLatin1String("</document>");
    return;
  case CmdSubtitle:
    setBlock(BlockNone);
    body += QLatin1String("<subtitle>") + escapeHtml(readLineArgument()) + QLatin1String("</subtitle>");
    return;
  case CmdH:
    setBlock(BlockNone);
    body += QLatin1Char('<') + name + QLatin1Char('>') + escapeHtml(readLineArgument()) + QLatin1String("</") + name +
            QLatin1Char('>');
    return;
  case CmdSection:
  case CmdOverview: {
    const QString heading = id == CmdOverview ? QStringLiteral("Overview") : readLineArgument();
    setBlock(BlockNone);
    body += headingHtml(mode == 1 ? 2 : level + 1, heading);
    outlineStep(StepSection, heading);
    return;
  }
  case CmdSubsection: {
    const QString heading = readLineArgument();
    setBlock(BlockNone);
    body += headingHtml(mode == 1 ? 3 : level + 2, heading);
    outlineStep(StepSubsection, heading);
    return;
  }
  case CmdTask:
  case CmdSide: {
    const QString heading = readLineArgument();
    setBlock(BlockNone);
    body += (id == CmdTask ? QStringLiteral("<h5>%1</h5>") : QStringLiteral("<h6>%1</h6>")).arg(heading);
    outlineStep(id == CmdTask ? StepTask : StepSide, heading);
    return;
  }
  case CmdSynopsis:
    setBlock(BlockNone);
    if (mode == 1)
      body += QLatin1String("<h5>Synopsis</h5>");
    if (entity_) {
      QString declaration = entity_->text(23);
      if (entity_->kind != SourceBrowserObject::Macro)
        declaration += QLatin1Char(';');
      body += QLatin1String("<pre>") + DocGenCodeColouring::colourCode(declaration, QStringLiteral("c")) +
              QLatin1String("</pre>");
    }
    block = BlockNone;
    return;
  case CmdFilesHeading:
  case CmdHeading:
    setBlock(BlockNone);
    if (id == CmdHeading || mode == 1) {
      for (const HeadingCommand &c : headingCommands)
        if (name == QLatin1String(c.name))
          body += QStringLiteral("<h5>%1</h5>").arg(QLatin1String(c.heading));
    }
    return;
  case CmdDrop: readLineArgument(); return;
  case CmdCopy:
    setBlock(BlockNone);
    body += readLineArgument();
    return;
  case CmdSplit: {
    setBlock(BlockNone);
    const QString page = readWordArgument();
    if (page.isEmpty())
      warn(QStringLiteral("\\split without a page name: the text up to the next page is dropped"));
    startPage(page, false);
    return;
  }
  case CmdTitle: {
    const QString title = readLineArgument();
    if (pageName.isEmpty()) {
      contents << QStringLiteral("<content title=\"%1\">").arg(escapeHtml(title));
      pageTitle = title;
    }
    setTitle(title);
    if (format == QLatin1String("html")) {
      setBlock(BlockNone);
      body += QLatin1String("<h1>") + escapeHtml(title) + QLatin1String("</h1>");
    }
    return;
  }
  case CmdBegin: contents << QStringLiteral("<content title=\"%1\">").arg(escapeHtml(readLineArgument())); return;
  case CmdEnd: contents << QStringLiteral("</content>"); return;
  case CmdInclude: {
    const QString file = readLineArgument().trimmed();
    if (file.endsWith(QLatin1String(".xml"))) {
      if (file.startsWith(QLatin1String("gnu_")))
        contents << QStringLiteral("<include filename=\"%1\" />").arg(escapeHtml(file));
      else
        contents << QStringLiteral("<include filename=\"%1\" no_root=\"1\" />").arg(escapeHtml(file));
    } else if (file.endsWith(QLatin1String(".htm"))) {
      contents << QStringLiteral("<content url=\"%1\" />").arg(escapeHtml(file));
    } else {
      warn(QStringLiteral("\\include of \"%1\": only .dg, .xml and .htm files can be included").arg(file));
    }
    return;
  }
  case CmdContents: {
    const QString argument = readLineArgument().trimmed();
    if (argument == QLatin1String("down")) {
      ++level;
    } else if (argument == QLatin1String("up") || argument == QLatin1String("top") ||
               argument == QLatin1String("sync")) {
      if (argument == QLatin1String("up") && level > 0)
        --level;
      else if (argument == QLatin1String("top"))
        level = 0;
      syncContents();
      flushPage();
    } else if (argument.startsWith(QLatin1Char('<'))) {
      contents << argument;
    } else {
      warn(QStringLiteral("\\contents \"%1\": expected down, up, top, sync or a contents line").arg(argument));
    }
    return;
  }
  case CmdLine: {
    bool ok = false;
    const int value = readWordArgument().toInt(&ok);
    line = ok ? value : 0;
    return;
  }
  case CmdHere:
    outlineStep(StepHere, QString());
    return;
  case CmdBrief:
    brief_ = readLineArgument().simplified();
    block = BlockNone;
    return;
  case CmdInGroup:
    group_ = readLineArgument().simplified();
    if (!docGroups().contains(group_))
      docGroups().append(group_);
    block = BlockNone;
    return;
  case CmdGroupOrder:
    for (const QString &item : splitItems(readLineArgument())) {
      const QString g = item.simplified();
      if (!g.isEmpty() && !docGroupOrder().contains(g))
        docGroupOrder().append(g);
    }
    block = BlockNone;
    return;
  case CmdXref:
  case CmdRef:
  case CmdTitleRef: xref(id); return;
  default: systemCommand(id, name); return;
  }
}

// ---------------------------------------------------------------------------
// Commands that consult files, the GUI definitions, the settings and the
// declarations of the header.

QString DocGen::chooseText(const QString &action, const QString &chooseWord, const QString &pressWord)
{
  if (action.isEmpty()) {
    std::fputs("error: docgen: choose has empty action name\n", stdout);
    std::fflush(stdout);
    warn(QStringLiteral("\\%1 without an action name").arg(chooseWord));
    return QStringLiteral("***ERROR***");
  }
  QStringList warnings;
  const QString path = DocGenSystem::instance()->menuPath(action, warnings);
  const QString key = DocGenSystem::instance()->guiString(action + QLatin1String(".key"));
  if (!path.isEmpty() && !key.isEmpty())
    return chooseWord + QStringLiteral(" <b>%1</b>").arg(escapeHtml(path)) + QLatin1String(" or ") + pressWord.toLower() +
           QStringLiteral(" <b>%1</b>").arg(escapeHtml(key));
  if (!path.isEmpty())
    return chooseWord + QStringLiteral(" <b>%1</b>").arg(escapeHtml(path));
  if (!key.isEmpty())
    return pressWord + QStringLiteral(" <b>%1</b>").arg(escapeHtml(key));
  std::printf("error: docgen: missing both menu path and accelerator for %s\n", action.toLocal8Bit().constData());
  std::fflush(stdout);
  warn(QStringLiteral("\\%1 %2: the action has neither a menu path nor an accelerator").arg(chooseWord, action));
  return QStringLiteral("***ERROR***");
}

void DocGen::systemCommand(int id, const QString &name)
{
  DocGenSystem *system = DocGenSystem::instance();
  switch (id) {
  case CmdCopyIn: {
    setBlock(BlockNone);
    const QString file = readLineArgument().trimmed();
    QString text, error;
    if (readWholeFile(file, text, maximumCopiedFile, error))
      body += text;
    else
      warn(QStringLiteral("\\copyin: %1").arg(error));
    return;
  }
  case CmdPresent: {
    QString language;
    if (at(pos_) == QLatin1Char('{'))
      language = readBraced();
    const QString file = readLineArgument().trimmed();
    const int remembered = block;
    setBlock(BlockCode);
    QString text, error;
    if (!readWholeFile(file, text, maximumCopiedFile, error)) {
      warn(QStringLiteral("\\present: %1").arg(error));
      body += QLatin1String("***") + escapeHtml(file) + QLatin1String(" not found ***");
      if (remembered != BlockCode)
        setBlock(BlockNone);
      return;
    }
    text.replace(QLatin1String("$(LICENSE)"), licenseNotice());
    if (language.isEmpty())
      language = DocGenCodeColouring::languageForFile(file);
    if (remembered == BlockCode) {
      body += escapeHtml(text);
    } else {
      body += DocGenCodeColouring::colourCode(text, language);
      setBlock(BlockNone);
    }
    return;
  }
  case CmdShow: {
    const QString wanted = readWordArgument();
    const SourceBrowserObject *found = nullptr;
    if (container) {
      found = container->classNamed(wanted);
      if (!found)
        found = container->macro(wanted);
      if (!found)
        found = container->variable(wanted);
      if (!found)
        found = container->typedefNamed(wanted);
      if (!found) {
        const QList<SourceBrowserMethod *> functions = container->functionsNamed(wanted);
        if (functions.size() == 1)
          found = functions.first();
      }
    }
    if (found)
      body += QLatin1String("<pre>") + escapeHtml(found->text(23)) + QLatin1String(";</pre>");
    else
      warn(container ? QStringLiteral("\\show %1: the header declares no such name").arg(wanted)
                     : QStringLiteral("\\show %1: no header is being documented").arg(wanted));
    return;
  }
  case CmdKey: {
    paragraph();
    const QString action = readWordArgument();
    const QString key = system->guiString(action + QLatin1String(".key"));
    body += QStringLiteral("<b>%1</b>").arg(escapeHtml(key.isEmpty() ? action : key));
    return;
  }
  case CmdTip: {
    paragraph();
    const QString action = readWordArgument();
    const QString tip = system->guiString(action + QLatin1String(".tip"));
    if (!tip.isEmpty()) {
      body += escapeHtml(tip);
    } else {
      body += QLatin1String("<b>***ERROR NO TIP*** ") + escapeHtml(action) + QLatin1String("</b>");
      warn(QStringLiteral("\\tip %1: the action has no tool tip").arg(action));
    }
    return;
  }
  case CmdMenu: {
    paragraph();
    const QString word = readWordArgument();
    if (word.contains(QLatin1Char('>'))) {
      body += QStringLiteral("<b>%1</b>").arg(escapeHtml(word));
      return;
    }
    QStringList warnings;
    const QString path = system->menuPath(word, warnings);
    if (!path.isEmpty()) {
      body += QStringLiteral("<b>%1</b>").arg(escapeHtml(path));
      return;
    }
    for (const QString &w : warnings)
      warn(w);
    warn(QStringLiteral("\\menu Can't find %1").arg(word));
    body += QLatin1String("<b></b>");
    return;
  }
  case CmdChoose: {
    const QString action = readWordArgument();
    const QString press = name == QLatin1String("choose")   ? QStringLiteral("press")
                          : name == QLatin1String("Choose") ? QStringLiteral("Press")
                          : name == QLatin1String("choosing") ? QStringLiteral("pressing")
                                                              : QStringLiteral("Pressing");
    body += chooseText(action, name, press);
    return;
  }
  case CmdProperty: {
    const QString setting = readWordArgument();
    QString displayName;
    if (system->settingDisplayName(setting, displayName)) {
      body += QStringLiteral("<b>%1</b>").arg(escapeHtml(displayName));
    } else {
      body += QStringLiteral("<font color=\"red\">Unknown property %1</font>").arg(escapeHtml(setting));
      warn(QStringLiteral("\\property %1: no environment setting has that name").arg(setting));
    }
    return;
  }
  case CmdEnvPage: {
    const QString page = readWordArgument();
    body += QLatin1String("<table bgcolor=\"#f0f0f0\" width=\"100%\" cellpadding=\"2\" cellspacing=\"0\" border=\"0\" "
                          "data-cols=\"200pt 200pt\">\n"
                          "<tr><td valign=\"middle\" bgcolor=\"#cccccc\"><b>Property</b></td> <td valign=\"middle\" "
                          "bgcolor=\"#cccccc\"><b>Description</b></td></tr>\n");
    for (const DocGenSystem::Setting &s : system->settingsOnPage(page))
      body += QStringLiteral("<tr><td>%1<small><code>%2</code>&nbsp;&ndash;&nbsp;%3</small></td><td>%4</td></tr>\n")
                .arg(escapeHtml(s.displayName), escapeHtml(s.name), QString::number(s.type), escapeHtml(s.longDescription));
    body += QLatin1String("</table>");
    return;
  }
  default: return;
  }
}
