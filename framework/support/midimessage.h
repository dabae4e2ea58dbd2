#pragma once

#include <cstdint>

// Message lengths by status byte: channel messages by their high nibble (data bytes 00 to 7F
// fold onto them, 70 to 7F onto system exclusive), system messages from F0 on. −1 is a
// message without a fixed length.
extern const int32_t kMessageLength[24];

int32_t getMIDIMessageLength(uint8_t status);
