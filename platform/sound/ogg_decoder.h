#pragma once

#include "platform/sound/sound_result.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fbz::sound
{

// An Ogg Vorbis file decoded to interleaved 16-bit PCM in host byte order, mono or stereo.
// Every link of a chained file must keep the first link's layout; decoding ends at a link
// that does not. An Ogg Opus file is read the same way, as stereo at 48 kHz.
class OggDecoder
{
  public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // kResultFileNotFound when the file does not exist.
    Result open(const char* path);
    // Decodes up to `maxFrames` frames into `out` (room for maxFrames * channels() samples);
    // returns the frames decoded, 0 at the end of the data or after an error that ends it.
    std::size_t read(std::int16_t* out, std::size_t maxFrames);
    // Goes to frame `frame` of the file (0 is the start).
    Result seek(std::int64_t frame);

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Total frames as the file's headers give them; 0 when they do not say.
    std::int64_t totalFrames() const { return totalFrames_; }
    bool atEnd() const { return atEnd_; }

  private:
    struct File;
    Result openOpus();
    std::size_t readOpus(std::int16_t* out, std::size_t maxFrames);
    std::unique_ptr<File> file_;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t totalFrames_ = 0;
    bool atEnd_ = true;
};

} // namespace fbz::sound
