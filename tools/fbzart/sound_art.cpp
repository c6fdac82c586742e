/*
 * Synthesises sounds as mono float samples, 44100 a second, and encodes them to Ogg Vorbis files.
 * Each public function first builds its whole sample vector, through synthesise or
 * synthesiseClickTrack, and hands it to writeMonoOgg, which feeds the encoder in chunks and writes
 * pages as they fill. The noise in the fail sounds starts from a fixed value per variant, so the
 * samples are the same on each run.
 */
#include "tools/fbzart/sound_art.h"

#include "menus/calibration.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fbz::art
{

namespace
{

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265f;

std::vector<float> synthesise(int variant)
{
    const float seconds = 0.42f;
    const int count = static_cast<int>(seconds * kRate);
    std::vector<float> samples(count, 0.0f);
    // Two low strings a tritone apart, slightly detuned, damped by the palm.
    const float base = 82.41f * std::pow(2.0f, (variant - 1) * 2.0f / 12.0f);
    // Variant 1 has its base at 82.41 Hz and each further variant lies two semitones higher, so
    // variant 3 starts from about 103.8 Hz. The third pitch is an octave up, 0.6 % flat, and is
    // mixed in at half level.
    const float pitches[3] = {base, base * 1.4142f * 1.006f, base * 2.0f * 0.994f};
    std::uint32_t noise = 12345u * static_cast<std::uint32_t>(variant);
    float lowpass = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float tone = 0.0f;
        for (int s = 0; s < 3; ++s) {
            const float start = s * 0.012f; // a strum, string after string
            if (t < start)
                continue;
            const float local = t - start;
            const float phase = std::fmod(local * pitches[s], 1.0f);
            const float saw = 2.0f * phase - 1.0f;
            tone += saw * std::exp(-local * 11.0f) * (s == 2 ? 0.5f : 1.0f);
        }
        noise = noise * 1664525u + 1013904223u;
        // The top 23 bits of the generator map to the range from -1 to just under 1.
        const float white = ((noise >> 9) / static_cast<float>(1 << 23)) * 2.0f - 1.0f;
        const float scrape = white * std::exp(-t * 40.0f) * 0.5f;
        // A soft low-pass rounds the buzz into a thud.
        lowpass += (tone + scrape - lowpass) * 0.18f;
        const float attack = std::min(1.0f, t * 400.0f);
        const float release = std::min(1.0f, (seconds - t) * 30.0f);
        // tanh bends loud peaks over instead of clipping them, and the 0.55 bounds the result. The
        // attack ramp takes 2.5 ms and the release the last 33 ms, so the sound starts at zero and
        // ends close to it.
        samples[i] = std::tanh(lowpass * 1.4f) * 0.55f * attack * release;
    }
    return samples;
}

// One click of the metronome: a short, bright knock, higher on the first beat of a bar. Its
// attack is its first sample, so the click is heard exactly where it is placed.
void addClick(std::vector<float>& samples, std::size_t start, bool accent)
{
    const float pitch = accent ? 2400.0f : 1600.0f;
    const float seconds = 0.06f;
    const std::size_t count = static_cast<std::size_t>(seconds * kRate);
    // A click near the end of the track is cut at the last sample. Otherwise it stops after 60 ms,
    // where exp(-5.4) has brought its envelope below 0.5 % of the start.
    for (std::size_t i = 0; i < count && start + i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float knock =
            std::sin(2.0f * kPi * pitch * t) + 0.35f * std::sin(2.0f * kPi * pitch * 2.7f * t);
        samples[start + i] += knock * std::exp(-t * 90.0f) * (accent ? 0.6f : 0.45f);
    }
}

std::vector<float> synthesiseClickTrack()
{
    const std::size_t length = static_cast<std::size_t>(kClickTrackLengthMs * kRate / 1000.0);
    std::vector<float> samples(length, 0.0f);
    for (int click = 0; click < kClickTrackClicks; ++click) {
        // Each start is rounded from the click's own time, so the error stays within half a sample
        // and doesn't add up along the track.
        const std::size_t start =
            static_cast<std::size_t>(std::lround(clickTimeMs(click) * kRate / 1000.0));
        addClick(samples, start, click % kClicksPerBar == 0);
    }
    return samples;
}

bool writeMonoOgg(const std::string& path, const std::vector<float>& samples, int serial)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    // One channel at variable bitrate, quality 0.4 on a scale that ends at 1. At this point only
    // the info struct and the file need releasing on failure.
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "fbzart");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // Vorbis requires these three header packets first, in this order.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing ends the header pages early, so that audio begins on a fresh page as the Ogg
    // mapping demands.
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, file);
        std::fwrite(page.body, 1, page.body_len, file);
    }
    const int chunk = 1024;
    // The last round writes 0 samples: the end of the stream.
    for (std::size_t offset = 0;; offset += chunk) {
        // 2500 samples go in as 1024, 1024, 452 and then 0.
        const int n = static_cast<int>(
            offset < samples.size() ? std::min<std::size_t>(chunk, samples.size() - offset) : 0);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i)
                buffer[0][i] = samples[offset + i];
        }
        vorbis_analysis_wrote(&dsp, n);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate manager hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    std::fwrite(page.header, 1, page.header_len, file);
                    std::fwrite(page.body, 1, page.body_len, file);
                }
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, file);
        std::fwrite(page.body, 1, page.body_len, file);
    }
    // Cleared in reverse order of setup: dsp still refers to info, which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(file) == 0;
}

} // namespace

bool writeFailSound(const std::string& path, int variant)
{
    // The variant is added to the stream serial, which keeps variants 1 to 6 distinct from each
    // other and from the click track.
    return writeMonoOgg(path, synthesise(variant), 0x46425a00 + variant);
}

bool writeClickTrack(const std::string& path)
{
    return writeMonoOgg(path, synthesiseClickTrack(), 0x46425a40);
}

} // namespace fbz::art
