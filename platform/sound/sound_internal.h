#pragma once

// What the sound system's own files share: the decoded or streaming data of a sound and the
// state of the channels, on OpenAL.

#include "platform/sound/channel_clock.h"
#include "platform/sound/device_timeline.h"
#include "platform/sound/ogg_decoder.h"
#include "platform/sound/sound_system.h"
#include "platform/sound/stretched_source.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace fbz::sound
{

// Streams keep this many buffers of kStreamBufferMs each queued, 800 ms in all, so that a
// frame loop that updates only every 300 ms (an inactive window) never lets them run dry.
constexpr int kStreamBuffers = 8;
constexpr int kStreamBufferMs = 100;

class SoundData
{
  public:
    ~SoundData();

    bool stream = false;
    int channels = 0;
    int rate = 0;
    ALenum format = 0;
    // Frames of the whole sound; 0 when a stream's headers do not tell.
    std::int64_t lengthFrames = 0;
    ALuint buffer = 0;                   // the whole sound (not for streams)
    std::unique_ptr<OggDecoder> decoder; // streams only
    // A stretched stream reads from this instead of a decoder (createStretchedStream).
    std::unique_ptr<StretchedSource> stretched;
    // The first buffers of a stream, decoded when it is created, so that starting it only
    // hands them to the device and stems started one after the other start together.
    std::vector<std::int16_t> primed;
    std::int64_t primedFrames = 0;
    bool decoderAfterPrimed = true; // the decoder stands right after the primed frames

    std::size_t streamBufferFrames() const
    {
        return static_cast<std::size_t>(rate) * kStreamBufferMs / 1000;
    }
};

struct ChannelSlot {
    ALuint source = 0;
    std::vector<ALuint> idleBuffers;       // stream buffers not queued on the source
    std::deque<ALuint> queuedBuffers;      // in play order
    std::deque<std::int64_t> queuedFrames; // frames in each queued buffer
    Sound* sound = nullptr;                // null: never used, stopped, or its sound released
    std::uint32_t generation = 0;          // changes whenever a handle to the slot goes stale
    bool ended = false;                    // the sound played to its end (the slot is free)
    bool paused = false;
    bool pendingStart = false;        // played since the last update; starts with the others
    std::int64_t playedFrames = 0;    // frames of stream buffers already played
    std::int64_t primedQueued = 0;    // frames of the primed start already queued
    std::int64_t stretchedQueued = 0; // frames of a stretched stream already queued
    float volume = 1.0f;
    std::int64_t playedFromFrames = 0; // where in its sound the source last began to play
    ChannelClock clock;

    bool active() const { return sound && !ended; }
};

// The silent output mixes this many frames a second, in pieces of at most one stream buffer
// so that streams are fed between them, and catches up at most kSilentCatchUpMs at once: a
// longer pause of the caller counts as time the output stood still, as a device's stream
// that ran dry does.
constexpr int kSilentRate = 44100;
constexpr int kSilentPieceFrames = kSilentRate * kStreamBufferMs / 1000;
constexpr int kSilentCatchUpMs = 2000;

// Opens the machine's default output device. When it cannot be opened, *why receives the
// reason: the library's own words from its log where it wrote any, else its error name.
ALCdevice* openDefaultDevice(std::string* why);
// Whether what the device mixes waits in a buffer before it is heard. OpenAL Soft's null and
// wave outputs play each update the moment it is mixed, yet report as their latency the
// library's guess for a device that keeps all but one of its updates queued (46 ms with its
// defaults): a clock that subtracted it would run that far behind what they play.
bool outputIsBuffered(ALCdevice* device);
// A device of OpenAL Soft that mixes only when the system asks it to (runSilentOutput) and
// plays to nowhere; null when the library cannot make one.
ALCdevice* openSilentDevice();
// Mixes `frames` frames of the silent device into `mix` (resized to fit).
void mixSilent(ALCdevice* device, std::vector<std::int16_t>& mix, int frames);
// The context attributes of a device with `maxChannels` sources of each kind; the silent
// device also needs its mixing format. Ended by 0.
std::vector<ALCint> contextAttributes(int maxChannels, bool silent);

struct System::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool initialized = false;
    OutputType output = kOutputAutoDetect;
    std::string outputError;
    // The silent output: the wall time it started at and the frames it mixed since.
    double silentStartMs = 0;
    std::int64_t silentFrames = 0;
    std::vector<std::int16_t> silentMix;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    float masterVolume = 1.0f;
    std::uint64_t underruns = 0;
    std::vector<ChannelSlot> channels;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<std::int16_t> scratch; // decoding buffer for stream refills
    SoundGroup masterGroup;
    // alGetSourcedvSOFT, when the device offers positions with their latency.
    void (*getSourcedv)(ALuint, ALenum, ALdouble*) = nullptr;
    // The device holds mixed updates before they are heard; false for an output that plays
    // what is mixed at once (see outputIsBuffered).
    bool outputBuffered = true;
    // alcGetInteger64vSOFT, for an output without a buffer whose mixing clock can be read:
    // its timeline then tells how long ago the last update was due.
    LPALCGETINTEGER64VSOFT getDeviceClock = nullptr;
    DeviceTimeline timeline;

    explicit Impl(System* system) : masterGroup(system) {}
    void makeCurrent() const;
    Result openOutput(int maxChannels);
    // The silent output mixes up to now, feeding the streams between its pieces; nothing
    // for a device, which mixes on its own.
    void runSilentOutput();
    ChannelSlot* slotFor(const Channel& channel);
    // Starts `sound` on slot `index` (stopped first), paused or not.
    Result start(int index, Sound* sound, bool paused);
    void stopSlot(ChannelSlot& slot);
    // Starts every channel played since the last call in one go, so that they start in the
    // same mixing update of the device: stems started one after the other stay together.
    void startPending();
    // Feeds a stream's idle buffers from its primed start, then from its decoder.
    void refill(ChannelSlot& slot);
    // Moves a stopped or not yet started source's data to frame `frame` of its sound.
    Result moveTo(ChannelSlot& slot, std::int64_t frame);
    // A stream has nothing left to queue.
    static bool exhausted(const ChannelSlot& slot);
    // Marks the slot ended when its sound played out; restarts a stream that ran dry.
    void service(ChannelSlot& slot);
    // The device's position of the sample being heard, in ms, at wall time *now (moved to
    // the time of the device's reading where it takes one).
    double devicePositionMs(const ChannelSlot& slot, double* now);
    double latencyMs(const ChannelSlot& slot) const;
    // The source's offset being heard, before the device's latency is taken off, and that
    // latency (0 for an output without a buffer), in seconds; *now as for devicePositionMs.
    void sourceOffset(const ChannelSlot& slot, double* now, double* seconds, double* latency);
    // Reads the device's mixing clock into the timeline, where it can be read.
    void readDeviceClock();
    // Notes where the slot's source is about to be told to play from.
    void notePlayFrom(ChannelSlot& slot);
    // An output without a buffer stops a paused source at its last update, which may have
    // been due before the position `shownMs` the channel last reported: the source is moved
    // on to it, so that it goes on where the clock holds (the few milliseconds between, never
    // heard, are left out) and the clock neither steps back nor runs ahead of the sound.
    void skipUnheard(ChannelSlot& slot, double shownMs);
    // The smooth position of the channel's clock, in ms, at most the sound's length.
    double positionMs(ChannelSlot& slot);
};

// Milliseconds of a steady clock.
double nowMs();

} // namespace fbz::sound
