/*
 * Pins down the names, version numbers, section names, addresses and vendor data that the rest of
 * the program reads through plain functions. Fixed values are compared literally, whereas values
 * that change with each build are checked against each other. Some functions keep global state or
 * return a shared buffer, so tests restore what they set and copy texts they need later. Changing
 * a value on purpose means changing its expectation here too.
 */
#include "ProductIdentity.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <string>

TEST(ProductIdentity, FixedValues)
{
  struct Case
  {
    const char *name;
    // Both are copies, so a row keeps its text even if a later call reuses the memory behind a
    // returned pointer.
    std::string value, expected;
  } cases[] = {
      {"majorVersionString", majorVersionString(), "3."},
      {"minorVersionString", minorVersionString(), "7"},
      {"revisionString", revisionString(), "4"},
      {"majorMinorVersionString", majorMinorVersionString(), "3.7"},
      {"versionString", versionString(), "3.7.4"},
      {"productName", productName(), "Morvalen for ARM"},
      {"productNameShort", productNameShort(), "Morvalen"},
      {"tolmNameShort", tolmNameShort(), "Sarnel"},
      {"companyName", companyName(), "Tarvik Associates Limited"},
      {"platformName", platformName(), "ARM"},
      {"addressFormat", addressFormat(), "%08x"},
      {"versionsAttributeName", versionsAttributeName(), "sarnel_versions"},
      {"defaultCodeSectionName", defaultCodeSectionName(), ".text"},
      {"defaultConstSectionName", defaultConstSectionName(), ".rodata"},
      {"defaultDataSectionName", defaultDataSectionName(), ".data"},
      {"defaultZeroedSectionName", defaultZeroedSectionName(), ".bss"},
      {"defaultVectorSectionName", defaultVectorSectionName(), ".vectors"},
      {"defaultIsrSectionName", defaultIsrSectionName(), ".text"},
      {"defaultBssSection", defaultBssSection(), ".bss"},
      {"assemblySourceFileFilter", assemblySourceFileFilter().toStdString(), "Assembly Source Files|asm;s;inc"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.value, c.expected) << c.name;
  EXPECT_EQ(majorVersion(), 3);
  EXPECT_EQ(minorVersion(), 7);
  EXPECT_EQ(releaseRevision(), 4);
  EXPECT_EQ(productFamilyCode(), 8);
  EXPECT_EQ(addressHexDigits(), 8);
  EXPECT_EQ(extraAssemblerExtensions(), nullptr);
  EXPECT_FALSE(skipUnversionedPackages());
  EXPECT_TRUE(hasCSupport());
  // C++ support follows this one global flag. It is set back to true below so that other tests in
  // the same program see the usual state.
  setHasCSupport(false);
  EXPECT_FALSE(productSupportsCpp());
  setHasCSupport(true);
  EXPECT_TRUE(productSupportsCpp());
}

TEST(ProductIdentity, BuildStampsAgree)
{
  const QDate date = QDate::fromString(buildDateString(), "yyyy-MM-dd");
  ASSERT_TRUE(date.isValid()) << buildDateString();
  // The number has the decimal form yyyymmdd, so it sorts by date and can be compared with the
  // text form.
  EXPECT_EQ(buildDate(), unsigned(date.year() * 10000 + date.month() * 100 + date.day()));
  const QTime time = QTime::fromString(buildTimeString(), "hh:mm:ss");
  ASSERT_TRUE(time.isValid()) << buildTimeString();
  // Only hours and minutes are kept: 14:05:59 becomes 1405.
  EXPECT_EQ(buildTime(), unsigned(time.hour() * 100 + time.minute()));
  EXPECT_EQ(std::string(buildNumberString()), std::to_string(buildNumber()));
  EXPECT_EQ(strlen(buildNumberString()), 10u);
  // The build number is the build date followed by two more digits, which makes the ten characters
  // required above.
  EXPECT_EQ(buildNumber() / 100, buildDate());
  EXPECT_STREQ(buildStamp(), buildNumberString());
  EXPECT_EQ(std::string(sourceRevisionString()), std::to_string(sourceRevision()));
  EXPECT_EQ(std::string(longVersionString()),
            std::string("3.7.4.") + buildNumberString() + "." + sourceRevisionString());
  EXPECT_EQ(longVersionString(), longVersionString()) << "built once and reused";
}

TEST(ProductIdentity, TolmNameIsKept)
{
  EXPECT_STREQ(tolmName(), "Sarnel for ARM");
  {
    // The text is overwritten and then destroyed after the call, so the name survives only if the
    // setter made its own copy.
    std::string temporary = "Sarnel for ARM (HOST-GCC)";
    setTolmName(temporary.c_str());
    temporary.assign(temporary.size(), 'x');
  }
  EXPECT_STREQ(tolmName(), "Sarnel for ARM (HOST-GCC)");
  // Puts the usual name back, as it is global to the program.
  setTolmName("Sarnel for ARM");
}

TEST(ProductIdentity, Addresses)
{
  for (const char *topic : {"faq", "suggestion", "support", "packages"})
  {
    // Copied at once because the returned text lives in a buffer that a later call overwrites.
    const std::string link = webLinkForTopic(topic);
    // Compares only the tail: for "faq" that is 13 + 3 = 16 characters, so the host may change
    // without touching the test.
    EXPECT_EQ(link.substr(link.size() - strlen("redirect.php?") - strlen(topic)),
              std::string("redirect.php?") + topic);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(link.rfind("https://", 0), 0u);
  }
  const char *first = webLinkForTopic("faq");
  const std::string questionnaire = webLinkForTopic("questionnaire");
  EXPECT_EQ(questionnaire.find("redirect.php"), std::string::npos);
  EXPECT_EQ(first, webLinkTopic("support")) << "one buffer, overwritten by the next call";
  const std::string longTopic(5000, 't');
  // 1,023 characters and the terminating zero fill a buffer of 1,024 bytes.
  EXPECT_EQ(strlen(webLinkForTopic(longTopic.c_str())), 1023u) << "a long topic is cut at the buffer";

  const std::string releases = releasesDownloadAddress(false), cdnReleases = releasesDownloadAddress(true);
  const std::string packages = packagesDownloadAddress(false), cdnPackages = packagesDownloadAddress(true);
  for (const std::string &a : {releases, cdnReleases})
    EXPECT_EQ(a.substr(a.size() - 12), "arm/releases");
  for (const std::string &a : {packages, cdnPackages})
    EXPECT_EQ(a.substr(a.size() - 12), "arm/packages");
  EXPECT_NE(releases, cdnReleases);
  // "releases" and "packages" both have 8 letters, so cutting 8 characters leaves the common base
  // address of the two.
  EXPECT_EQ(releases.substr(0, releases.size() - 8), packages.substr(0, packages.size() - 8));
  EXPECT_STREQ(releaseBaseUrl(true), releasesDownloadAddress(true));
  EXPECT_STREQ(packageServerUrl(false), packagesDownloadAddress(false));
  EXPECT_STREQ(homePageAddress(), companyWebAddress());
}

TEST(ProductIdentity, VendorLogosAndSites)
{
  const char *names[] = {"actel", "analog devices", "anglia", "atmel", "circuitco", "diolan", "elnico",
                         "embedded artists", "embest", "energy micro", "freescale", "fujitsu", "generic", "hitex",
                         "iar", "infineon", "keil", "luminary micro", "makingthings", "ngx",
                         "nordic semiconductor", "nxp", "nuvoton", "oki", "olimex", "revely microsystems",
                         "raspberry pi foundation", "tarvik associates", "corvane systems", "silicon labs",
                         "silergy", "spansion", "stmicroelectronics", "texas instruments", "toshiba"};
  for (const char *name : names)
  {
    int length = 0;
    // The name is passed in capitals although the list is in small letters, which shows that the
    // lookup ignores case.
    const unsigned char *logo = vendorLogo(QString::fromLatin1(name).toUpper(), length);
    // Stops the test on null, since the comparison below reads eight bytes through the pointer.
    ASSERT_NE(logo, nullptr) << name;
    EXPECT_GT(length, 50) << name;
    // These are the eight bytes that open a PNG file, so a damaged or misplaced table entry is
    // noticed.
    EXPECT_EQ(memcmp(logo, "\x89PNG\r\n\x1a\n", 8), 0) << name;
  }
  const char *aliases[][2] = {{"microsemi", "actel"}, {"arm", "keil"}, {"silabs", "silicon labs"},
                              {"st", "stmicroelectronics"}, {"ti", "texas instruments"},
                              {"corvane", "corvane systems"}};
  for (auto &pair : aliases)
  {
    int a = 0, b = 0;
    // Compares the pointers: an alias must lead to the very same data, not to an equal picture.
    EXPECT_EQ(vendorLogo(pair[0], a), vendorLogo(pair[1], b)) << pair[0];
    EXPECT_EQ(a, b);
  }
  // Starts at 7 to prove that a failed lookup resets the length to 0.
  int length = 7;
  EXPECT_EQ(vendorLogo("unknown vendor", length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(vendorWebSite("NXP").startsWith("https://"));
  EXPECT_EQ(vendorWebSite("st"), vendorWebSite("stmicroelectronics"));
  // This vendor has a logo but no site, and gives the same empty answer as an unknown name.
  // Callers cannot tell the two cases apart.
  EXPECT_TRUE(vendorWebSite("anglia").isEmpty());
  EXPECT_TRUE(vendorWebSite("nobody").isEmpty());
  EXPECT_NE(productLogo(length), nullptr);
}

TEST(ProductIdentity, ReleaseBanner)
{
  // Each stream is captured and released before the next, so the two banners cannot mix.
  testing::internal::CaptureStderr();
  printReleaseBanner("zephload");
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();
  printReleaseBannerStdout("zephload");
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected = std::string("Morvalen for ARM zephload - Release ") + longVersionString() + "\n";
  for (const QString &line : copyrightLines())
    expected += line.toStdString() + "\n";
  EXPECT_EQ(err, expected);
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(copyrightLines().isEmpty());
}
