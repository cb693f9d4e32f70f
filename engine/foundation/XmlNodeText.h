#pragma once

// Text helpers on DOM nodes.  Kept apart from TextHelpers so that the
// programs that never build a DOM (the build engine) link no XML module.

#include <QMap>
#include <QString>

class QDomNode;

// Replaces every attribute of the element by its macro expansion with the
// context.
void expandAttributeMacros(QDomNode element, const QMap<QString, QString> &context);
// The XML text of every child of the node, without indentation.
QString childrenXmlText(const QDomNode &node);
