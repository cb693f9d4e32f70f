#pragma once
// The small pictures of the Project Explorer's rows, drawn once.

#include <QPixmap>

namespace ProjectIcons {
enum Icon { Solution, ImportedSolution, Project, FolderClosed, FolderOpen, File, SourceFile, HeaderFile, Star,
            Property, GroupClosed, GroupOpen, Configuration };
QPixmap pixmap(Icon icon);
// The picture greyed, as for a row excluded from the build.
QPixmap disabled(const QPixmap &pixmap);
// The marks composed onto a row's picture: a folder filled from a directory
// on disk (and its files), and a file outside its project's directory.
enum Overlay { DynamicOverlay, NonLocalOverlay };
QPixmap withOverlay(const QPixmap &pixmap, Overlay overlay);
} // namespace ProjectIcons
