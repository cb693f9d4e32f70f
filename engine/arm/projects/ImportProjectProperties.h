#pragma once

#include <QList>
#include <QString>

class ProjectElement;
class ProjectSystem;
class PropertyClass;

// The rows of the import properties dialog: values of a new project that
// its template asks the user to choose ("choose" attribute).  Each row edits
// the project's value for its configuration directly; the values the rows
// had when the dialog was built are kept, so that cancelling the dialog puts
// them back.
class ImportProjectProperties
{
public:
  struct Row
  {
    const PropertyClass *property = nullptr; // a property or a property group
    bool group = false;
    QString configuration;
    QString original; // the project's own value when the row was made (null: none)
  };

  ImportProjectProperties(ProjectSystem &system, ProjectElement *project);

  ProjectElement *project() const { return project_; }
  QString title() const;    // "Set Project Properties"
  QString subtitle() const; // the project's name followed by " Properties"

  void addRow(const PropertyClass *property, bool group, const QString &configuration);
  const QList<Row> &rows() const { return rows_; }
  bool isEmpty() const { return rows_.isEmpty(); }

  // The value the row shows (with inheritance) and its own value.
  QString value(int row) const;
  // Sets the row's value on the project for its configuration.
  void setValue(int row, const QString &value);
  // The rows' values as they were when the rows were made.
  void restore();

private:
  ProjectSystem &system_;
  ProjectElement *project_;
  QList<Row> rows_;
};
