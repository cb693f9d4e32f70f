/*
 * Joins the parts of a load failure into one line of text.
 */
#include "SolutionLoadError.h"

QString SolutionLoadError::text() const
{
  QString result = fileName;
  // A located error reads "a.xml:12: bad tag"; otherwise the message follows the name directly.
  if (located)
    result += QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
  result += message;
  if (!detail.isEmpty())
    result += detail;
  return result;
}
