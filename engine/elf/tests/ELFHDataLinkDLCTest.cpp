// A Thumb program loaded through a fake DLC server on a socket pair: the
// bytes written equal objcopy's sections, the call addresses nm's symbols.
#include "ELFHDataLinkDLC.h"
#include "HDataLinkDLC.h"

#include "HException.h"
#include "HIOInterface.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned char> readBytes(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixture(const char *name)
{
  return std::string(MORVALEN_DLC_FIXTURES) + "/" + name;
}

// One end of the socket pair as a link, with a one-second time-out.
class SocketLink : public HIOInterface
{
public:
  explicit SocketLink(int fd) : fd(fd) {}
  int read(void *buffer, int count) override
  {
    int done = 0;
    while (done < count) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0)
        break;
      ssize_t n = ::read(fd, static_cast<char *>(buffer) + done, size_t(count - done));
      if (n <= 0)
        break;
      done += int(n);
    }
    return done;
  }
  int write(const void *buffer, int count) override
  {
    ssize_t n = ::write(fd, buffer, size_t(count));
    return n < 0 ? 0 : int(n);
  }
  int fd;
};

uint32_t get32(const unsigned char *p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The target side: a memory over the region, calls recorded and answered
// with the sum of address and arguments.
class FakeServer
{
public:
  FakeServer(uint32_t start, uint32_t size) : start(start), size(size), memory(size, 0xAA)
  {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
      throw HException("socketpair failed");
    host = std::make_unique<SocketLink>(fds[0]);
    target = std::make_unique<SocketLink>(fds[1]);
    thread = std::thread([this] { serve(); });
  }
  ~FakeServer()
  {
    ::shutdown(host->fd, SHUT_RDWR);
    thread.join();
    ::close(host->fd);
    ::close(target->fd);
  }

  uint32_t start, size;
  std::vector<unsigned char> memory;
  std::vector<std::string> requests;  // one line per request
  unsigned pokeStatus = 1, transactStatus = 1;
  std::unique_ptr<SocketLink> host, target;

private:
  bool take(void *buffer, int count) { return target->read(buffer, count) == count; }
  // The request is recorded before its reply goes out, so the host never
  // sees a reply ahead of the record.
  void give(const void *buffer, int count)
  {
    record();
    replied = true;
    target->write(buffer, count);
  }
  bool replied = false;
  void record()
  {
    if (pending.empty())
      return;
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(pending);
    pending.clear();
  }
  std::string pending;
  unsigned char *at(uint32_t address, uint32_t length)
  {
    if (address < start || uint64_t(address) + length > uint64_t(start) + size)
      return nullptr;
    return memory.data() + (address - start);
  }
  void serve()
  {
    for (;;) {
      unsigned char code;
      pollfd p{target->fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0 || ::read(target->fd, &code, 1) != 1)
        return;
      std::ostringstream line;
      line << std::hex;
      auto ready = [&] { pending = line.str(); };
      if (code == 11) {
        unsigned char reply[8];
        for (int i = 0; i < 4; ++i) {
          reply[i] = (unsigned char)(start >> (8 * i));
          reply[4 + i] = (unsigned char)(size >> (8 * i));
        }
        line << "query";
        ready();
        give(reply, 8);
      } else if (code == 12 || code == 13) {
        unsigned char header[8];
        if (!take(header, 8))
          return;
        uint32_t address = get32(header), length = get32(header + 4);
        line << (code == 12 ? "poke " : "peek ") << address << " " << length;
        unsigned char *m = at(address, length);
        if (code == 12) {
          std::vector<unsigned char> data(length);
          if (length && !take(data.data(), int(length)))
            return;
          if (m && pokeStatus)
            std::memcpy(m, data.data(), length);
          unsigned char status = (m && pokeStatus) ? 1 : 0;
          ready();
          give(&status, 1);
        } else {
          std::vector<unsigned char> reply(length + 1, 0);
          reply[0] = m ? 1 : 0;
          if (m)
            std::memcpy(reply.data() + 1, m, length);
          ready();
          give(reply.data(), int(reply.size()));
        }
      } else if (code == 14) {
        unsigned char body[20];
        if (!take(body, 20))
          return;
        uint32_t sum = 0;
        line << "call";
        for (int i = 0; i < 5; ++i) {
          line << " " << get32(body + 4 * i);
          sum += get32(body + 4 * i);
        }
        unsigned char reply[4];
        for (int i = 0; i < 4; ++i)
          reply[i] = (unsigned char)(sum >> (8 * i));
        ready();
        give(reply, 4);
      } else if (code == 15) {
        unsigned char body[37];
        if (!take(body, 37))
          return;
        bool noReply = body[0] == 1;
        uint32_t v[9];
        for (int i = 0; i < 9; ++i)
          v[i] = get32(body + 1 + 4 * i);
        std::vector<unsigned char> data(v[1]);
        if (v[1] && !take(data.data(), int(v[1])))
          return;
        if (unsigned char *m = v[1] ? at(v[0], v[1]) : nullptr)
          std::memcpy(m, data.data(), v[1]);
        line << "transact " << (noReply ? "noreply" : "reply") << " write " << v[0] << " " << v[1] << " call " << v[2]
             << " read " << v[7] << " " << v[8];
        if (!noReply) {
          std::vector<unsigned char> reply(v[8] + 6, 0);
          reply[0] = (unsigned char)transactStatus;
          uint32_t result = v[2] + v[3] + v[4] + v[5] + v[6];
          for (int i = 0; i < 4; ++i)
            reply[1 + i] = (unsigned char)(result >> (8 * i));
          if (unsigned char *m = v[8] ? at(v[7], v[8]) : nullptr)
            std::memcpy(reply.data() + 6, m, v[8]);
          ready();
          give(reply.data(), int(reply.size()));
        }
      } else {
        return;
      }
      if (!replied) {
        ready();
        record();
      }
      replied = false;
    }
  }
  std::mutex mutex;
  std::thread thread;

public:
  std::vector<std::string> lines()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
  }
};

