#include "ProductIdentity.h"

#include "ProductSettings.h"
#include "VendorLogos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char *currentTolmName = "Sarnel for ARM";
bool cSupport = true;

// The holders of rights in this build, one line each.
const char *const rightsHolders[] = {
    "Copyright (c) 2026 Tarvik Associates Limited. All rights reserved.",
};

// The build stamps come from the compiler's date and time of this file.
struct BuildStamps
{
  unsigned date = 0; // yyyymmdd
  unsigned time = 0; // hhmm
  unsigned hour = 0;
  char dateText[48] = {0};
  char timeText[16] = {0};
  char numberText[16] = {0};
  unsigned number = 0;

  BuildStamps()
  {
    static const char *const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char *d = __DATE__; // "Mmm dd yyyy"
    const char *t = __TIME__; // "hh:mm:ss"
    unsigned month = 1;
    for (unsigned m = 0; m < 12; ++m)
      if (!strncmp(months + 3 * m, d, 3))
        month = m + 1;
    unsigned day = unsigned((d[4] == ' ' ? 0 : d[4] - '0') * 10 + (d[5] - '0'));
    unsigned year = unsigned(atoi(d + 7));
    hour = unsigned((t[0] - '0') * 10 + (t[1] - '0'));
    unsigned minute = unsigned((t[3] - '0') * 10 + (t[4] - '0'));
    date = year * 10000 + month * 100 + day;
    time = hour * 100 + minute;
    number = date * 100 + hour;
    snprintf(dateText, sizeof dateText, "%04u-%02u-%02u", year, month, day);
    snprintf(timeText, sizeof timeText, "%.8s", t);
    snprintf(numberText, sizeof numberText, "%u", number);
  }
};

const BuildStamps &stamps()
{
  static const BuildStamps value;
  return value;
}

std::string lowerCase(const char *text)
{
  std::string s(text);
  for (char &c : s)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return s;
}

struct VendorAlias
{
  const char *name;
  const char *logo;
};

// Names under which a logo is found, mapped to the logo's main name.
const VendorAlias vendorAliases[] = {
    {"microsemi", "actel"},
    {"arm", "keil"},
    {"corvane", "corvane systems"},
    {"silabs", "silicon labs"},
    {"st", "stmicroelectronics"},
    {"ti", "texas instruments"},
};

struct VendorSite
{
  const char *name;
  const char *address;
};

const VendorSite vendorSites[] = {
    {"analog devices", "https://www.analog.com/"},
    {"atmel", "https://www.microchip.com/"},
    {"embedded artists", "https://www.embeddedartists.com/"},
    {"embest", "https://www.embest-tech.com/"},
    {"energy micro", "https://www.silabs.com/"},
    {"freescale", "https://www.nxp.com/"},
    {"fujitsu", "https://www.fujitsu.com/"},
    {"hitex", "https://www.hitex.com/"},
    {"iar", "https://www.iar.com/"},
    {"keil", "https://www.keil.com/"},
    {"makingthings", "https://www.makingthings.com/"},
    {"nxp", "https://www.nxp.com/"},
    {"nuvoton", "https://www.nuvoton.com/"},
    {"olimex", "https://www.olimex.com/"},
    {"tarvik associates", MORVALEN_COMPANY_WEB_ADDRESS},
    {"corvane systems", "https://www.corvane.example.com/"},
    {"corvane", "https://www.corvane.example.com/"},
    {"silicon labs", "https://www.silabs.com/"},
    {"silabs", "https://www.silabs.com/"},
    {"stmicroelectronics", "https://www.st.com/"},
    {"st", "https://www.st.com/"},
    {"texas instruments", "https://www.ti.com/"},
    {"ti", "https://www.ti.com/"},
    {"toshiba", "https://toshiba.semicon-storage.com/"},
};

void printBanner(FILE *stream, const char *toolName)
{
  fprintf(stream, "%s %s - Release %s\n", productName(), toolName ? toolName : "", longVersionString());
  for (const char *line : rightsHolders)
    fprintf(stream, "%s\n", line);
  fflush(stream);
}

std::string downloadAddress(bool contentNetwork, const char *what)
{
  return std::string(contentNetwork ? MORVALEN_CDN_DOWNLOAD_ADDRESS : MORVALEN_DOWNLOAD_ADDRESS) +
         lowerCase(platformName()) + what;
}
} // namespace

int majorVersion() { return 3; }
const char *majorVersionString() { return "3."; }
int minorVersion() { return 7; }
const char *minorVersionString() { return "7"; }
int releaseRevision() { return 4; }
const char *revisionString() { return "4"; }
const char *majorMinorVersionString() { return "3.7"; }

const char *versionString()
{
  static const std::string text = std::string(majorVersionString()) + minorVersionString() + "." + revisionString();
  return text.c_str();
}

const char *longVersionString()
{
  static const std::string text =
      std::string(versionString()) + "." + buildNumberString() + "." + sourceRevisionString();
  return text.c_str();
}

const char *releaseText() { return longVersionString(); }

