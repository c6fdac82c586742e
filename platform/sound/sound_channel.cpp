/*
 * Runs sounds on OpenAL sources and tells where each one stands. start() prepares a slot and only
 * marks it, so that startPending() can set all marked sources going in one call. For streams,
 * refill() queues the primed samples first and then decoded or stretched ones, while service()
 * takes played buffers back. A position goes from the source's offset through devicePositionMs()
 * to the slot's clock, which smooths it. The Channel methods reach their slot through slotFor(),
 * which refuses a handle whose slot has been stopped or reused.
 */
#include "platform/sound/sound_internal.h"

#include <AL/alext.h>
#include <algorithm>
#include <cmath>

namespace fbz::sound
{
namespace
{

ALint sourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

ChannelSlot* System::Impl::slotFor(const Channel& channel)
{
    if (!initialized || channel.index_ < 0 ||
        static_cast<std::size_t>(channel.index_) >= channels.size())
        return nullptr;
    ChannelSlot& slot = channels[static_cast<std::size_t>(channel.index_)];
    // stopSlot() raises the generation, so a handle made at generation 4 finds nothing once the
    // slot is at 5, even if the same sound plays there again.
    if (!slot.sound || slot.generation != channel.generation_)
        return nullptr;
    makeCurrent();
    return &slot;
}

// Brings a slot back to idle and voids the handles to it. start() calls this for an idle slot too,
// so a Channel must take its generation after start() has returned.
void System::Impl::stopSlot(ChannelSlot& slot)
{
    if (slot.source) {
        // Rewound rather than only stopped: a stopped source counts every buffer queued on it
        // next as played, so a stream played again on the slot would skip its start.
        alSourceRewind(slot.source);
        alSourcei(slot.source, AL_BUFFER, 0); // also unqueues every stream buffer
    }
    // The buffers belong to the slot for reuse: they move back to the idle list, from which
    // refill() takes them.
    for (ALuint buffer : slot.queuedBuffers)
        slot.idleBuffers.push_back(buffer);
    slot.queuedBuffers.clear();
    slot.queuedFrames.clear();
    slot.sound = nullptr;
    slot.pendingStart = false;
    slot.ended = false;
    slot.paused = false;
    ++slot.generation;
}

Result System::Impl::start(int index, Sound* sound, bool paused)
{
    SoundData& data = *sound->data_;
    // A stream has one decoder position for the whole sound, so it can play on one slot at a time;
    // any slot still playing it is stopped first.
    if (data.stream) {
        for (ChannelSlot& other : channels) {
            if (other.sound == sound)
                stopSlot(other);
        }
    }
    ChannelSlot& slot = channels[static_cast<std::size_t>(index)];
    stopSlot(slot);
    // Clears an older error, so that the check below speaks for this start alone.
    alGetError();
    slot.sound = sound;
    slot.playedFrames = 0;
    slot.volume = 1.0f;
    slot.paused = paused;
    alSourcef(slot.source, AL_GAIN, slot.volume);
    if (data.stream) {
        // refill() plays the primed samples from memory and then reads on from the decoder, which
        // must therefore stand at frame primedFrames. The flag saves the seek when it already
        // does.
        if (!data.stretched && !data.decoderAfterPrimed) {
            if (data.decoder->seek(data.primedFrames) != kResultOk) {
                stopSlot(slot);
                return kResultFileRead;
            }
            data.decoderAfterPrimed = true;
        }
        slot.primedQueued = 0;
        slot.stretchedQueued = 0;
        refill(slot);
    } else {
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(data.buffer));
    }
    if (alGetError() != AL_NO_ERROR) {
        stopSlot(slot);
        return kResultOutput;
    }
    // A paused start is not marked; its source first plays when setPaused(false) is called.
    slot.pendingStart = !paused;
    slot.clock.start(nowMs(), 0, 0);
    return kResultOk;
}

void System::Impl::startPending()
{
    std::vector<ALuint> sources;
    for (const ChannelSlot& slot : channels) {
        if (slot.pendingStart)
            sources.push_back(slot.source);
    }
    if (sources.empty())
        return;
    // The starting frames are noted before the play call, while the sources still stand at them.
    for (ChannelSlot& slot : channels) {
        if (slot.pendingStart)
            notePlayFrom(slot);
    }
    alSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());
    // One time serves every source of the group, so their clocks share the same start. Each keeps
    // its own position: one moved to 500 ms before it began starts its clock at 500.
    const double now = nowMs();
    for (ChannelSlot& slot : channels) {
        if (slot.pendingStart)
            slot.clock.start(now, slot.clock.position(), latencyMs(slot));
        slot.pendingStart = false;
    }
}

