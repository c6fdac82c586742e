#pragma once

// The game's sound system: streams and sounds played on a fixed set of channels, on
// OpenAL Soft with Ogg Vorbis files. Main thread only; streams are decoded by update(),
// which the game calls every frame.

#include "platform/sound/sound_result.h"

#include <cstdint>
#include <memory>

namespace fbz::sound
{

// Mode flags of System::createSound and System::createStream.
constexpr unsigned kModeSoftware = 0x40;      // mixed by the library (the only mixing there is)
constexpr unsigned kModeCreateStream = 0x80;  // decoded while it plays
constexpr unsigned kModeCreateSample = 0x100; // decoded whole into memory when created
// The modes the game uses: a stream, and a sound loaded whole.
constexpr unsigned kModeStream = kModeSoftware;
constexpr unsigned kModeSample = kModeSoftware | kModeCreateSample;

// Init flag: streams are decoded by System::update rather than by a thread of their own.
constexpr unsigned kInitStreamFromUpdate = 1;
constexpr int kDefaultChannels = 32;

// Channel index of playSound: take a free channel, or reuse the channel handle passed in
// (a free one when that handle is null or no longer valid).
constexpr int kChannelFree = -1;
constexpr int kChannelReuse = -2;

enum TimeUnit : unsigned {
    kTimeUnitMs = 1,
    kTimeUnitPcm = 2,
};

enum SpeakerMode : int {
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
};

// Where the system's sound goes (System::setOutput).
enum OutputType : int {
    // The default output device of the machine.
    kOutputAutoDetect = 0,
    // No device: every sound plays silently in real time. A channel's position runs with a
    // steady clock from its start, a sound plays until its decoded length, and volumes and
    // pauses act as on a device, so that whatever is timed by the sound still keeps time.
    kOutputNoSound = 1,
};

// Capability bits of an output driver.
constexpr unsigned kCapsNone = 0;

class System;
class SoundData;

// A channel handle: a small value that names one of the system's channels for as long as the
// sound started on it plays. A handle whose channel ended or was taken by another play is
// stale: calls on it return kResultInvalidHandle (isPlaying also yields false).
class Channel
{
  public:
    Channel() = default;
    bool isNull() const { return system_ == nullptr; }

    // volume 0.0 (silent) to 1.0 (full, the default of every play); values outside are clamped.
    Result setVolume(float volume);
    Result isPlaying(bool* playing) const;
    // The position of the sample being heard, smooth to about a millisecond and never going
    // backwards while the sound plays.
    Result getPosition(unsigned* position, TimeUnit unit) const;
    // Moves the channel to `position` of its sound: a playing channel goes on from there at
    // once, a paused one, or one played since the last update, starts there (stems played
    // together and moved before the update still start together). A position beyond the end
    // of a sound whose length is known is refused with kResultBadParameter and the channel
    // stays where it was.
    Result setPosition(unsigned position, TimeUnit unit);
    // A channel started paused (playSound) begins playing when unpaused.
    Result setPaused(bool paused);
    Result stop();

    friend bool operator==(const Channel& a, const Channel& b)
    {
        return a.system_ == b.system_ && a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator!=(const Channel& a, const Channel& b) { return !(a == b); }

  private:
    friend class System;
    Channel(System* system, int index, std::uint32_t generation)
        : system_(system), index_(index), generation_(generation)
    {
    }
    System* system_ = nullptr;
    int index_ = -1;
    std::uint32_t generation_ = 0;
};

// A sound made by System::createSound or createStream; owned by the system until release().
class Sound
{
  public:
    // Stops every channel playing the sound and frees it; the pointer is invalid afterwards.
    Result release();
    Result getLength(unsigned* length, TimeUnit unit) const;
    bool isStream() const;

  private:
    friend class System;
    friend class Channel;
    Sound(System* system, std::unique_ptr<SoundData> data);
    System* system_;
    std::unique_ptr<SoundData> data_;

  public:
    ~Sound();
};

// The master group every sound plays in; its volume scales all channels.
class SoundGroup
{
  public:
    Result setVolume(float volume);

  private:
    friend class System;
    explicit SoundGroup(System* system) : system_(system) {}
    System* system_;
};

class System
{
  public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Capabilities and speaker mode of output driver `driver` (0 is the default device).
    // Either output may be null.
    Result getDriverCaps(int driver, unsigned* caps, SpeakerMode* speakerMode) const;
    // Before init only. OpenAL Soft chooses the output layout from its own configuration;
    // the mode is kept and reported back.
    Result setSpeakerMode(SpeakerMode mode);
    Result getSpeakerMode(SpeakerMode* mode) const;
    // Before init only; kOutputAutoDetect unless set.
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output) const;
    // Opens the output with `maxChannels` channels.
    Result init(int maxChannels, unsigned flags);
    // Why the last init could not open the output device, in the words of the audio library
    // where it gave any; empty after a successful init.
    const char* outputError() const;
    // Feeds the streams and frees the channels whose sounds ended; call every frame.
    Result update();
    // Stops everything, frees all sounds and closes the device; init may be called again.
    Result close();

    // On failure *sound is null.
    Result createSound(const char* path, unsigned mode, Sound** sound);
    Result createStream(const char* path, unsigned mode, Sound** sound);
    // A stream of the piece [startSeconds, startSeconds + lengthSeconds) of the file at
    // `path`, played at `speed` (0.1 to 1.0) with its pitch kept: it lasts lengthSeconds /
    // speed, and its position runs in the stretched time. Silence stands in for what lies
    // before the file's start or past its end. The piece is stretched by a thread of its own;
    // this returns when the stream's first buffers are ready. Replays read the stretched
    // piece kept in memory.
    Result createStretchedStream(const char* path, double startSeconds, double lengthSeconds,
                                 double speed, Sound** sound);
    // Plays `sound` on the channel chosen by `channelIndex` (kChannelFree, kChannelReuse or a
    // channel number), unpaused unless `paused`; *channel is read for kChannelReuse and
    // receives the channel played on (a null handle on failure). A stream plays on one channel
    // at a time: playing it again restarts it from the beginning on the new channel.
    // The sound starts at the next update() or the next isPlaying, getPosition or setPaused
    // call on any channel, together with every other sound played since, so that the stems
    // of a song started one after the other start in the same mixing update.
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result getMasterSoundGroup(SoundGroup** group);

    // Times a stream ran dry before update() fed it (it is restarted where it stopped).
    std::uint64_t underrunCount() const;

  private:
    friend class Channel;
    friend class Sound;
    friend class SoundGroup;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fbz::sound
