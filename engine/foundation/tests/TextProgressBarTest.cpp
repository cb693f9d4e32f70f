#include "TextProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A stream into memory, made before the bar that writes to it.
struct MemoryStream
{
  MemoryStream() : file(open_memstream(&buffer, &size)) {}
  ~MemoryStream()
  {
    fclose(file);
    free(buffer);
  }
  char *buffer = nullptr;
  size_t size = 0;
  FILE *file;
};

// A bar writing into memory, with a clock the test sets.
class CapturedBar : private MemoryStream, public TextProgressBar
{
public:
  explicit CapturedBar(int width) : MemoryStream(), TextProgressBar(width, MemoryStream::file) {}

  std::string text()
  {
    fflush(MemoryStream::file);
    return std::string(buffer, size);
  }
  qint64 now = 0;  // microseconds

protected:
  qint64 elapsedMicroseconds() const override { return now; }
};

std::string clear(int width)
{
  return "\r" + std::string(size_t(width - 1), ' ') + "\r";
}

TEST(TextProgressBar, BarStepsAndSummary)
{
  CapturedBar bar(30);
  // "Download" leaves 30 - 8 - 10 = 12 characters for the bar.
  bar.progress(0, 4, "Download", nullptr);
  EXPECT_EQ(bar.text(), "\rDownload [............]   0% ");
  bar.progress(1, -1, nullptr, nullptr);
  EXPECT_EQ(bar.text().substr(30), "\rDownload [***.........]  25% ");
  bar.now = 1000000;
  bar.progress(4, -1, nullptr, nullptr);
  // The full bar, then the line cleared and the summary once.
  const std::string all = bar.text();
  EXPECT_NE(all.find("\rDownload [************] 100% " + clear(30) + "Download completed in 1000.0 milliseconds\n"),
            std::string::npos)
    << all;
  // The task is over: further steps draw nothing.
  const size_t before = bar.text().size();
  bar.progress(4, -1, nullptr, nullptr);
  EXPECT_EQ(bar.text().size(), before);
}

TEST(TextProgressBar, SecondsAndRates)
{
  struct Row
  {
    qint64 microseconds;
    const char *units;
    const char *summary;
  };
  // The time shown and the rate come from the same time: 2048 bytes in
  // 4.74 ms are 432067.5 bytes/sec, never "0.0 milliseconds".
  const Row rows[] = {
    {1001000, nullptr, "Erase completed in 1.0 seconds\n"},
    {1000000, nullptr, "Erase completed in 1000.0 milliseconds\n"},
    {2000000, "bytes", "Erase completed in 2.0 seconds (1024.0 bytes/sec)\n"},
    {4740, "bytes", "Erase completed in 4.7 milliseconds (432067.5 bytes/sec)\n"},
    {1000, "bytes", "Erase completed in 1.0 milliseconds (2048000.0 bytes/sec)\n"},
    {250, "bytes", "Erase completed in 250.0 microseconds (8192000.0 bytes/sec)\n"},
    {0, "bytes", "Erase completed in 1.0 microseconds (2048000000.0 bytes/sec)\n"},
  };
  for (const Row &row : rows) {
    CapturedBar bar(40);
    bar.progress(0, 2048, "Erase", row.units);
    bar.now = row.microseconds;
    bar.progress(2048, -1, nullptr, nullptr);
    const std::string text = bar.text();
    const std::string ending = clear(40) + row.summary;
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << row.microseconds;
  }
}

TEST(TextProgressBar, MessagesAboveTheBar)
{
  CapturedBar bar(20);
  bar.message("no task yet");
  EXPECT_EQ(bar.text(), clear(20) + "no task yet\n");
  bar.progress(1, 2, "Load", nullptr);
  const size_t before = bar.text().size();
  bar.message("hello");
  // 20 - 4 - 10 = 6 characters of bar, half done.
  EXPECT_EQ(bar.text().substr(before), clear(20) + "hello\n\rLoad [***...]  50% ");
}

} // namespace

TEST(TextProgressBar, WithoutTheBarOnlySummariesAndMessagesAreWritten)
{
  CapturedBar bar(30);
  bar.setDrawsBar(false);
  bar.progress(0, 4, "Download", nullptr);
  bar.progress(1, -1, nullptr, nullptr);
  bar.message(QStringLiteral("hello"));
  bar.now = 1000000;
  bar.progress(4, -1, nullptr, nullptr);
  EXPECT_EQ(bar.text(), "hello\nDownload completed in 1000.0 milliseconds\n");
}
