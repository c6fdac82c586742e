/*
 * Takes one sound at a time through loading, playing, seeking and release. Both open functions
 * drop the old sound first and pass the outcome to took(), which settles whether the record holds
 * a sound; later calls test that pointer before they touch the channel. Creating, playing and
 * seeking leave their code in lastResult, and reportSoundResult() turns a code into a log line and
 * a failure flag.
 */
#include "platform/sound/sound_stream.h"

#include "platform/log/log_sink.h"

#include <string>

namespace fbz
{

bool reportSoundResult(sound::Result result)
{
    if (result == sound::kResultOk)
        return false;
    if (result != sound::kResultFileNotFound)
        consoleLog().write(LogStream::Error, "FMOD error! (" +
                                                 std::to_string(static_cast<int>(result)) + ") " +
                                                 sound::errorString(result));
    return true;
}

SoundStream::~SoundStream()
{
    stop();
}

bool SoundStream::open(const char* path, bool asStream)
{
    stop();
    loaded = false;
    return took(asStream ? system->createStream(path, sound::kModeStream, &sound)
                         : system->createSound(path, sound::kModeSample, &sound));
}

bool SoundStream::openStretched(const char* path, double startSeconds, double lengthSeconds,
                                double speed)
{
    stop();
    loaded = false;
    return took(system->createStretchedStream(path, startSeconds, lengthSeconds, speed, &sound));
}

bool SoundStream::took(sound::Result result)
{
    lastResult = result;
    if (reportSoundResult(result)) {
        // With no pointer left, play(), setPosition() and setVolume() return early after a failed
        // load.
        sound = nullptr;
        return false;
    }
    loaded = true;
    return true;
}

bool SoundStream::play()
{
    if (!sound)
        return false;
    // The old handle goes in as the channel to reuse and comes back as the new one; after a
    // failure it is an empty handle.
    const sound::Result result = system->playSound(sound::kChannelReuse, sound, false, &channel);
    lastResult = result;
    return !reportSoundResult(result);
}

bool SoundStream::setPosition(std::uint32_t ms)
{
    if (!sound)
        return false;
    const sound::Result result = channel.setPosition(ms, sound::kTimeUnitMs);
    lastResult = result;
    // The refusal is silent, but lastResult still holds its code.
    return result == sound::kResultBadParameter ? false : !reportSoundResult(result);
}

std::uint32_t SoundStream::lengthMs() const
{
    unsigned length = 0;
    if (sound == nullptr || sound->getLength(&length, sound::kTimeUnitMs) != sound::kResultOk)
        return 0;
    return length;
}

bool SoundStream::replay()
{
    // If 0.8 was set before, the next setVolume(0.8) differs from 0.5 again and so reaches the
    // restarted channel.
    volume = kFirstVolume;
    return play();
}

void SoundStream::setVolume(float value)
{
    if (!sound || value == volume)
        return;
    channel.setVolume(value);
    volume = value;
}

void SoundStream::stop()
{
    if (!sound)
        return;
    // The channel is stopped while its sound still exists; release() destroys the sound, so the
    // pointer must go at once.
    channel.stop();
    sound->release();
    sound = nullptr;
}

void setMasterVolume(sound::System& system, float volume)
{
    sound::SoundGroup* master = nullptr;
    sound::Result result = system.getMasterSoundGroup(&master);
    if (result == sound::kResultOk)
        result = master->setVolume(volume);
    reportSoundResult(result);
}

} // namespace fbz
