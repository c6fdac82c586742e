/*
 * Turns a growing WAV file into one loudness value per frame and an estimate of when frame 0 was
 * heard. poll() drives everything: it retries readHeader() until the format is known, then moves
 * new bytes through pending_ into level_ and tightens start_. nextOnset() and timeOf() read only
 * what earlier polls gathered, so a caller polls first and asks afterwards.
 */
#include "tests/support/heard_output.h"

#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fbz::test
{
namespace
{

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Where the sub-format's tag stands in an extensible fmt chunk.
constexpr std::size_t kSubFormatOffset = 24;
constexpr std::size_t kReadPiece = 1 << 16;

// Builds the value from the highest byte down, so the host's byte order does not matter: the bytes
// 44 AC give 0xAC, then 0xAC44, which is 44100. A count above 4 would not fit the result.
std::uint32_t little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

std::string writeWaveOutputConfig(const std::string& folder, const std::string& wavePath)
{
    const std::string path = folder + "/alsoft.conf";
    return writeFile(path, "[wave]\nfile = " + wavePath + "\n") ? path : std::string();
}

HeardOutput::~HeardOutput()
{
    if (file_)
        std::fclose(file_);
}

HeardOutput::Clock::time_point HeardOutput::timeOf(double frame) const
{
    // The divisor is at least 1 because rate_ is 0 until a header was read. At 44100 Hz, frame
    // 22050 lies half a second after start_.
    return start_ + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(frame / std::max(1, rate_)));
}

// The header and the format chunk come first, in one piece with the first samples; until
// the data chunk's header is there, nothing is taken.
bool HeardOutput::readHeader()
{
    // The file may not exist yet; a failed open is simply tried again at the next poll, and once
    // open the handle is kept.
    if (!file_)
        file_ = std::fopen(path_.c_str(), "rb");
    if (!file_)
        return false;
    std::vector<unsigned char> head(kRiffHeaderBytes);
    // An earlier attempt may have stopped halfway through the header, so each one starts again at
    // the first byte.
    std::rewind(file_);
    if (std::fread(head.data(), 1, head.size(), file_) != head.size() ||
        std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return false;
    std::uint16_t format = 0;
    for (;;) {
        unsigned char chunk[kChunkHeaderBytes];
        if (std::fread(chunk, 1, sizeof chunk, file_) != sizeof chunk)
            return false;
        const std::uint32_t size = little(chunk + 4, 4);
        // Stopping here leaves the file position on the first sample, where poll() goes on
        // reading. The chunk's size is not used; samples are read up to the end of the file.
        if (std::memcmp(chunk, "data", 4) == 0)
            break;
        std::vector<unsigned char> body(size);
        if (std::fread(body.data(), 1, body.size(), file_) != body.size())
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            format = static_cast<std::uint16_t>(little(body.data(), 2));
            channels_ = static_cast<int>(little(body.data() + 2, 2));
            rate_ = static_cast<int>(little(body.data() + 4, 4));
            // The field holds bits: 16 becomes 2 bytes, 32 becomes 4.
            bytesPerSample_ = static_cast<int>(little(body.data() + 14, 2)) / 8;
            if (format == kFormatExtensible && size >= kSubFormatOffset + 2)
                format = static_cast<std::uint16_t>(little(body.data() + kSubFormatOffset, 2));
        }
    }
    // Only 32-bit float and 16-bit PCM are accepted. If no usable format chunk came before the
    // data, format is still 0 and the header is refused.
    floatSamples_ = format == kFormatFloat && bytesPerSample_ == 4;
    const bool known = floatSamples_ || (format == kFormatPcm && bytesPerSample_ == 2);
    return known && channels_ > 0 && rate_ > 0;
}

bool HeardOutput::poll()
{
    // A rate other than 0 doubles as the mark that the header has been read.
    if (rate_ == 0 && !readHeader()) {
        // readHeader() may have stored the rate and then failed for want of the data chunk;
        // without this reset the next poll would skip the header and read samples from the wrong
        // place.
        rate_ = 0;
        return false;
    }
    std::vector<unsigned char> piece(kReadPiece);
    std::size_t got = 0;
    // The previous poll ended at end of file, and that sticky flag could keep fread from seeing
    // what was added since.
    std::clearerr(file_);
    while ((got = std::fread(piece.data(), 1, piece.size(), file_)) > 0)
        pending_.insert(pending_.end(), piece.begin(), piece.begin() + static_cast<long>(got));
    const std::size_t frameBytes = static_cast<std::size_t>(channels_ * bytesPerSample_);
    // With 4-byte frames, 10 pending bytes give 2 whole frames; the other 2 bytes stay in pending_
    // for the next poll.
    const std::size_t whole = pending_.size() / frameBytes;
    for (std::size_t frame = 0; frame < whole; ++frame) {
        const unsigned char* at = pending_.data() + frame * frameBytes;
        float loudest = 0;
        for (int channel = 0; channel < channels_; ++channel) {
            const unsigned char* sample = at + channel * bytesPerSample_;
            float value = 0;
            if (floatSamples_) {
                const std::uint32_t bits = little(sample, 4);
                std::memcpy(&value, &bits, sizeof value);
            } else {
                // The cast to 16 bits brings back the sign: 0x8000 becomes -32768 and so -1.0.
                value = static_cast<std::int16_t>(little(sample, 2)) / 32768.0f;
            }
            loudest = std::max(loudest, std::fabs(value));
        }
        level_.push_back(loudest);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(whole * frameBytes));
    // Taken after the read: the frames read were all in the file by then.
    const Clock::time_point bound =
        Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                           static_cast<double>(level_.size()) / rate_));
    // A late poll or a late write can only move the bound later, so the smallest one is the
    // closest. For example, 480 frames at 48000 Hz put the start at least 10 ms before now.
    start_ = std::min(start_, bound);
    return true;
}

std::int64_t HeardOutput::nextOnset(std::int64_t from, float threshold,
                                    std::int64_t quietFrames) const
{
    std::int64_t quiet = 0;
    // Starts early so that quiet just before `from` counts. With from 1000 and quietFrames 100,
    // the scan begins at 900; if 900 to 999 are quiet and 1000 is loud, the result is 1000. A loud
    // frame in between restarts the count.
    for (std::int64_t frame = std::max<std::int64_t>(0, from - quietFrames); frame < frames();
         ++frame) {
        if (level_[static_cast<std::size_t>(frame)] < threshold) {
            ++quiet;
        } else {
            if (frame >= from && quiet >= quietFrames)
                return frame;
            quiet = 0;
        }
    }
    return -1;
}

} // namespace fbz::test