// True when nothing is left to queue, not when all has been heard: queued buffers may still be
// playing. A stretched sound must also be complete, as its ready frames may still grow.
bool System::Impl::exhausted(const ChannelSlot& slot)
{
    const SoundData& data = *slot.sound->data_;
    if (data.stretched)
        return data.stretched->complete() && slot.stretchedQueued >= data.stretched->readyFrames();
    return slot.primedQueued >= data.primedFrames && data.decoder->atEnd();
}

// Fills idle buffers until none is left, the sound is exhausted or no frames are to be had for
// now.
void System::Impl::refill(ChannelSlot& slot)
{
    SoundData& data = *slot.sound->data_;
    const std::size_t bufferFrames = data.streamBufferFrames();
    const std::size_t channelCount = static_cast<std::size_t>(data.channels);
    while (!slot.idleBuffers.empty() && !exhausted(slot)) {
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        if (slot.primedQueued < data.primedFrames) {
            // With 10000 primed frames and buffers of 4096, three passes give 4096, 4096 and 1808
            // frames; a buffer does not mix primed and decoded samples.
            frames = std::min<std::size_t>(
                bufferFrames, static_cast<std::size_t>(data.primedFrames - slot.primedQueued));
            samples =
                data.primed.data() + static_cast<std::size_t>(slot.primedQueued) * channelCount;
            slot.primedQueued += static_cast<std::int64_t>(frames);
        } else if (data.stretched) {
            // Nothing is queued where the worker has not got to yet; the next update goes on.
            scratch.resize(bufferFrames * channelCount);
            frames = data.stretched->read(slot.stretchedQueued, scratch.data(), bufferFrames);
            samples = scratch.data();
            slot.stretchedQueued += static_cast<std::int64_t>(frames);
        } else {
            scratch.resize(bufferFrames * channelCount);
            frames = data.decoder->read(scratch.data(), bufferFrames);
            samples = scratch.data();
            // The decoder has moved on, so the next start() or a move into the primed part has to
            // seek first.
            data.decoderAfterPrimed = false;
        }
        // The buffer is taken off the idle list only further down, so leaving here loses none.
        if (frames == 0)
            break;
        const ALuint buffer = slot.idleBuffers.back();
        // OpenAL copies the samples, so `scratch` can be used again for the next buffer.
        alBufferData(buffer, data.format, samples,
                     static_cast<ALsizei>(frames * channelCount * sizeof(std::int16_t)), data.rate);
        alSourceQueueBuffers(slot.source, 1, &buffer);
        slot.idleBuffers.pop_back();
        // Both queues keep the order of the source's own queue; service() pairs their fronts to
        // count what was played.
        slot.queuedBuffers.push_back(buffer);
        slot.queuedFrames.push_back(static_cast<std::int64_t>(frames));
    }
}

