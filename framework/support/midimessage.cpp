#include "midimessage.h"

const int32_t kMessageLength[24] = {
    3,  3, 3, 3, 2, 2, 3,    // 8n to En
    -1, 0, 3, 2, 0, 0, 1, 0, // F0 to F7
    1,  0, 1, 1, 1, 0, 0, 0, // F8 to FF
    0,
};

int32_t getMIDIMessageLength(uint8_t status)
{
    return kMessageLength[status < 0xF0 ? (status >> 4) & 7 : status - 233];
}
