// Devices whose keys arrive as the bytes a terminal sends: escape sequences
// and UTF-8, decoded into key codes by the key decoder.
#pragma once

#include <cstddef>

#include "console/console_device.h"
#include "console/key_decoder.h"

class ByteStreamDevice : public ConsoleDevice {
 public:
  int ReadKey() override;
  // The end of input ends the program, with ConsoleEndedStatus.
  [[noreturn]] void InputEnded() override;

 protected:
  static constexpr int NoByte = -1;   // ReadByte: the wait ran out

  // The next input byte 0..255, or NoByte when timeoutMs (unless negative)
  // passed first, or EndOfInput, or ScreenLost.
  virtual int ReadByte(int timeoutMs) = 0;

 private:
  KeyDecoder decoder;   // holds a key's second code between calls
};

// A byte stream read from the platform in blocks, as a descriptor or a handle
// gives them: the bytes of one read are handed out one by one before the
// next wait.
class BlockReadingDevice : public ByteStreamDevice {
 protected:
  static constexpr int Ready = 0;   // WaitForInput: bytes can be read

  // Ready once input can be read without waiting; NoByte when timeoutMs
  // (unless negative) passed first; ScreenLost.
  virtual int WaitForInput(int timeoutMs) = 0;
  // Reads what is there, up to size bytes, into into; 0 at the end of input.
  virtual int ReadAvailable(unsigned char* into, std::size_t size) = 0;

  int ReadByte(int timeoutMs) final;

 private:
  unsigned char buffer[64];   // bytes read but not yet handed out
  int start = 0;
  int end = 0;
};