// Expects a source in its initial state, as setPosition() leaves it. On failure a stream may be
// left without buffers, and the caller stops the slot.
Result System::Impl::moveTo(ChannelSlot& slot, std::int64_t frame)
{
    SoundData& data = *slot.sound->data_;
    if (!data.stream) {
        alSourcei(slot.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        return alGetError() == AL_NO_ERROR ? kResultOk : kResultOutput;
    }
    alSourcei(slot.source, AL_BUFFER, 0); // unqueues every stream buffer
    for (ALuint buffer : slot.queuedBuffers)
        slot.idleBuffers.push_back(buffer);
    slot.queuedBuffers.clear();
    slot.queuedFrames.clear();
    // The emptied queue starts at offset 0, so the target frame becomes the base to which later
    // offsets are added.
    slot.playedFrames = frame;
    if (data.stretched) {
        // The stretched piece is read at any frame; none of it is primed.
        slot.stretchedQueued = frame;
        refill(slot);
        return alGetError() == AL_NO_ERROR ? kResultOk : kResultOutput;
    }
    // Within the primed start the decoder must stand right after it; beyond, at the frame.
    const bool inPrimed = frame < data.primedFrames;
    // With 4800 primed frames, a move to 1000 puts the decoder at 4800 and queues 3800 frames from
    // memory first. A move to 9000 seeks there and sets primedQueued to 4800, so the primed part
    // is skipped.
    if (inPrimed ? !data.decoderAfterPrimed : true) {
        if (data.decoder->seek(inPrimed ? data.primedFrames : frame) != kResultOk)
            return kResultFileRead;
    }
    data.decoderAfterPrimed = inPrimed || frame == data.primedFrames;
    slot.primedQueued = inPrimed ? frame : data.primedFrames;
    refill(slot);
    return alGetError() == AL_NO_ERROR ? kResultOk : kResultOutput;
}

void System::Impl::service(ChannelSlot& slot)
{
    // Read before the processed count: a stopped source counts all its buffers as processed, so
    // whatever is queued after refill() is new. Read later, the state could say stopped while
    // buffers already played were still queued.
    const ALint state = sourceState(slot.source);
    if (!slot.sound->data_->stream) {
        slot.ended = state == AL_STOPPED;
        return;
    }
    ALint processed = 0;
    alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !slot.queuedBuffers.empty(); ++i) {
        ALuint buffer = slot.queuedBuffers.front();
        alSourceUnqueueBuffers(slot.source, 1, &buffer);
        slot.queuedBuffers.pop_front();
        // The source's offset drops by the length of each buffer taken off. Adding that length
        // here keeps the sum of both steady.
        slot.playedFrames += slot.queuedFrames.front();
        slot.queuedFrames.pop_front();
        slot.idleBuffers.push_back(buffer);
    }
    refill(slot);
    if (state != AL_STOPPED)
        return;
    if (slot.queuedBuffers.empty()) {
        // A stretched stream waiting for its worker has not ended.
        slot.ended = exhausted(slot);
    } else {
        // Ran dry before this update: go on where it stopped.
        ++underruns;
        notePlayFrom(slot);
        alSourcePlay(slot.source);
    }
}

double System::Impl::devicePositionMs(const ChannelSlot& slot, double* now)
{
    const SoundData& data = *slot.sound->data_;
    const ALint state = sourceState(slot.source);
    double seconds = 0;
    double latency = 0;
    // A stopped source reports offset 0, so the position comes from the frame counts. For a
    // stream, 8192 frames taken back plus 4096 and 1000 still queued make 13288.
    if (state == AL_STOPPED) {
        std::int64_t frames = data.stream ? slot.playedFrames : data.lengthFrames;
        if (data.stream) {
            for (std::int64_t queued : slot.queuedFrames)
                frames += queued;
        }
        seconds = static_cast<double>(frames) / data.rate;
    } else {
        sourceOffset(slot, now, &seconds, &latency);
        if (data.stream)
            seconds += static_cast<double>(slot.playedFrames) / data.rate;
    }
    // Just after a start the latency can exceed the offset; the position then stays at 0.
    return std::max(0.0, (seconds - latency) * 1000.0);
}

void System::Impl::sourceOffset(const ChannelSlot& slot, double* now, double* seconds,
                                double* latency)
{
    *latency = 0;
    if (getDeviceClock) {
        // The offset and the clock of the same update, and the time after both were read.
        ALdouble offsetAndClock[2] = {0, 0};
        getSourcedv(slot.source, AL_SEC_OFFSET_CLOCK_SOFT, offsetAndClock);
        *now = nowMs();
        const double clockMs = offsetAndClock[1] * 1000.0;
        timeline.observe(*now, clockMs);
        *seconds = offsetAndClock[0];
        // Once an update has mixed the playing source (it has moved from where it was
        // played from), it is heard as far beyond that update's offset as now is beyond the
        // time the update was due.
        const SoundData& data = *slot.sound->data_;
        // Counted from the start of the sound, like playedFromFrames, so that taking buffers off
        // the queue does not look like a step back.
        const double frames =
            *seconds * data.rate + (data.stream ? static_cast<double>(slot.playedFrames) : 0.0);
        // If clock time 1000 ms is heard at wall time 6000 and it is now 6008, the offset gains
        // 0.008 s. A paused source gains nothing, as its sound does not go on.
        if (frames > static_cast<double>(slot.playedFromFrames) &&
            sourceState(slot.source) == AL_PLAYING)
            *seconds += std::max(0.0, *now - timeline.wallOf(clockMs)) / 1000.0;
    } else if (getSourcedv) {
        ALdouble offsetAndLatency[2] = {0, 0};
        getSourcedv(slot.source, AL_SEC_OFFSET_LATENCY_SOFT, offsetAndLatency);
        *seconds = offsetAndLatency[0];
        if (outputBuffered)
            *latency = std::max(0.0, offsetAndLatency[1]);
    } else {
        // Plain OpenAL gives no latency, so the offset is used as it is.
        ALfloat offset = 0;
        alGetSourcef(slot.source, AL_SEC_OFFSET, &offset);
        *seconds = offset;
    }
}

