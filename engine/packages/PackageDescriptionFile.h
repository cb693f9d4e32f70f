#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QString>
#include <QStringList>

class PackageArchive;
class PackageArchiveFile;

// The XML description of a support package: its "package" element with
// name, version, kind, installation and compatibility attributes, and its
// release history and installed files below it.
class PackageDescriptionFile
{
public:
  PackageDescriptionFile();
  virtual ~PackageDescriptionFile();

  // From the member (null: the archive's "*_package.xml" member; none
  // leaves the description empty).
  void load(PackageArchive &archive, const PackageArchiveFile *member = nullptr);
  void loadFile(const QString &path);
  void save(const QString &path, bool overwrite);

  QDomElement packageElement() const;
  QDomDocument &document() { return document_; }

  QString name() const { return attribute("name"); }
  QString version() const { return attribute("version"); }
  QString buildVersion() const { return attribute("build_version"); }
  QString fileType() const { return attribute("filetype"); }
  QString title() const { return attribute("title"); }
  QString description() const { return attribute("description"); }
  QString type() const { return attribute("type"); }
  QString author() const { return attribute("author"); }
  QString installationDirectory() const { return attribute("installation_directory"); }
  QString installationDirectoryPrompt() const { return attribute("installation_directory_prompt"); }
  QString installationDirectoryGlobalMacroName() const
  {
    return attribute("installation_directory_global_macro_name");
  }
  QString supportedVersions() const { return attribute("sarnel_versions"); }
  QString sarnelVersions() const { return supportedVersions(); }
  QStringList dependencies() const;

  void setName(const QString &name);
  void setFileType(const QString &type);

  // The release notes of a package element's history, newest first, and the
  // change texts by version name.
  static QString releaseNotes(const QDomElement &package, QMap<QString, QString> *changes = nullptr);

  // The CRC text of an installed file ("0x" and lower-case hex digits) and
  // its reading (an optional "0x"; not a number gives 0).
  static QString crcText(unsigned crc);
  static unsigned crcValue(const QString &text);

private:
  QString attribute(const char *name) const;
  void parse(const QByteArray &bytes, const QString &source);

  QDomDocument document_;
  mutable QDomElement package_;
  mutable bool cached_ = false;
};
