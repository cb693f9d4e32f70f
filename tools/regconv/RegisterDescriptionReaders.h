#pragma once

#include <QString>
#include <QStringList>

class SVDFile;
class XMLElement;
class XMLNode;

// The readers of the register descriptions that are not SVD files: TCF
// board descriptions and RDT register descriptions (XML) and DDF device
// descriptions (text).  Each builds a Root element with register groups,
// registers, bit fields and values in the given document; false when a
// file can't be read or parsed (failedPath names it).
class RegisterDescriptionReaders
{
public:
  static bool readTCF(SVDFile &document, const QString &path, QString &failedPath);
  static bool readDDF(SVDFile &document, const QString &path, QString &failedPath);
  static bool readRDT(SVDFile &document, const QString &path, QString &failedPath);

  // The items of one DDF line from position `from`.
  static QStringList tokenizeDDFLine(const QByteArray &line, int from);
  // The first cpu element with the id "CortexA9_0", depth-first, or null.
  static const XMLElement *findCortexA9Cpu(const XMLNode *node);

  // The longest DDF line read; longer lines are read in pieces.
  static constexpr int maximumLineLength = 32767;
};
