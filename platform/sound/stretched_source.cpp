#include "platform/sound/stretched_source.h"

#include "platform/sound/ogg_decoder.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fbz::sound
{
namespace
{

// Frames handed to the stretcher at a time.
constexpr std::size_t kBlockFrames = 4096;
constexpr double kMinSpeed = 0.1;
constexpr double kMaxSpeed = 1.0;
constexpr float kSampleScale = 32768.0f;
// The stretch yields the processor to the play loop's frames: it is far ahead of the stream
// that plays it, and a frame that waits for it is seen.
constexpr int kWorkerNiceness = 10;

std::int16_t toSample(float value)
{
    const float scaled = std::round(value * kSampleScale);
    return static_cast<std::int16_t>(std::clamp(scaled, -kSampleScale, kSampleScale - 1.0f));
}

// The faster of the two engines: its quality is plenty for practising along, and it leaves
// the machine to the game. The worker is the stretcher's only thread.
constexpr RubberBand::RubberBandStretcher::Options kStretchOptions =
    RubberBand::RubberBandStretcher::OptionProcessOffline |
    RubberBand::RubberBandStretcher::OptionEngineFaster |
    RubberBand::RubberBandStretcher::OptionThreadingNever;

} // namespace

StretchedSource::StretchedSource() = default;

StretchedSource::~StretchedSource()
{
    stopRequested_ = true;
    if (worker_.joinable())
        worker_.join();
}

Result StretchedSource::open(const char* path, double startSeconds, double lengthSeconds,
                             double speed)
{
    if (!path || worker_.joinable() || !(lengthSeconds > 0) || !(speed >= kMinSpeed) ||
        speed > kMaxSpeed)
        return kResultBadParameter;
    decoder_ = std::make_unique<OggDecoder>();
    const Result opened = decoder_->open(path);
    if (opened != kResultOk)
        return opened;
    channels_ = decoder_->channels();
    rate_ = decoder_->rate();
    startFrame_ = std::llround(startSeconds * rate_);
    pieceFrames_ = std::max<std::int64_t>(1, std::llround(lengthSeconds * rate_));
    totalFrames_ = std::llround(pieceFrames_ / speed);
    output_.reserve(static_cast<std::size_t>(totalFrames_) * static_cast<std::size_t>(channels_));
    worker_ = std::thread([this, speed] { run(speed); });
    return kResultOk;
}

void StretchedSource::decodePiece(std::vector<std::vector<float>>& planes)
{
    const std::size_t channelCount = static_cast<std::size_t>(channels_);
    planes.assign(channelCount, std::vector<float>(static_cast<std::size_t>(pieceFrames_), 0.0f));
    // Frames before the file's start stay silent.
    const std::int64_t silentLead = std::clamp<std::int64_t>(-startFrame_, 0, pieceFrames_);
    if (silentLead == pieceFrames_ ||
        decoder_->seek(std::max<std::int64_t>(0, startFrame_)) != kResultOk)
        return;
    std::vector<std::int16_t> block(kBlockFrames * channelCount);
    std::size_t at = static_cast<std::size_t>(silentLead);
    const std::size_t end = static_cast<std::size_t>(pieceFrames_);
    while (at < end && !stopRequested_) {
        const std::size_t frames = decoder_->read(block.data(), std::min(kBlockFrames, end - at));
        if (frames == 0)
            break; // past the file's end the piece is silent
        for (std::size_t f = 0; f < frames; ++f) {
            for (std::size_t c = 0; c < channelCount; ++c)
                planes[c][at + f] = block[f * channelCount + c] / kSampleScale;
        }
        at += frames;
    }
}

void StretchedSource::append(const std::vector<std::vector<float>>& planes, std::size_t frames)
{
    const std::size_t channelCount = static_cast<std::size_t>(channels_);
    std::lock_guard<std::mutex> guard(lock_);
    // The stretcher may give a few frames more than the exact length; they are left out.
    const std::size_t room = static_cast<std::size_t>(totalFrames_) - output_.size() / channelCount;
    frames = std::min(frames, room);
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < channelCount; ++c)
            output_.push_back(toSample(planes[c][f]));
    }
    grown_.notify_all();
}

