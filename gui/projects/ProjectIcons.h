#pragma once
// The small pictures of the Project Explorer's rows, drawn once.

#include <QPixmap>

namespace ProjectIcons {
enum Icon { Solution, ImportedSolution, Project, FolderClosed, FolderOpen, File, SourceFile, HeaderFile, Star,
            Property, GroupClosed, GroupOpen, Configuration };
QPixmap pixmap(Icon icon);
// The picture greyed, as for a row excluded from the build.
QPixmap disabled(const QPixmap &pixmap);
} // namespace ProjectIcons
