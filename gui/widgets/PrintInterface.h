#pragma once
// What a printable window offers the print and print-preview commands, and
// the record those commands fill for it.

class QPainter;
class QPaintDevice;
class PrintInterface;

struct PrintDescription {
  int firstWord = 1;
  int pageWidth = 0;  // millimetres, after orientation
  int pageHeight = 0; // millimetres, after orientation
  QPainter *painter = nullptr;
  QPaintDevice *metrics = nullptr; // the device painted on
  PrintInterface *document = nullptr;
  // The printable area in millimetres from the page's top-left corner
  // (inclusive).
  int areaLeft = 0, areaTop = 0, areaRight = -1, areaBottom = -1;
  // The printable area in device pixels (inclusive).
  int left = 0, top = 0, right = -1, bottom = -1;
};

class PrintInterface {
public:
  virtual ~PrintInterface() {}
  virtual void beginPrinting(PrintDescription &description) = 0;
  virtual void setPageLayout(PrintDescription &description) = 0;
  virtual int pageCount() = 0;
  virtual void printPage(int page) = 0;
  virtual void endPrinting() = 0;
};
