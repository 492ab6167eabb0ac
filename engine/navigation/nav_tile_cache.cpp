// The tile cache's pieces shared by baking, loading and carving: the layer coder and the
// polygon flags.
#include <cstring>

#include <DetourNavMeshBuilder.h>

#include "engine/navigation/nav_bake.h"

namespace engine::navigation::detail {

// Runs: a control byte n < 128 is followed by n + 1 literal bytes; n >= 128 repeats the next
// byte n - 125 times (3 to 130).
int RunLengthCompressor::maxCompressedSize(const int bufferSize) {
    // Worst case is data with no runs, where each full block of 128 literals costs one extra
    // control byte; the 16 covers the last partial block. For 1000 bytes this gives 1000 + 7 + 16
    // = 1023, while pure literals need 1008.
    return bufferSize + bufferSize / 128 + 16;
}

dtStatus RunLengthCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                       unsigned char* compressed, const int maxCompressedSize,
                                       int* compressedSize) {
    int o = 0, i = 0;
    auto room = [&](int n) { return o + n <= maxCompressedSize; };
    while (i < bufferSize) {
        int run = 1;
        while (i + run < bufferSize && run < 130 && buffer[i + run] == buffer[i]) ++run;
        // Lengths 3 to 130 map to control bytes 128 to 255, so five equal bytes become 130 and the
        // value. Two equal bytes stay literal, since a run would also take two bytes.
        if (run >= 3) {
            if (!room(2)) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
            compressed[o++] = static_cast<unsigned char>(run + 125);
            compressed[o++] = buffer[i];
            i += run;
            continue;
        }
        // Literals up to the next run of three.
        int lit = 0;
        // At least one byte is taken here, because a run of three at i was handled above; so lit -
        // 1 stays in 0 to 127 and the outer loop advances. The input 7 7 9 4 4 4 becomes 2 7 7 9,
        // then 128 4.
        while (i + lit < bufferSize && lit < 128) {
            const int j = i + lit;
            if (j + 2 < bufferSize && buffer[j] == buffer[j + 1] && buffer[j] == buffer[j + 2]) break;
            ++lit;
        }
        if (!room(1 + lit)) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        compressed[o++] = static_cast<unsigned char>(lit - 1);
        std::memcpy(compressed + o, buffer + i, static_cast<std::size_t>(lit));
        o += lit;
        i += lit;
    }
    *compressedSize = o;
    return DT_SUCCESS;
}

dtStatus RunLengthCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                         unsigned char* buffer, const int maxBufferSize,
                                         int* bufferSize) {
    int o = 0, i = 0;
    while (i < compressedSize) {
        const int ctl = compressed[i++];
        if (ctl < 128) {
            const int n = ctl + 1;
            // Both ends are checked before copying, so a truncated input or a small output buffer
            // fails without touching memory outside either. On failure *bufferSize is left
            // unwritten.
            if (i + n > compressedSize || o + n > maxBufferSize) return DT_FAILURE | DT_INVALID_PARAM;
            std::memcpy(buffer + o, compressed + i, static_cast<std::size_t>(n));
            i += n;
            o += n;
        } else {
            const int n = ctl - 125;
            if (i >= compressedSize || o + n > maxBufferSize) return DT_FAILURE | DT_INVALID_PARAM;
            std::memset(buffer + o, compressed[i++], static_cast<std::size_t>(n));
            o += n;
        }
    }
    *bufferSize = o;
    return DT_SUCCESS;
}

void AreaFlagsProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                               unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        const unsigned a = polyAreas[i];
        // Each area id gets its own bit, so area 3 gives flag 8 and a filter can pick areas by
        // mask. Id 0 and ids above kMaxAreaId get no flags, which a default Detour filter rejects.
        polyFlags[i] = (a >= 1 && a <= static_cast<unsigned>(kMaxAreaId))
                           ? static_cast<unsigned short>(1u << a)
                           : 0;
    }
}

}  // namespace engine::navigation::detail
