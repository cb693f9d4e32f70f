#pragma once

#include "ESClass.h"

// The built-in "Date" class.
class ESNativeDate : public ESClass
{
public:
  ESNativeDate() : ESClass("Date") {}
  ~ESNativeDate() = default;
  // Time values and calendar dates.
  static double dayNumber(int year, int month, int day);
  static void dateOfDayNumber(double dayNumber, int &year, int &month, int &day);
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
  ESObject *initialise(ESContext *context) override;
};
