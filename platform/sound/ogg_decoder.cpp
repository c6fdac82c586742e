/*
 * Decodes an Ogg file to 16-bit samples through one of two libraries behind the same calls. open()
 * tries Vorbis first and hands the same stdio stream to openOpus() when the data is not Vorbis;
 * from then on a non-null File::opus steers read() and seek() to the Opus side. Both read loops
 * fill the caller's buffer piece by piece, go on after holes, and set atEnd_ at the end of the
 * data or at an error. A successful seek clears it again.
 */
#include "platform/sound/ogg_decoder.h"

#include <cerrno>
#include <cstdio>
#include <opusfile.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

namespace fbz::sound
{
namespace
{

constexpr int kMaxRate = 384000;
// Ogg Opus always decodes at 48 kHz; it is read as stereo whatever its channel count.
constexpr int kOpusRate = 48000;
constexpr int kOpusChannels = 2;
constexpr int kSampleBytes = 2;
constexpr int kSignedSamples = 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int kBigEndian = 1;
#else
constexpr int kBigEndian = 0;
#endif

std::size_t readFile(void* data, std::size_t size, std::size_t count, void* file)
{
    return std::fread(data, size, count, static_cast<std::FILE*>(file));
}

int seekFile(void* file, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}

long tellFile(void* file)
{
    return static_cast<long>(ftello(static_cast<std::FILE*>(file)));
}

// Without a close callback the library leaves the stream open, so ~File closes it once and a
// failed Vorbis open can still pass it on to Opus.
constexpr ov_callbacks kFileCallbacks = {readFile, seekFile, nullptr, tellFile};

Result openResult(int vorbisError)
{
    switch (vorbisError) {
    case OV_EREAD:
        return kResultFileRead;
    case OV_ENOTVORBIS:
    case OV_EVERSION:
        return kResultFormat;
    default:
        return kResultFileBad;
    }
}

} // namespace

struct OggDecoder::File {
    std::FILE* stream = nullptr;
    OggVorbis_File vorbis{};
    bool open = false;
    OggOpusFile* opus = nullptr; // set instead of vorbis for an Ogg Opus file

