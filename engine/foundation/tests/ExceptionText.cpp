/*
 * Runs a callable and returns a caught HException's text; other exceptions pass through.
 */
#include "ExceptionText.h"

#include "HException.h"

std::string exceptionText(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const HException &e)
  {
    return e.text();
  }
  return "(no exception)";
}