void StretchedSource::finish()
{
    std::lock_guard<std::mutex> guard(lock_);
    // A piece a few frames short of its exact length ends in silence, so that its length
    // stays the one the caller times by.
    if (!stopRequested_)
        output_.resize(static_cast<std::size_t>(totalFrames_) * static_cast<std::size_t>(channels_),
                       0);
    done_ = true;
    grown_.notify_all();
}

void StretchedSource::run(double speed)
{
    // On Linux a thread's own id names it alone; a failure leaves it at the usual priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNiceness);
    std::vector<std::vector<float>> input;
    decodePiece(input);
    const std::size_t channelCount = static_cast<std::size_t>(channels_);
    const std::size_t pieceFrames = static_cast<std::size_t>(pieceFrames_);
    if (speed == kMaxSpeed || stopRequested_) {
        append(input, stopRequested_ ? 0 : pieceFrames);
        finish();
        return;
    }
    RubberBand::RubberBandStretcher stretcher(static_cast<std::size_t>(rate_), channelCount,
                                              kStretchOptions, 1.0 / speed);
    stretcher.setExpectedInputDuration(pieceFrames);
    stretcher.setMaxProcessSize(kBlockFrames);
    std::vector<const float*> in(channelCount);
    const auto block = [&](std::size_t at) {
        for (std::size_t c = 0; c < channelCount; ++c)
            in[c] = input[c].data() + at;
        return std::min(kBlockFrames, pieceFrames - at);
    };
    for (std::size_t at = 0; at < pieceFrames && !stopRequested_; at += kBlockFrames) {
        const std::size_t frames = block(at);
        stretcher.study(in.data(), frames, at + frames >= pieceFrames);
    }

    std::vector<std::vector<float>> out(channelCount, std::vector<float>(kBlockFrames));
    std::vector<float*> outPointers(channelCount);
    for (std::size_t c = 0; c < channelCount; ++c)
        outPointers[c] = out[c].data();
    const auto drain = [&] {
        int available = stretcher.available();
        while (available > 0 && !stopRequested_) {
            const std::size_t got = stretcher.retrieve(
                outPointers.data(),
                std::min<std::size_t>(kBlockFrames, static_cast<std::size_t>(available)));
            append(out, got);
            available = stretcher.available();
        }
    };
    for (std::size_t at = 0; at < pieceFrames && !stopRequested_; at += kBlockFrames) {
        const std::size_t frames = block(at);
        stretcher.process(in.data(), frames, at + frames >= pieceFrames);
        drain();
    }
    // Without threads of its own the stretcher has made everything by now.
    drain();
    finish();
}

std::size_t StretchedSource::read(std::int64_t frame, std::int16_t* out,
                                  std::size_t maxFrames) const
{
    const std::size_t channelCount = static_cast<std::size_t>(channels_);
    std::lock_guard<std::mutex> guard(lock_);
    const std::int64_t ready = static_cast<std::int64_t>(output_.size() / channelCount);
    if (frame < 0 || frame >= ready)
        return 0;
    const std::size_t frames =
        std::min<std::size_t>(maxFrames, static_cast<std::size_t>(ready - frame));
    const auto first = output_.begin() + static_cast<std::ptrdiff_t>(frame * channels_);
    std::copy(first, first + static_cast<std::ptrdiff_t>(frames * channelCount), out);
    return frames;
}

std::int64_t StretchedSource::readyFrames() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return channels_ > 0 ? static_cast<std::int64_t>(output_.size()) / channels_ : 0;
}

bool StretchedSource::complete() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return done_;
}

void StretchedSource::waitFor(std::int64_t frames) const
{
    std::unique_lock<std::mutex> guard(lock_);
    grown_.wait(guard, [&] {
        return done_ || static_cast<std::int64_t>(output_.size()) / channels_ >= frames;
    });
}

} // namespace fbz::sound
