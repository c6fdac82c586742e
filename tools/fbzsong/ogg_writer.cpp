/*
 * Encodes float channels into an Ogg Vorbis file: samples go to the encoder in chunks, come back
 * as blocks, become packets and are collected into pages that are written out. encode runs this
 * loop on the state writeOgg has set up, and writeOgg releases that state whether or not the
 * writing worked. A failed write ends the loops early and comes back as false.
 */
#include "tools/fbzsong/ogg_writer.h"

#include "tools/fbzsong/voices.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace fbz::song
{
namespace
{

// About 48 kbit/s for a mono stem and 64 kbit/s for a stereo one.
constexpr float kQuality = 0.1f;
constexpr int kSerial = 0x46425a53;
constexpr std::size_t kChunk = 4096;

bool writePages(std::FILE* file, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    // Pageout hands over a page only when enough data has gathered, while flush also forces out a
    // part-filled one.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, file) !=
                static_cast<std::size_t>(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, file) !=
                static_cast<std::size_t>(page.body_len))
            return false;
    }
    return true;
}

// The block refers to the dsp state and that to info, so they are set up in this order, cleared in
// reverse and must stay in place meanwhile.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
};

bool encode(std::FILE* file, Encoder& encoder, const std::vector<std::vector<float>>& channels)
{
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&encoder.stream, &header);
    ogg_stream_packetin(&encoder.stream, &headerComment);
    ogg_stream_packetin(&encoder.stream, &headerCode);
    // Flushing ends the page here, because Vorbis audio has to begin on a fresh page after the
    // headers.
    bool written = writePages(file, encoder.stream, true);
    // Sets the length for all channels: there must be at least one, and none may be shorter than
    // the first.
    const std::size_t total = channels.front().size();
    // The last round hands over no samples: the end of the stream.
    for (std::size_t offset = 0; written; offset += kChunk) {
        // For 10,000 samples the rounds take 4096, 4096, 1808 and then 0.
        const std::size_t count = offset < total ? std::min(kChunk, total - offset) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
            for (std::size_t c = 0; c < channels.size(); ++c)
                std::copy_n(channels[c].begin() + static_cast<std::ptrdiff_t>(offset), count,
                            buffer[c]);
        }
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        while (written && vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
            vorbis_analysis(&encoder.block, nullptr);
            vorbis_bitrate_addblock(&encoder.block);
            ogg_packet packet;
            while (written && vorbis_bitrate_flushpacket(&encoder.dsp, &packet)) {
                ogg_stream_packetin(&encoder.stream, &packet);
                written = writePages(file, encoder.stream, false);
            }
        }
        if (count == 0)
            break;
    }
    return written && writePages(file, encoder.stream, true);
}

} // namespace

bool writeOgg(const std::string& path, const std::vector<std::vector<float>>& channels)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    Encoder encoder;
    vorbis_info_init(&encoder.info);
    if (vorbis_encode_init_vbr(&encoder.info, static_cast<long>(channels.size()), kSampleRate,
                               kQuality) != 0) {
        // Only info is set up so far, so no other encoder state needs clearing.
        vorbis_info_clear(&encoder.info);
        std::fclose(file);
        return false;
    }
    vorbis_comment_init(&encoder.comment);
    vorbis_comment_add_tag(&encoder.comment, "ENCODER", "fbzsong");
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    vorbis_block_init(&encoder.dsp, &encoder.block);
    ogg_stream_init(&encoder.stream, kSerial);
    const bool written = encode(file, encoder, channels);
    ogg_stream_clear(&encoder.stream);
    vorbis_block_clear(&encoder.block);
    vorbis_dsp_clear(&encoder.dsp);
    vorbis_comment_clear(&encoder.comment);
    vorbis_info_clear(&encoder.info);
    // The file is closed even after a failed write, and a failing close counts too, since buffered
    // bytes may be written only then.
    return std::fclose(file) == 0 && written;
}

} // namespace fbz::song
