#pragma once
// Formatting C and C++ sources with clang-format: the style argument built
// from the formatting options, the command line for a whole file or a range
// of lines, and a run whose output replaces the text only when clang-format
// succeeded.

#include <QMap>
#include <QString>
#include <QStringList>

class SourceFormatter
{
public:
  enum OptionType { Boolean, Integer, String, StringList, Enumeration };
  struct Option
  {
    OptionType type = Boolean;
    QString value;      // "true"/"false", a number, a text or an enumeration value
    QStringList items;  // StringList options
  };
  // The options by their settings key: "Text Editor/Formatting/" and the
  // clang-format option name.
  typedef QMap<QString, Option> Options;
  static QString keyPrefix() { return QStringLiteral("Text Editor/Formatting/"); }
  // The settings keys of every option given to clang-format, in the order
  // the Options page lists them.
  static const QStringList &optionKeys();

  // "-style={Name: value, ...}" with the options in ascending key order.
  static QString styleArgument(const Options &options);
  // The 1-based "-lines=first:last" of a selection given 0-based; a
  // selection that ends at the start of a line stops with the line before.
  static QString linesArgument(int firstLine, int lastLine, int lastColumn);
  // The clang-format of this installation: llvm/bin/clang-format beside the
  // programs, else clang-format-14 or clang-format from the PATH.
  static QString defaultProgram();

  struct Result
  {
    bool ok = false;
    QString text;        // the formatted file (ok only)
    QStringList errors;  // the lines of standard error, or why nothing ran
  };
  // Runs the program on the file; ok only when it started, ended normally
  // with status 0 and wrote nothing on standard error.
  static Result run(const QString &program, const Options &options, const QString &filePath, bool hasSelection,
                    int firstLine, int lastLine, int lastColumn, const QString &workingDirectory = QString());

  // The names of the styles of a styles file, in file order; none when the
  // file can't be read.
  static QStringList styleNames(const QString &stylesFile);
  // Sets the options from the named style of the file: an option the style
  // names gets its value, every other one its default.  False (options
  // unchanged) when the file or the style is missing.
  static bool applyStyle(const QString &stylesFile, const QString &styleName, Options &options,
                         const Options &defaults);
};