double System::Impl::latencyMs(const ChannelSlot& slot) const
{
    if (!getSourcedv || !outputBuffered)
        return 0;
    ALdouble offsetAndLatency[2] = {0, 0};
    getSourcedv(slot.source, AL_SEC_OFFSET_LATENCY_SOFT, offsetAndLatency);
    return std::max(0.0, offsetAndLatency[1] * 1000.0);
}

void System::Impl::readDeviceClock()
{
    if (!getDeviceClock)
        return;
    ALCint64SOFT nanoseconds = 0;
    getDeviceClock(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    // The time after the read: one taken before it could precede an update it shows.
    timeline.observe(nowMs(), static_cast<double>(nanoseconds) / 1e6);
}

// Must run before the source is played, as sourceOffset() takes frames beyond this mark as proof
// that mixing has begun. A stream with 8192 frames taken back and an offset of 500 notes 8692.
void System::Impl::notePlayFrom(ChannelSlot& slot)
{
    ALint offset = 0;
    alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &offset);
    slot.playedFromFrames = offset + (slot.sound->data_->stream ? slot.playedFrames : 0);
}

// Moves a paused source forward to the position shown, so that resuming does not repeat that
// stretch. At 44100 Hz, 510 ms is frame 22491; with 20480 frames taken back the offset becomes
// 2011.
void System::Impl::skipUnheard(ChannelSlot& slot, double shownMs)
{
    const SoundData& data = *slot.sound->data_;
    // Not beyond the position shown: the clock takes a device position past it for the sound
    // going on.
    const auto frame = static_cast<std::int64_t>(std::floor(shownMs * data.rate / 1000.0));
    std::int64_t offset = frame;
    std::int64_t end = data.lengthFrames;
    if (data.stream) {
        // The source's offset counts from its first queued buffer.
        offset -= slot.playedFrames;
        end = 0;
        for (std::int64_t queued : slot.queuedFrames)
            end += queued;
    }
    ALint mixed = 0;
    alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &mixed);
    // Moves forward only, and only within what is queued; otherwise the source stays where the
    // mixer left it.
    if (offset > mixed && offset < end)
        alSourcei(slot.source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
}

double System::Impl::positionMs(ChannelSlot& slot)
{
    if (slot.paused)
        return slot.clock.position();
    // Passed on by address: sourceOffset() may replace it with the time right after its own read,
    // so that the clock gets a time and a position that belong together.
    double now = nowMs();
    const double device = devicePositionMs(slot, &now);
    double position = slot.clock.sample(now, device);
    // The clock may run on past the end, so the result is cut to the sound's length. A length of 0
    // sets no limit.
    const std::int64_t length = slot.sound->data_->lengthFrames;
    if (length > 0)
        position =
            std::min(position, static_cast<double>(length) * 1000.0 / slot.sound->data_->rate);
    return position;
}

Result Channel::setVolume(float volume)
{
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    alSourcef(slot->source, AL_GAIN, slot->volume);
    return kResultOk;
}

