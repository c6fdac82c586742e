/*
 * Synthesises a sine tone and encodes it as Ogg Vorbis with libvorbis. writeOgg() checks the
 * parameters and opens the file, then encode() writes the header packets, feeds the samples in
 * blocks and drains the finished pages after each block. toneSounds() decides which frames are
 * silent, so a test can ask it where the sound in the file lies. A page that cannot be written
 * ends the encoding with false.
 */
#include "tests/support/ogg_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vorbis/vorbisenc.h>

namespace fbz::test
{
namespace
{

constexpr float kQuality = 0.1f;
constexpr int kBlockFrames = 1024;

bool writePage(std::FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, page.header_len, file) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, file) ==
               static_cast<std::size_t>(page.body_len);
}

// The state of one encoding, released in any case.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once comment, dsp, block and stream are all initialised; before that the destructor may
    // clear only info.
    bool started = false;

    Encoder() { vorbis_info_init(&info); }
    ~Encoder()
    {
        // Released in the reverse order of their setup, with info last because dsp refers to it.
        if (started) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
        }
        vorbis_info_clear(&info);
    }

    // Moves every finished packet into pages and writes them.
    bool drain(std::FILE* file)
    {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            // The packet goes through the bitrate manager, and the loop below collects it from
            // there.
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // A page comes out only when enough data has gathered; the rest waits in the
                // stream for later packets or the final flush in encode().
                while (ogg_stream_pageout(&stream, &page)) {
                    if (!writePage(file, page))
                        return false;
                }
            }
        }
        return true;
    }
};

bool encode(std::FILE* file, const OggTone& tone)
{
    Encoder enc;
    if (vorbis_encode_init_vbr(&enc.info, tone.channels, tone.rate, kQuality) != 0)
        return false;
    vorbis_comment_init(&enc.comment);
    vorbis_analysis_init(&enc.dsp, &enc.info);
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, tone.serial);
    enc.started = true;

    ogg_packet header, commentHeader, codebooks;
    // These three packets must open the stream in this order, or a decoder cannot set itself up.
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&enc.stream, &header);
    ogg_stream_packetin(&enc.stream, &commentHeader);
    ogg_stream_packetin(&enc.stream, &codebooks);
    ogg_page page;
    // Flushing instead of waiting for full pages makes the audio begin on a page of its own, as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&enc.stream, &page)) {
        if (!writePage(file, page))
            return false;
    }

    const long total = std::lround(tone.seconds * tone.rate);
    // Phase advance per frame, in radians: 440 Hz at 22050 Hz gives about 0.125.
    const double step = 2.0 * M_PI * tone.frequency / tone.rate;
    for (long done = 0; done < total;) {
        // The last block may be shorter: 22050 frames make 21 blocks of 1024 and one of 546.
        const int frames = static_cast<int>(std::min<long>(kBlockFrames, total - done));
        float** buffer = vorbis_analysis_buffer(&enc.dsp, frames);
        for (int i = 0; i < frames; ++i) {
            // Counted from the start of the tone, not of the block, so the sine runs on without a
            // jump at block borders.
            const long frame = done + i;
            const float value =
                toneSounds(tone, static_cast<double>(frame) / tone.rate)
                    ? tone.amplitude *
                          static_cast<float>(std::sin(step * static_cast<double>(frame)))
                    : 0.0f;
            for (int c = 0; c < tone.channels; ++c)
                buffer[c][i] = value;
        }
        vorbis_analysis_wrote(&enc.dsp, frames);
        done += frames;
        if (!enc.drain(file))
            return false;
    }
    // Zero frames tell the encoder that the input has ended, so it gives out the blocks it still
    // holds and marks the last packet.
    vorbis_analysis_wrote(&enc.dsp, 0);
    if (!enc.drain(file))
        return false;
    while (ogg_stream_flush(&enc.stream, &page)) {
        if (!writePage(file, page))
            return false;
    }
    return true;
}

} // namespace

bool toneSounds(const OggTone& tone, double seconds)
{
    if (tone.burstPeriodSeconds <= 0)
        return true;
    const double sinceFirst = seconds - tone.firstBurstSeconds;
    // With a first burst at 0.5, a period of 1 and bursts of 0.1 seconds, 2.55 is 0.05 into a
    // burst and sounds, while 2.7 is 0.2 past a burst's start and is silent.
    return sinceFirst >= 0 && std::fmod(sinceFirst, tone.burstPeriodSeconds) < tone.burstSeconds;
}

bool writeOgg(const std::string& path, const OggTone& tone)
{
    if (tone.channels < 1 || tone.channels > 8 || tone.rate < 8000 || tone.seconds < 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = encode(file, tone);
    // The file is closed even after a failed encoding, and closing writes out buffered data, so
    // its result counts too.
    return std::fclose(file) == 0 && written;
}

} // namespace fbz::test
