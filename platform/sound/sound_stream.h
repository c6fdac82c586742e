#pragma once

#include "platform/sound/sound_system.h"

#include <cstdint>

namespace fbz
{

// One loaded sound or stream and the channel of its last play: song stems, song previews
// and fail sounds. Main thread only. Failures are written to standard error as
// "FMOD error! (<code>) <text>", except a missing file, which is silent. The sound system
// must outlive the record.
struct SoundStream {
    explicit SoundStream(sound::System& soundSystem) : system(&soundSystem) {}
    // Releases the sound (see stop).
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Loads `path` as a stream (decoded while it plays) or whole into memory; true when it
    // loaded. A record already holding a sound releases it first.
    bool open(const char* path, bool asStream);
    // Loads the piece [startSeconds, startSeconds + lengthSeconds) of `path` as a stream that
    // plays at `speed` with its pitch kept (sound::System::createStretchedStream).
    bool openStretched(const char* path, double startSeconds, double lengthSeconds, double speed);
    // Plays the sound unpaused, reusing the channel of the previous play; returns true when
    // it started. Without a sound it fails at once, without a call and without a message.
    bool play();
    // Moves the channel of the last play to `ms` into the sound; true when it moved. A
    // position beyond the sound's end is refused without a message.
    bool setPosition(std::uint32_t ms);
    // The sound's length in ms; 0 without a sound or when its file does not tell.
    std::uint32_t lengthMs() const;
    // Plays the sound again from its start as a first play would: the volume record is
    // reset with the channel's.
    bool replay();
    // Sets the channel's volume (0.0 to 1.0) when there is a sound and `value` differs from the
    // last volume set. `volume` starts at 0.5 while a play starts at full volume, so a first
    // setVolume(0.5) leaves the channel at full volume.
    void setVolume(float value);
    // Stops the channel and releases the sound; the record then has no sound.
    void stop();

    sound::System* system;
    sound::Sound* sound = nullptr;
    static constexpr float kFirstVolume = 0.5f;
    float volume = kFirstVolume;
    sound::Channel channel;
    std::int32_t lastResult = sound::kResultOk;
    float errorVolume = 0.0f; // volume after a miss (player stem only)
    bool loaded = false;

  private:
    // Keeps the result of creating the sound; true when it loaded.
    bool took(sound::Result result);
};

// Writes "FMOD error! (<code>) <text>\n" to standard error for a failed result other than
// "file not found"; returns true when `result` is a failure (file not found included).
bool reportSoundResult(sound::Result result);

// Sets the volume of every sound (the master group), 0.0 to 1.0; failures are reported.
void setMasterVolume(sound::System& system, float volume);

} // namespace fbz
