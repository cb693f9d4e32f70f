#pragma once

#include <QDomDocument>
#include <QString>

// DOM helpers for generated HTML pages and described files.

// Reads a file that must have the given document type; throws HException
// when it can't be opened, parsed, or is of another type.
void loadTypedDocument(QDomDocument &document, const QString &path, const QString &documentType);
// The first element in document order, from start through its subtree and
// then its following siblings, with the tag and (unless value is empty)
// the attribute equal to value; a null element when there is none.
QDomElement findElement(const QDomNode &start, const QString &tag, const QString &attribute, const QString &value);
// Writes the document as HTML 4.01 holding only ASCII: a no-break space as
// "&nbsp;", every other character above 127 as a decimal reference.  A
// document without a document type gets the HTML 4.01 Strict declaration.
// Throws HException when the file can't be written.
void writeHtml(const QString &path, const QDomDocument &document, int indent);
// The serialised text writeHtml writes.
QByteArray htmlText(const QDomDocument &document, int indent);