// nm -S: address, size, type, name.
struct NmSymbol
{
  uint32_t address = 0, size = 0;
  char type = 0;
};

std::map<std::string, NmSymbol> nmSymbols()
{
  std::map<std::string, NmSymbol> out;
  std::ifstream in(fixture("nm.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string a, s, t, n;
    fields >> a >> s >> t >> n;
    if (n.empty())
      continue;
    NmSymbol sym;
    sym.address = uint32_t(std::stoul(a, nullptr, 16));
    sym.size = uint32_t(std::stoul(s, nullptr, 16));
    sym.type = t[0];
    out[n] = sym;
  }
  return out;
}

const uint32_t Region = 0x20000000;

} // namespace

TEST(ELFHDataLinkDLC, LoadsSectionsAsObjcopyWritesThemAndCallsByNmAddresses)
{
  std::vector<unsigned char> image = readBytes(fixture("dlc.elf"));
  ASSERT_FALSE(image.empty()) << "missing " << fixture("dlc.elf");
  auto nm = nmSymbols();
  ASSERT_TRUE(nm.count("add") && nm.count("counter") && nm.count("greeting") && nm.count("scratch"));

  FakeServer server(Region, 0x1000);
  HDataLinkDLC link(server.host.get());
  ELFHDataLinkDLC dlc(&link, uint32_t(image.size()), image.data());

  // Each section's bytes as objcopy writes them, at its address.
  auto expectAt = [&](uint32_t address, const std::vector<unsigned char> &bytes, const char *what) {
    ASSERT_FALSE(bytes.empty()) << what;
    std::vector<unsigned char> got(server.memory.begin() + (address - Region),
                                   server.memory.begin() + (address - Region) + bytes.size());
    EXPECT_EQ(got, bytes) << what;
  };
  expectAt(nm["add"].address & ~3u, readBytes(fixture("text.bin")), ".text");
  expectAt(nm["greeting"].address, readBytes(fixture("rodata.bin")), ".rodata");
  expectAt(nm["counter"].address, readBytes(fixture("data.bin")), ".data");
  // .bss is cleared (the fake memory starts as 0xAA).
  std::vector<unsigned char> zeros(nm["scratch"].size, 0);
  expectAt(nm["scratch"].address, zeros, ".bss");
  auto lines = server.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "query");

  // Calls enter Thumb functions at the nm address + 1.
  EXPECT_EQ(dlc.callSymbol("add", 1, 2, 3, 4), nm["add"].address + 1 + 10);
  std::ostringstream call;
  call << std::hex << "call " << nm["add"].address + 1 << " 1 2 3 4";
  EXPECT_EQ(server.lines().back(), call.str());
  EXPECT_EQ(dlc.symbolSize("add"), nm["add"].size);
  EXPECT_EQ(dlc.symbolSize("scratch"), nm["scratch"].size);

  // Data by symbol and offset.
  unsigned char word[4] = {};
  EXPECT_EQ(dlc.readSymbol("counter", 4, word), 1u);
  EXPECT_EQ(get32(word), 5u);
  const unsigned char seven[4] = {7, 0, 0, 0};
  EXPECT_EQ(dlc.writeSymbol("scratch", 4, seven, 4), 1u);
  EXPECT_EQ(dlc.readSymbol("scratch", 4, word, 4), 1u);
  EXPECT_EQ(get32(word), 7u);

  // Combined calls: one transact each.
  const unsigned char nine[4] = {9, 0, 0, 0};
  unsigned char back[4] = {};
  uint32_t r = dlc.writeCallAndRead("counter", 4, nine, 0, "bump", 1, 0, 0, 0, "counter", 4, back, 0);
  EXPECT_EQ(r, nm["bump"].address + 1 + 1);
  EXPECT_EQ(get32(back), 9u);
  EXPECT_EQ(dlc.callAndRead("add", 0, 0, 0, 5, "scratch", 4, back, 4), nm["add"].address + 1 + 5);
  EXPECT_EQ(get32(back), 7u);
  EXPECT_EQ(dlc.writeAndCall("scratch", 4, nine, 0, "add", 0, 0, 0, 0), nm["add"].address + 1);
  size_t before = server.lines().size();
  dlc.writeAndCallNoReply("scratch", 4, seven, 8, "bump", 0, 0, 0, 0);
  // The next request still pairs with its own reply.
  EXPECT_EQ(dlc.readSymbol("scratch", 4, word, 8), 1u);
  EXPECT_EQ(get32(word), 7u);
  lines = server.lines();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_EQ(lines[before].rfind("transact noreply", 0), 0u) << lines[before];

  // Missing symbols, by role, before anything is sent.
  before = server.lines().size();
  auto message = [](const std::function<void()> &f) {
    try {
      f();
    } catch (const HException &e) {
      return std::string(e.text());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(message([&] { dlc.callSymbol("nothing"); }), "symbol not found");
  EXPECT_EQ(message([&] { dlc.symbolSize("nothing"); }), "symbol not found");
  EXPECT_EQ(message([&] { dlc.writeAndCall("nothing", 4, nine, 0, "nothing", 0, 0, 0, 0); }), "write symbol not found");
  EXPECT_EQ(message([&] { dlc.writeAndCall("counter", 4, nine, 0, "nothing", 0, 0, 0, 0); }), "call symbol not found");
  EXPECT_EQ(message([&] { dlc.callAndRead("add", 0, 0, 0, 0, "nothing", 4, back, 0); }), "read symbol not found");
  EXPECT_EQ(server.lines().size(), before);

  // A zero status of a combined call is reported.
  server.transactStatus = 0;
  EXPECT_EQ(message([&] { dlc.callAndRead("add", 0, 0, 0, 0, "counter", 4, back, 0); }), "HDataLinkDLC::transact failed");
}

TEST(ELFHDataLinkDLC, RegionsThatCannotHoldTheProgram)
{
  std::vector<unsigned char> image = readBytes(fixture("dlc.elf"));
  ASSERT_FALSE(image.empty());
  auto nm = nmSymbols();
  auto message = [&](FakeServer &server) {
    HDataLinkDLC link(server.host.get());
    try {
      ELFHDataLinkDLC dlc(&link, uint32_t(image.size()), image.data());
    } catch (const HException &e) {
      return std::string(e.text());
    }
    return std::string("loaded");
  };
  {
    FakeServer empty(Region, 0);
    EXPECT_EQ(message(empty), "the target has no DLC region");
  }
  {
    // .data ends one byte past the region: .text and .rodata are written first.
    uint32_t dataEnd = nm["counter"].address + uint32_t(readBytes(fixture("data.bin")).size());
    FakeServer small(Region, dataEnd - Region - 1);
    EXPECT_EQ(message(small), "section won't fit in DLC region");
    auto lines = small.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("poke ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("poke ", 0), 0u);
  }
  {
    FakeServer above(Region + 0x10, 0x1000);
    EXPECT_EQ(message(above), "section won't fit in DLC region");
  }
  {
    FakeServer refusing(Region, 0x1000);
    refusing.pokeStatus = 0;
    EXPECT_EQ(message(refusing), "HDataLinkDLC::poke failed");
  }
  {
    // A link that never answers times out.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    SocketLink silent(fds[0]);
    HDataLinkDLC link(&silent);
    uint32_t start = 0, size = 0;
    EXPECT_THROW(link.queryRegion(start, size), HException);
    ::close(fds[0]);
    ::close(fds[1]);
  }
  {
    // Bytes that are no ELF image load nothing and fail cleanly.
    FakeServer server(Region, 0x1000);
    HDataLinkDLC link(server.host.get());
    const unsigned char junk[] = "not an ELF image at all";
    try {
      ELFHDataLinkDLC dlc(&link, sizeof junk, junk);
      EXPECT_THROW(dlc.callSymbol("add"), HException);
    } catch (const HException &) {
    }
  }
}