    // The decoders are freed before the stream they read from. ov_clear runs only after a
    // successful open, as a failed one has already cleared its own state.
    ~File()
    {
        if (open)
            ov_clear(&vorbis);
        if (opus)
            op_free(opus);
        if (stream)
            std::fclose(stream);
    }
};

namespace
{

int readOpusFile(void* file, unsigned char* data, int count)
{
    const std::size_t got =
        std::fread(data, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(file));
    // A short count is the end of the file unless the stream's error flag is set; only then does
    // the library get -1.
    return std::ferror(static_cast<std::FILE*>(file)) ? -1 : static_cast<int>(got);
}

int seekOpusFile(void* file, opus_int64 offset, int whence)
{
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}

opus_int64 tellOpusFile(void* file)
{
    return static_cast<opus_int64>(ftello(static_cast<std::FILE*>(file)));
}

// The stream stays ours: the callbacks have no close.
constexpr OpusFileCallbacks kOpusCallbacks = {readOpusFile, seekOpusFile, tellOpusFile, nullptr};

} // namespace

Result OggDecoder::openOpus()
{
    File& file = *file_;
    // The Vorbis attempt has already consumed bytes, so Opus begins again at the first one.
    if (fseeko(file.stream, 0, SEEK_SET) != 0)
        return kResultFileRead;
    int error = 0;
    file.opus = op_open_callbacks(file.stream, &kOpusCallbacks, nullptr, 0, &error);
    if (file.opus == nullptr)
        return error == OP_EREAD ? kResultFileRead : kResultFormat;
    channels_ = kOpusChannels;
    rate_ = kOpusRate;
    const opus_int64 total = op_pcm_total(file.opus, -1);
    totalFrames_ = total > 0 ? total : 0;
    atEnd_ = false;
    return kResultOk;
}

std::size_t OggDecoder::readOpus(std::int16_t* out, std::size_t maxFrames)
{
    std::size_t frames = 0;
    while (!atEnd_ && frames < maxFrames) {
        // Counted in samples, not frames: 100 missing frames ask for 200. The cap keeps the count
        // well within an int, and the loop fetches the rest.
        const std::size_t wanted =
            std::min<std::size_t>((maxFrames - frames) * kOpusChannels, 1 << 16);
        const int got =
            op_read_stereo(file_->opus, out + frames * kOpusChannels, static_cast<int>(wanted));
        if (got == OP_HOLE)
            continue;
        // 0 is the end and a negative value an error. Either way later reads return 0 until a seek
        // succeeds.
        if (got <= 0) {
            atEnd_ = true;
            break;
        }
        frames += static_cast<std::size_t>(got);
    }
    return frames;
}

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

Result OggDecoder::open(const char* path)
{
    // Dropped before anything can fail, so after a failed open read() gives 0 frames and seek()
    // kResultInvalidHandle.
    file_.reset();
    atEnd_ = true;
    if (!path || !*path)
        return kResultFileNotFound;
    auto file = std::make_unique<File>();
    file->stream = std::fopen(path, "rb");
    if (!file->stream)
        return errno == ENOENT || errno == ENOTDIR ? kResultFileNotFound : kResultFileRead;
    struct stat info {
    };
    // fopen can succeed on a directory, so the file type is checked before a decoder sees the
    // stream.
    if (fstat(fileno(file->stream), &info) != 0 || !S_ISREG(info.st_mode))
        return kResultFileRead;
    const int opened = ov_open_callbacks(file->stream, &file->vorbis, nullptr, 0, kFileCallbacks);
    if (opened == OV_ENOTVORBIS) {
        // openOpus() works on file_, so ownership moves before the call and is dropped again if it
        // fails.
        file_ = std::move(file);
        const Result result = openOpus();
        if (result != kResultOk)
            file_.reset();
        return result;
    }
    if (opened != 0)
        return openResult(opened);
    file->open = true;
    // With a chained file the library may stand in a later link after opening.
    if (ov_seekable(&file->vorbis) && ov_streams(&file->vorbis) > 1 &&
        ov_pcm_seek(&file->vorbis, 0) != 0)
        return kResultFileBad;
    const vorbis_info* format = ov_info(&file->vorbis, -1);
    if (!format || format->channels < 1 || format->channels > 2 || format->rate < 1 ||
        format->rate > kMaxRate)
        return kResultFormat;
    channels_ = format->channels;
    rate_ = static_cast<int>(format->rate);
    const ogg_int64_t total = ov_pcm_total(&file->vorbis, -1);
    totalFrames_ = total > 0 ? total : 0;
    file_ = std::move(file);
    atEnd_ = false;
    return kResultOk;
}

std::size_t OggDecoder::read(std::int16_t* out, std::size_t maxFrames)
{
    if (file_ && file_->opus)
        return readOpus(out, maxFrames);
    std::size_t frames = 0;
    while (!atEnd_ && frames < maxFrames) {
        const std::size_t frameBytes = static_cast<std::size_t>(channels_) * kSampleBytes;
        // Counted in bytes here, unlike the Opus side. ov_read also returns bytes: 4096 of them in
        // stereo are 1024 frames.
        const std::size_t wanted =
            std::min<std::size_t>((maxFrames - frames) * frameBytes, 1 << 16);
        int link = 0;
        char* target = reinterpret_cast<char*>(out + frames * channels_);
        const long got = ov_read(&file_->vorbis, target, static_cast<int>(wanted), kBigEndian,
                                 kSampleBytes, kSignedSamples, &link);
        if (got == OV_HOLE)
            continue; // a gap in the data: skip it and go on
        if (got <= 0) {
            atEnd_ = true;
            break;
        }
        // Checked after decoding, since only then is the link known. The rejected samples are
        // already in `out` but are not counted in the result.
        const vorbis_info* format = ov_info(&file_->vorbis, link);
        if (!format || format->channels != channels_ || format->rate != rate_) {
            atEnd_ = true; // a chained link with another layout: stop before it
            break;
        }
        frames += static_cast<std::size_t>(got) / frameBytes;
    }
    return frames;
}

Result OggDecoder::seek(std::int64_t frame)
{
    if (!file_)
        return kResultInvalidHandle;
    if (file_->opus) {
        if (op_pcm_seek(file_->opus, frame) != 0)
            return kResultFileRead;
        atEnd_ = false;
        return kResultOk;
    }
    // A refused seek, such as one beyond the end, leaves atEnd_ as it was.
    if (ov_pcm_seek(&file_->vorbis, frame) != 0)
        return kResultFileRead;
    atEnd_ = false;
    return kResultOk;
}

} // namespace fbz::sound
