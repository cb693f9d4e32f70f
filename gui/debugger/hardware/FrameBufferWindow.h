/*
 * Joins a dockable window with the receiving end of a memory read. The address, size and space are
 * readable and writable as properties; writing them only prepares the next evaluate(), which does
 * the reading and rebuilds the image.
 */
#pragma once
// The dock window that shows a region of target memory as a picture of
// 32-bit pixels (red in bits 16 to 23, green 8 to 15, blue 0 to 7), up to
// 1280 by 1024.

#include "DebugWindowHost.h"
#include "DisplayWindow.h"
#include "MemoryDump.h"

#include <QImage>

class QComboBox;
class QDomDocument;
class QDomElement;
class QLabel;
class QToolButton;
class TolmLineEdit;

// Being a MemoryDump itself lets the window pass this to readMemory() and take the words through
// dumpValue().
class FrameBufferWindow : public DisplayWindow, public MemoryDump
{
  Q_OBJECT
  Q_PROPERTY(int bufferWidth READ bufferWidth WRITE setBufferWidth)
  Q_PROPERTY(int bufferHeight READ bufferHeight WRITE setBufferHeight)
  Q_PROPERTY(QString addressText READ addressText WRITE setAddressText)
  Q_PROPERTY(QString addressSpace READ addressSpace WRITE setAddressSpace)
public:
  FrameBufferWindow(DebugWindowHost *host, QWidget *parent);

  QString defaultDockSite(const QString &perspective) const override;
  void updateDisplay() override;
  void beginDump(uint32_t address, int addressDigits, int width, uint32_t &count) override;
  void dumpValue(uint32_t address, uint64_t value) override;

  int bufferWidth() const { return bufferWidth_; }
  int bufferHeight() const { return bufferHeight_; }
  void setBufferWidth(int width);
  void setBufferHeight(int height);
  QString addressText() const;
  void setAddressText(const QString &text);
  QString addressSpace() const;
  void setAddressSpace(const QString &space);
  const QImage &image() const { return image_; }
  QString statusText() const { return status_; }
  TolmLineEdit *addressEdit() const { return addressEdit_; }
  TolmLineEdit *widthEdit() const { return widthEdit_; }
  TolmLineEdit *heightEdit() const { return heightEdit_; }
  QToolButton *refreshButton() const { return refreshButton_; }

  void saveSession(QDomDocument &document, QDomElement &element) const;
  void restoreSession(const QDomElement &element);

public slots:
  void spaceSelected(int index);
  void evaluate();
  void addressSpaceChanged(int index);
  void reset() override;

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  void refreshPicture();
  void showStatus(const QString &text);

  // Stays null when the debugger names no memory spaces.
  QComboBox *spaceCombo_ = nullptr;
  TolmLineEdit *addressEdit_ = nullptr;
  TolmLineEdit *widthEdit_ = nullptr;
  TolmLineEdit *heightEdit_ = nullptr;
  QToolButton *refreshButton_ = nullptr;
  QLabel *pictureLabel_ = nullptr;
  // Address of the top left pixel; dumpValue() measures from it, so it must be set before the read
  // starts.
  uint32_t baseAddress_ = 0;
  bool readFailed_ = false;
  QImage image_;
  // -1 stands for no valid size, here and in bufferHeight_.
  int bufferWidth_ = -1;
  int bufferHeight_ = -1;
  // The badge text on show, empty while a picture is displayed.
  QString status_;
};