Result Channel::isPlaying(bool* playing) const
{
    if (!playing)
        return kResultBadParameter;
    *playing = false;
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    system_->impl_->runSilentOutput();
    system_->impl_->startPending();
    if (slot->active() && !slot->sound->data_->stream)
        system_->impl_->service(*slot);
    // A stream is serviced here only once all of it was queued and its source has stopped, which
    // lets service() mark the end. One that merely ran dry is not restarted from this query.
    if (slot->active() && slot->sound->data_->stream && System::Impl::exhausted(*slot) &&
        sourceState(slot->source) == AL_STOPPED)
        system_->impl_->service(*slot);
    *playing = slot->active();
    return kResultOk;
}

Result Channel::getPosition(unsigned* position, TimeUnit unit) const
{
    if (!position)
        return kResultBadParameter;
    *position = 0;
    if (unit != kTimeUnitMs && unit != kTimeUnitPcm)
        return kResultBadParameter;
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    system_->impl_->runSilentOutput();
    system_->impl_->startPending();
    const double ms = system_->impl_->positionMs(*slot);
    // 1500 ms at 44100 Hz give 66150 frames. The value is capped below, so that it fits an
    // unsigned.
    const double value = unit == kTimeUnitMs ? ms : ms * slot->sound->data_->rate / 1000.0;
    *position = static_cast<unsigned>(std::min(value, 4294967295.0));
    return kResultOk;
}

Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    if (unit != kTimeUnitMs && unit != kTimeUnitPcm)
        return kResultBadParameter;
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    System::Impl& impl = *system_->impl_;
    // The silent output first mixes the time before the move; channels still to start are
    // left to start with the others.
    impl.runSilentOutput();
    if (!slot->active())
        return kResultOk;
    const SoundData& data = *slot->sound->data_;
    // Worked out in 64 bits and rounded down: 333 ms at 44100 Hz is frame 14685.
    const std::int64_t frame =
        unit == kTimeUnitPcm ? position : static_cast<std::int64_t>(position) * data.rate / 1000;
    // The end itself is allowed, and with a length of 0 there is no upper limit.
    if (data.lengthFrames > 0 && frame > data.lengthFrames)
        return kResultBadParameter;
    // Only a running source is played again below. A pending or paused one keeps the new position
    // in its clock, from which startPending() or setPaused() goes on.
    const bool playing = !slot->pendingStart && !slot->paused;
    alGetError();
    alSourceStop(slot->source);
    alSourceRewind(slot->source); // back to the initial state, where an offset may be set
    const Result moved = impl.moveTo(*slot, frame);
    if (moved != kResultOk) {
        // The queue may be half rebuilt, so the slot is given up; the handle is no longer valid
        // after this.
        impl.stopSlot(*slot);
        return moved;
    }
    const double ms = static_cast<double>(frame) * 1000.0 / data.rate;
    if (playing) {
        impl.notePlayFrom(*slot);
        alSourcePlay(slot->source);
        slot->clock.start(nowMs(), ms, impl.latencyMs(*slot));
    } else {
        slot->clock.start(nowMs(), ms, 0);
    }
    return kResultOk;
}

Result Channel::setPaused(bool paused)
{
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    system_->impl_->runSilentOutput();
    // Marked slots start first, so a pause right after start() acts on a source that is playing.
    system_->impl_->startPending();
    if (!slot->active() || slot->paused == paused)
        return kResultOk;
    System::Impl& impl = *system_->impl_;
    if (paused) {
        // Taken before the pause, while the device is still sampled. The clock then holds this
        // value, which positionMs() returns until the channel resumes.
        const double shown = impl.positionMs(*slot);
        alSourcePause(slot->source);
        if (!impl.outputBuffered)
            impl.skipUnheard(*slot, shown);
    } else {
        impl.notePlayFrom(*slot);
        alSourcePlay(slot->source);
        slot->clock.start(nowMs(), slot->clock.position(), impl.latencyMs(*slot));
    }
    // Set last, since positionMs() above would skip the device if the slot already counted as
    // paused.
    slot->paused = paused;
    return kResultOk;
}

Result Channel::stop()
{
    ChannelSlot* slot = system_ ? system_->impl_->slotFor(*this) : nullptr;
    if (!slot)
        return kResultInvalidHandle;
    // The handle is void afterwards, so a second stop() returns kResultInvalidHandle.
    system_->impl_->stopSlot(*slot);
    return kResultOk;
}

} // namespace fbz::sound
