// ARMCommsChannelMemoryInterface: a flash loader driven over the debug
// communications channel.  Each request is a command word (bits 0-3 the
// opcode, bits 4-31 a length of at most 0xFFFFFF bytes; longer ranges go as
// several requests in order) followed by its arguments; the loader answers
// with a status word, 1 for success or an error code.
#ifndef MORVALEN_ARMCOMMSCHANNELMEMORYINTERFACE_H
#define MORVALEN_ARMCOMMSCHANNELMEMORYINTERFACE_H

#include <initializer_list>

#include "ARMChannelMemoryInterface.h"

class ARMCommsChannelMemoryInterface : public ARMChannelMemoryInterface
{
public:
  enum Opcode {
    writeOpcode = 0,
    readOpcode = 1,
    setOpcode = 2,
    eraseOpcode = 3,
    eraseAllOpcode = 4,
    terminateOpcode = 5,
    setParameterOpcode = 7,
    crcOpcode = 8,
    executeFunctionOpcode = 9
  };
  enum : uint32_t { maximumRequestLength = 0xFFFFFF };
  // The time-out of command words, and of an erase request's address.
  enum { commandTimeout = 1000, eraseRequestTimeout = 5000 };

  ARMCommsChannelMemoryInterface(ARMTargetInterface *target, int operationTimeout, int longTimeout,
                                 int fastTransfers = 0);

  // Starts the loader at its entry point without waiting for it, then
  // passes the parameter as parameter 0.
  void startLoader(uint32_t entry, bool hasParameter, uint32_t parameter, bool thumb) override;
  void stopLoader() override;
  void loaderErase(uint32_t address, uint32_t length, uint32_t &erasedStart, uint32_t &erasedLength) override;
  void loaderWrite(uint32_t address, uint32_t length, const unsigned char *data) override;
  void loaderRead(uint32_t address, uint32_t length, unsigned char *buffer) override;
  void loaderFill(uint32_t address, uint32_t length, unsigned char value) override;
  bool loaderVerify(uint32_t address, uint32_t length, const unsigned char *data) override;

  void eraseAll() override;
  void setParameter(uint32_t number, uint32_t value);
  // Runs a function of the loader's image; the loader gives only r0, so a
  // request for the second result throws.
  uint32_t executeFunction(uint32_t address, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3,
                           uint32_t *secondResult);

  // The loader computes a CRC-32 of target memory.
  bool supportsDifferentialDownload() override;

private:
  // Sends the command word and its arguments.
  void request(Opcode opcode, uint32_t length, std::initializer_list<uint32_t> arguments,
               int timeoutMs = commandTimeout);
  // One reply word; false on a time-out.
  bool reply(uint32_t &word, int timeoutMs);
  // A status reply: anything but 1 throws the operation's text, with the
  // code's text when withCode.
  void expectStatus(const char *operation, bool withCode, int timeoutMs);
  // Calls piece(address, length, offset) for each request of at most the
  // request length.
  template <typename Piece> static void pieces(uint32_t address, uint32_t length, Piece piece);

  int fastTransfers;
};

#endif
