/*
 * Derives a 32-bit id from a chart's bytes by shifting and xoring with one generator polynomial,
 * under two different rules. A notes.mid is hashed as a zeroed buffer of the file's size holding
 * only its first line, one shift per byte; a notes.chart is hashed in full, eight shifts per byte.
 * songIdOfDirectory opens whichever file is there, applies its rule and closes it.
 */
#include "persistence/song_id.h"

#include <vector>

namespace fbz
{
namespace
{

constexpr std::uint32_t kGeneratorPolynomial = 0x04C11DB7;
constexpr int kLineFeed = 0x0A;
constexpr int kCarriageReturn = 0x0D;
constexpr int kEndOfFileMark = 0x1A;
constexpr std::size_t kReadBlockSize = 1 << 16;
constexpr std::uint32_t kTopBit = 0x80000000;

// A failed seek or tell counts as size 0, just like an empty file. The rewind lets the caller read
// from the start.
long fileSize(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    std::rewind(file);
    return size < 0 ? 0 : size;
}

// Stores the first line as a text-mode read would: up to and including the first line feed,
// at most capacity - 1 bytes, CR LF as LF, 0x1A as the end of the file.
void readFirstLine(std::FILE* file, std::vector<std::uint8_t>& buffer)
{
    // The last byte of the buffer is never written and stays 0. The buffer must hold at least one
    // byte, or this would wrap; computeSongId returns early for size 0.
    const std::size_t limit = buffer.size() - 1;
    std::size_t stored = 0;
    while (stored < limit) {
        int c = std::fgetc(file);
        if (c == EOF || c == kEndOfFileMark)
            return;
        // A carriage return without a line feed is stored as it is, and the byte after it is
        // pushed back for the next round.
        if (c == kCarriageReturn) {
            const int next = std::fgetc(file);
            if (next == kLineFeed)
                c = kLineFeed;
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[stored++] = static_cast<std::uint8_t>(c);
        if (c == kLineFeed)
            return;
    }
}

void addToCheck(std::uint32_t& h, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Taken before the shift drops it. From h = 0, a first byte 0x4D differs from the bit 0,
        // so h becomes the polynomial itself.
        const std::uint32_t topBit = h >> 31;
        h <<= 1;
        // The whole byte is compared with the bit: only 0 and 1 can ever equal it.
        if (bytes[i] != topBit)
            h ^= kGeneratorPolynomial;
    }
}

} // namespace

std::uint32_t computeSongId(std::FILE* notesFile)
{
    const long size = fileSize(notesFile);
    if (size == 0)
        return 0;
    // The zeros after the first line are hashed too, which is how the file's size enters the id.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);
    readFirstLine(notesFile, buffer);
    std::uint32_t h = 0;
    addToCheck(h, buffer.data(), buffer.size());
    return h;
}

std::uint32_t computeTextChartSongId(std::FILE* chartFile)
{
    std::uint32_t h = 0;
    std::uint8_t block[kReadBlockSize];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), chartFile)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            // The byte meets the top eight bits, so its highest bit is used first. As h carries
            // over between blocks, the block size has no effect on the id.
            h ^= static_cast<std::uint32_t>(block[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                h = (h & kTopBit) != 0 ? (h << 1) ^ kGeneratorPolynomial : h << 1;
        }
    }
    return h;
}

bool songIdOfDirectory(const std::string& directory, std::uint32_t& id)
{
    const std::string path = directory + "/notes.mid";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file != nullptr) {
        id = computeSongId(file);
        std::fclose(file);
        return true;
    }
    const std::string chartPath = directory + "/notes.chart";
    file = std::fopen(chartPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    id = computeTextChartSongId(file);
    std::fclose(file);
    return true;
}

} // namespace fbz
