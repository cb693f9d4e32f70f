#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>

class Path;

// Installation and user directories.
QString executablePath();
QString executableDirectory();
// Sets the executable directory (canonical) and the installation directory
// the given number of levels above it (canonical).
void initInstallDirectories(const char *executable, unsigned levels);
QString installDirectory();
QString executableDirectoryPath();
bool isInInstallDirectory(const QString &path);
QString homeDirectory();
QString documentsDirectory();
QString desktopDirectory();
// HOME + "/." + the name in lower case, every space made "_".
QString userDataDirectory(const QString &name);
QString homeDotDirectory(const QString &name);
QString tempDirectory();
QString osDirectory();
QString osRootDirectory();
QString osApplicationDataDirectory();

// Host facts.
QString hostMachineName();
QString hostOperatingSystem();
QString hostArchitectureName();
int processorCount();
bool isSuperUser();
bool isRootUser();
bool isParentProcess(int processId);

// Time and environment.
void sleepMilliseconds(int milliseconds);
// Wall-clock milliseconds truncated to 32 bits; take differences in
// unsigned arithmetic so that they survive the wrap.
uint32_t millisecondClock();
int32_t millisecondClockSigned();
void setEnvironmentVariable(const char *name, const char *value);
void setHomeFromPasswordDatabase();

// Dynamic libraries.
void *loadLibrary(const char *path);
void *resolveSymbol(void *handle, const char *name);
void unloadLibrary(void *handle);
const char *libraryError();

// Host hooks.  This host has none of these services: each one says so in its
// result and callers use their own behaviour instead.
bool openUrl(const QString &address);
bool mailTo(const QString &address, const QString &subject, const QString &body);
QPoint adjustDialogPosition(const QPoint &position);
int progressBarHook(int value, int state);
// Lines one wheel step scrolls.  The window layer installs the real source;
// without it the answer is 3 lines.
int wheelScrollLines(bool &byPage);
int wheelScrollLines();
void setWheelScrollLinesSource(int (*source)());
bool systemProxy(QString &host, int &port);
int systemHttpProxy(QString &host, int &port);
void driveVolumeInformation(const QString &driveRoot, QString &label, int &number);
void volumeInformation(const QString &driveRoot, QString &label, int &kind);
