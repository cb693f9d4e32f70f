#pragma once

#include <QString>
#include <QStringList>

// What this build of the product is: names, version and build stamps, maker,
// platform, product-dependent defaults and the maker's service addresses.

int majorVersion();
const char *majorVersionString();
int minorVersion();
const char *minorVersionString();
int releaseRevision();
const char *revisionString();
const char *majorMinorVersionString();
const char *versionString();
const char *longVersionString();
const char *releaseText();

// Build stamps: the build number is the build date yyyymmdd followed by two
// digits (the build's hour), the date yyyymmdd, the time hhmm.
unsigned buildNumber();
const char *buildNumberString();
const char *buildStamp();
unsigned buildDate();
const char *buildDateString();
unsigned buildTime();
const char *buildTimeString();
unsigned sourceRevision();
const char *sourceRevisionString();
const char *sourceTreeName();

const char *productName();
const char *productNameShort();
const char *tolmName();
void setTolmName(const char *name);
const char *tolmNameShort();
const char *companyName();
const char *companyWebAddress();
const char *homePageAddress();
const char *platformName();
int productFamilyCode();
int addressHexDigits();
const char *addressFormat();
const char *extraAssemblerExtensions();
QString assemblySourceFileFilter();
bool hasCSupport();
void setHasCSupport(bool on);
bool productSupportsCpp();
const char *versionsAttributeName();
bool skipUnversionedPackages();

const char *defaultCodeSectionName();
const char *defaultConstSectionName();
const char *defaultDataSectionName();
const char *defaultZeroedSectionName();
const char *defaultVectorSectionName();
const char *defaultIsrSectionName();
const char *defaultCodeSection();
const char *defaultConstSection();
const char *defaultDataSection();
const char *defaultBssSection();
const char *defaultVectorSection();
const char *defaultIsrSection();

// The rights lines shown after the release line.
QStringList copyrightLines();
// "<product> <tool> - Release <long version>" and the rights lines, to
// standard error (or standard output), flushed.
void printReleaseBanner(const char *toolName);
void printReleaseBannerStdout(const char *toolName);

// The maker's addresses.  The topic link lives in one buffer that the next
// call overwrites.
const char *webLinkForTopic(const char *topic);
const char *webLinkTopic(const char *topic);
const char *releasesDownloadAddress(bool contentNetwork);
const char *packagesDownloadAddress(bool contentNetwork);
const char *releaseBaseUrl(bool contentNetwork);
const char *packageServerUrl(bool contentNetwork);

// Logos and web sites of chip and board vendors, by name in any case.
const unsigned char *vendorLogo(const QString &vendor, int &length);
QString vendorWebSite(const QString &vendor);
// The product's own logo (PNG bytes).
const unsigned char *productLogo(int &length);