unsigned buildNumber() { return stamps().number; }
const char *buildNumberString() { return stamps().numberText; }
const char *buildStamp() { return buildNumberString(); }
unsigned buildDate() { return stamps().date; }
const char *buildDateString() { return stamps().dateText; }
unsigned buildTime() { return stamps().time; }
const char *buildTimeString() { return stamps().timeText; }
unsigned sourceRevision() { return MORVALEN_SOURCE_REVISION; }

const char *sourceRevisionString()
{
  static const std::string text = std::to_string(unsigned(MORVALEN_SOURCE_REVISION));
  return text.c_str();
}

const char *sourceTreeName() { return MORVALEN_SOURCE_TREE_NAME; }

const char *productName() { return "Morvalen for ARM"; }
const char *productNameShort() { return "Morvalen"; }
const char *tolmName() { return currentTolmName; }

void setTolmName(const char *name)
{
  // The text is kept for the life of the program, whatever the caller does
  // with its own copy.
  static std::string kept;
  kept = name ? name : "";
  currentTolmName = kept.c_str();
}

const char *tolmNameShort() { return "Sarnel"; }
const char *companyName() { return "Tarvik Associates Limited"; }
const char *companyWebAddress() { return MORVALEN_COMPANY_WEB_ADDRESS; }
const char *homePageAddress() { return companyWebAddress(); }
const char *platformName() { return "ARM"; }
int productFamilyCode() { return 8; }
int addressHexDigits() { return 8; }
const char *addressFormat() { return "%08x"; }
const char *extraAssemblerExtensions() { return nullptr; }

QString assemblySourceFileFilter()
{
  QString filter = QStringLiteral("Assembly Source Files|asm;s;inc");
  if (const char *extra = extraAssemblerExtensions())
    filter += QLatin1Char(';') + QString::fromLatin1(extra);
  return filter;
}

bool hasCSupport() { return cSupport; }
void setHasCSupport(bool on) { cSupport = on; }
bool productSupportsCpp() { return hasCSupport(); }
const char *versionsAttributeName() { return "sarnel_versions"; }
bool skipUnversionedPackages() { return false; }

const char *defaultCodeSectionName() { return ".text"; }
const char *defaultConstSectionName() { return ".rodata"; }
const char *defaultDataSectionName() { return ".data"; }
const char *defaultZeroedSectionName() { return ".bss"; }
const char *defaultVectorSectionName() { return ".vectors"; }
const char *defaultIsrSectionName() { return ".text"; }
const char *defaultCodeSection() { return defaultCodeSectionName(); }
const char *defaultConstSection() { return defaultConstSectionName(); }
const char *defaultDataSection() { return defaultDataSectionName(); }
const char *defaultBssSection() { return defaultZeroedSectionName(); }
const char *defaultVectorSection() { return defaultVectorSectionName(); }
const char *defaultIsrSection() { return defaultIsrSectionName(); }

QStringList copyrightLines()
{
  QStringList lines;
  for (const char *line : rightsHolders)
    lines.append(QString::fromUtf8(line));
  return lines;
}

void printReleaseBanner(const char *toolName) { printBanner(stderr, toolName); }
void printReleaseBannerStdout(const char *toolName) { printBanner(stdout, toolName); }

const char *webLinkForTopic(const char *topic)
{
  static char buffer[1024];
  if (topic && !strcmp(topic, "questionnaire"))
    snprintf(buffer, sizeof buffer, "%s", MORVALEN_QUESTIONNAIRE_ADDRESS);
  else
    snprintf(buffer, sizeof buffer, "%sredirect.php?%s", MORVALEN_REDIRECT_ADDRESS, topic ? topic : "");
  return buffer;
}

const char *webLinkTopic(const char *topic) { return webLinkForTopic(topic); }

const char *releasesDownloadAddress(bool contentNetwork)
{
  static const std::string direct = downloadAddress(false, "/releases");
  static const std::string network = downloadAddress(true, "/releases");
  return contentNetwork ? network.c_str() : direct.c_str();
}

const char *packagesDownloadAddress(bool contentNetwork)
{
  static const std::string direct = downloadAddress(false, "/packages");
  static const std::string network = downloadAddress(true, "/packages");
  return contentNetwork ? network.c_str() : direct.c_str();
}

const char *releaseBaseUrl(bool contentNetwork) { return releasesDownloadAddress(contentNetwork); }
const char *packageServerUrl(bool contentNetwork) { return packagesDownloadAddress(contentNetwork); }

const unsigned char *vendorLogo(const QString &vendor, int &length)
{
  std::string name = vendor.toLower().toStdString();
  for (const VendorAlias &alias : vendorAliases)
    if (name == alias.name)
      name = alias.logo;
  for (int i = 0; i < vendorLogoImageCount; ++i)
    if (name == vendorLogoImages[i].name)
    {
      length = vendorLogoImages[i].length;
      return vendorLogoImages[i].data;
    }
  length = 0;
  return nullptr;
}

QString vendorWebSite(const QString &vendor)
{
  const std::string name = vendor.toLower().toStdString();
  for (const VendorSite &site : vendorSites)
    if (name == site.name)
      return QString::fromLatin1(site.address);
  return QString();
}

const unsigned char *productLogo(int &length)
{
  return vendorLogo(QStringLiteral("tarvik associates"), length);
}
