/*
 * Opens and closes the OpenAL output, loads sounds and hands them to channels. init() builds the
 * device, the context and a fixed array of slots; the create functions fill a SoundData and store
 * it in a Sound that the system owns; playSound() picks a slot and returns a handle carrying the
 * slot's generation. After that, sound depends on regular update() calls, which start pending
 * channels, feed streams and, for the silent output, do the mixing itself. Slots, sounds and
 * output state are shared through Impl, and close() takes them down in reverse order of
 * dependence.
 */
#include "platform/sound/sound_internal.h"

#include <AL/alext.h>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace fbz::sound
{
namespace
{

constexpr int kMaxChannels = 256;
// A sound loaded whole may take at most this much memory (a 20-minute stereo song takes 210 MB).
constexpr std::size_t kMaxSampleBytes = 256u << 20;
constexpr std::size_t kDecodeChunkFrames = 4096;

// The names in a double-null-terminated ALC device list.
std::vector<const char*> deviceNames()
{
    std::vector<const char*> names;
    const char* list = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                           ? alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER)
                           : alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    // The list is names laid end to end, closed by an empty one: "A\0B\0\0" gives two entries. The
    // pointers lead into the library's own string, so they are for immediate use. A null list
    // gives no names.
    while (list && *list) {
        names.push_back(list);
        list += std::strlen(list) + 1;
    }
    return names;
}

// Decodes into a growing vector, one chunk at a time, until a read returns 0 frames, then copies
// the result into one OpenAL buffer. The caller must have set channels, rate and format already.
Result decodeWhole(OggDecoder& decoder, SoundData& data)
{
    std::vector<std::int16_t> samples;
    const std::size_t frameBytes = static_cast<std::size_t>(data.channels) * sizeof(std::int16_t);
    for (;;) {
        const std::size_t have = samples.size();
        // Tested before growing, with a full chunk added, so the vector never exceeds the limit.
        // For stereo at 4 bytes a frame the limit is 67108864 frames, and the longest sound that
        // passes is one chunk shorter, 67104768 frames, about 25 minutes at 44100 Hz.
        if ((have / data.channels + kDecodeChunkFrames) * frameBytes > kMaxSampleBytes)
            return kResultMemory;
        samples.resize(have + kDecodeChunkFrames * data.channels);
        const std::size_t frames = decoder.read(samples.data() + have, kDecodeChunkFrames);
        // Cuts off the part of the chunk that the decoder did not fill, so the next read continues
        // right behind the last sample.
        samples.resize(have + frames * data.channels);
        if (frames == 0)
            break;
    }
    data.lengthFrames = static_cast<std::int64_t>(samples.size() / data.channels);
    // OpenAL keeps an error until it is read; clearing it here makes the checks below speak only
    // for the calls next to them.
    alGetError();
    alGenBuffers(1, &data.buffer);
    if (alGetError() != AL_NO_ERROR) {
        // Zero keeps the destructor from deleting a name that was never made. If the upload below
        // fails instead, the name stays and the destructor frees it.
        data.buffer = 0;
        return kResultMemory;
    }
    alBufferData(data.buffer, data.format, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), data.rate);
    return alGetError() == AL_NO_ERROR ? kResultOk : kResultMemory;
}

} // namespace

double nowMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so differences between two
    // readings can be used as elapsed time.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

SoundData::~SoundData()
{
    // OpenAL refuses to delete a buffer that a source still uses, so release() and close() stop
    // the slots before the sound is destroyed.
    if (buffer)
        alDeleteBuffers(1, &buffer);
}

Sound::Sound(System* system, std::unique_ptr<SoundData> data)
    : system_(system), data_(std::move(data))
{
}

Sound::~Sound() = default;

bool Sound::isStream() const
{
    return data_->stream;
}

Result Sound::getLength(unsigned* length, TimeUnit unit) const
{
    if (!length)
        return kResultBadParameter;
    const std::int64_t frames = data_->lengthFrames;
    // A frame count too large for 32 bits is capped rather than wrapped. Milliseconds are rounded
    // down: 100 frames at 44100 Hz give 2. A stream of unknown length reports 0 with a success
    // code.
    if (unit == kTimeUnitPcm)
        *length = static_cast<unsigned>(std::min<std::int64_t>(frames, UINT32_MAX));
    else if (unit == kTimeUnitMs)
        *length = static_cast<unsigned>(frames * 1000 / data_->rate);
    else
        return kResultBadParameter;
    return kResultOk;
}

Result Sound::release()
{
    System::Impl& impl = *system_->impl_;
    impl.makeCurrent();
    // More than one slot can be playing a sound loaded whole, so the search does not end at the
    // first match.
    for (ChannelSlot& slot : impl.channels) {
        if (slot.sound == this)
            impl.stopSlot(slot);
    }
    auto owned = std::find_if(impl.sounds.begin(), impl.sounds.end(),
                              [this](const std::unique_ptr<Sound>& s) { return s.get() == this; });
    if (owned == impl.sounds.end())
        return kResultInvalidHandle;
    // The vector holds the only owner, so this object is gone after the erase and no member may be
    // used below.
    impl.sounds.erase(owned); // destroys this
    return kResultOk;
}

Result SoundGroup::setVolume(float volume)
{
    System::Impl& impl = *system_->impl_;
    if (!impl.initialized)
        return kResultUninitialized;
    impl.makeCurrent();
    // The value is kept as well as applied, because the gain belongs to the context's listener:
    // close() leaves masterVolume alone and the next init() sets it on the new context.
    impl.masterVolume = std::clamp(volume, 0.0f, 1.0f);
    alListenerf(AL_GAIN, impl.masterVolume);
    return kResultOk;
}

void System::Impl::makeCurrent() const
{
    // OpenAL calls act on the current context, so the public functions that touch sources or
    // buffers come through here first. Before init() there is no context and this does nothing.
    if (context && alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
}

System::System() : impl_(std::make_unique<Impl>(this)) {}

System::~System()
{
    close();
}

Result System::getDriverCaps(int driver, unsigned* caps, SpeakerMode* speakerMode) const
{
    const std::size_t count = deviceNames().size();
    if (count == 0)
        return kResultNoDriver;
    if (driver < 0 || static_cast<std::size_t>(driver) >= count)
        return kResultBadParameter;
    if (caps)
        *caps = kCapsNone;
    // OpenAL Soft does not tell a device's layout before it is opened; it mixes for the
    // layout of its own configuration, which is stereo unless set otherwise.
    if (speakerMode)
        *speakerMode = kSpeakerModeStereo;
    return kResultOk;
}

Result System::setSpeakerMode(SpeakerMode mode)
{
    if (impl_->initialized)
        return kResultInitialized;
    // Modes are accepted as a range, which holds only while the enum keeps its values in order
    // between these two.
    if (mode < kSpeakerModeRaw || mode > kSpeakerMode7Point1)
        return kResultBadParameter;
    impl_->speakerMode = mode;
    return kResultOk;
}

Result System::getSpeakerMode(SpeakerMode* mode) const
{
    if (!mode)
        return kResultBadParameter;
    *mode = impl_->speakerMode;
    return kResultOk;
}

Result System::setOutput(OutputType output)
{
    if (impl_->initialized)
        return kResultInitialized;
    if (output != kOutputAutoDetect && output != kOutputNoSound)
        return kResultBadParameter;
    impl_->output = output;
    return kResultOk;
}

Result System::getOutput(OutputType* output) const
{
    if (!output)
        return kResultBadParameter;
    *output = impl_->output;
    return kResultOk;
}

const char* System::outputError() const
{
    return impl_->outputError.c_str();
}

// A failure may leave the device, or the device and a context, set in Impl; init() then calls
// close() to free them.
Result System::Impl::openOutput(int maxChannels)
{
    const bool silent = output == kOutputNoSound;
    outputError.clear();
    device = silent ? openSilentDevice() : openDefaultDevice(&outputError);
    if (!device) {
        if (silent)
            outputError = "OpenAL cannot mix without a device";
        return kResultOutputInit;
    }
    const std::vector<ALCint> attributes = contextAttributes(maxChannels, silent);
    context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        outputError = std::string("OpenAL could not use the device (") +
                      alcGetString(device, alcGetError(device)) + ")";
        return kResultOutputInit;
    }
    // The silent output counts as buffered without being asked, which also keeps init() from
    // looking up the device clock for it.
    outputBuffered = silent || outputIsBuffered(device);
    // These two form a pair: runSilentOutput() compares the time since the start with the frames
    // mixed since, so both must be reset together.
    silentStartMs = nowMs();
    silentFrames = 0;
    return kResultOk;
}

Result System::init(int maxChannels, unsigned flags)
{
    // Streams are always fed from update(): the flag that asks for it is the only one known.
    if (impl_->initialized)
        return kResultInitialized;
    if (maxChannels < 1 || maxChannels > kMaxChannels || (flags & ~kInitStreamFromUpdate) != 0)
        return kResultBadParameter;
    Impl& impl = *impl_;
    const Result opened = impl.openOutput(maxChannels);
    if (opened != kResultOk) {
        // close() empties outputError, so the reason is copied first and put back afterwards.
        const std::string why = impl.outputError;
        close();
        impl.outputError = why;
        return opened;
    }
    alGetError();
    impl.channels.resize(static_cast<std::size_t>(maxChannels));
    for (ChannelSlot& slot : impl.channels) {
        alGenSources(1, &slot.source);
        slot.idleBuffers.resize(kStreamBuffers);
        alGenBuffers(kStreamBuffers, slot.idleBuffers.data());
        // One check covers both the source and its buffers. Slots not yet reached hold source 0
        // and no buffers, which close() skips, so it can undo a half-built array. It also clears
        // that array, so the loop must be left at once.
        if (alGetError() != AL_NO_ERROR) {
            close();
            impl.outputError = "OpenAL could not make the channels";
            return kResultOutputInit;
        }
        // Plain playback: no distance attenuation, no panning.
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(slot.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(slot.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (alIsExtensionPresent("AL_SOFT_source_latency"))
        impl.getSourcedv = reinterpret_cast<void (*)(ALuint, ALenum, ALdouble*)>(
            alGetProcAddress("alGetSourcedvSOFT"));
    // The device clock is looked up only where source offsets can be read with their latency and
    // the output has no buffer; otherwise the pointer stays null.
    if (impl.getSourcedv && !impl.outputBuffered &&
        alcIsExtensionPresent(impl.device, "ALC_SOFT_device_clock"))
        impl.getDeviceClock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
            alcGetProcAddress(impl.device, "alcGetInteger64vSOFT"));
    // Readings from a device opened earlier do not apply to this one.
    impl.timeline = DeviceTimeline{};
    alListenerf(AL_GAIN, impl.masterVolume);
    impl.initialized = true;
    return kResultOk;
}

void System::Impl::runSilentOutput()
{
    if (!initialized || output != kOutputNoSound)
        return;
    // Counted from the start rather than added up per call, so rounding errors do not accumulate.
    // After 500 ms 22050 frames are due; if none are mixed yet, they are done in five pieces of
    // 4410.
    const std::int64_t due =
        static_cast<std::int64_t>((nowMs() - silentStartMs) * kSilentRate / 1000.0);
    constexpr std::int64_t kCatchUpFrames =
        static_cast<std::int64_t>(kSilentRate) * kSilentCatchUpMs / 1000;
    // Skips what lies beyond the 88200 frames of catch-up. After a 5 second gap 220500 frames are
    // due: the count jumps ahead by 132300 and the remaining two seconds are mixed in 20 pieces.
    if (due - silentFrames > kCatchUpFrames)
        silentFrames = due - kCatchUpFrames;
    while (silentFrames < due) {
        const int frames =
            static_cast<int>(std::min<std::int64_t>(due - silentFrames, kSilentPieceFrames));
        mixSilent(device, silentMix, frames);
        silentFrames += frames;
        // A catch-up can be 2000 ms long while a stream queues only 800 ms, so streams are
        // refilled after each piece. Sounds loaded whole need no feeding and wait for the loop in
        // update().
        for (ChannelSlot& slot : channels) {
            if (slot.active() && slot.sound->data_->stream)
                service(slot);
        }
    }
}

// Also serves as the clean-up for a failed init() and for the destructor, so it copes with any
// part being absent and may be called twice. Sounds still loaded are destroyed, which leaves the
// callers' Sound pointers dangling.
Result System::close()
{
    Impl& impl = *impl_;
    impl.makeCurrent();
    // Sources must let go of their buffers before the sounds, and then the stream buffers, can be
    // deleted. The context has to outlive these deletions.
    for (ChannelSlot& slot : impl.channels)
        impl.stopSlot(slot);
    impl.sounds.clear();
    for (ChannelSlot& slot : impl.channels) {
        if (slot.source)
            alDeleteSources(1, &slot.source);
        for (ALuint buffer : slot.idleBuffers) {
            if (buffer)
                alDeleteBuffers(1, &buffer);
        }
    }
    impl.channels.clear();
    if (impl.context) {
        // A context must not be current when it is destroyed, and a device can be closed only once
        // its contexts are gone.
        if (alcGetCurrentContext() == impl.context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl.context);
        impl.context = nullptr;
    }
    if (impl.device) {
        alcCloseDevice(impl.device);
        impl.device = nullptr;
    }
    impl.initialized = false;
    impl.getSourcedv = nullptr;
    impl.getDeviceClock = nullptr;
    impl.outputError.clear();
    return kResultOk;
}

Result System::update()
{
    if (!impl_->initialized)
        return kResultUninitialized;
    impl_->makeCurrent();
    // The silent output first mixes the time already past; sounds played since the last call start
    // after that, so they are not placed in time that is over.
    impl_->runSilentOutput();
    // Read every frame, so the device's timeline is known before a sound starts.
    impl_->readDeviceClock();
    impl_->startPending();
    for (ChannelSlot& slot : impl_->channels) {
        if (slot.active())
            impl_->service(slot);
    }
    return kResultOk;
}

Result System::createSound(const char* path, unsigned mode, Sound** sound)
{
    // From here on the caller's pointer is null unless the call succeeds, so it never keeps an
    // older sound's address after a failure.
    if (!sound)
        return kResultBadParameter;
    *sound = nullptr;
    if (!impl_->initialized)
        return kResultUninitialized;
    impl_->makeCurrent();
    // Owned locally until the Sound is made, so each early return frees the decoder and any
    // buffer.
    auto data = std::make_unique<SoundData>();
    data->decoder = std::make_unique<OggDecoder>();
    const Result opened = data->decoder->open(path);
    if (opened != kResultOk)
        return opened;
    data->channels = data->decoder->channels();
    data->rate = data->decoder->rate();
    data->format = data->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    data->stream = (mode & kModeCreateStream) != 0;
    if (data->stream) {
        data->lengthFrames = data->decoder->totalFrames();
        // At 44100 Hz this is 8 times 4410, so 35280 frames or 800 ms, enough to fill the whole
        // queue of a channel.
        const std::size_t frames = data->streamBufferFrames() * kStreamBuffers;
        data->primed.resize(frames * static_cast<std::size_t>(data->channels));
        data->primedFrames =
            static_cast<std::int64_t>(data->decoder->read(data->primed.data(), frames));
        // A sound shorter than that fills only part of the space; the vector is cut to the frames
        // really read.
        data->primed.resize(static_cast<std::size_t>(data->primedFrames) *
                            static_cast<std::size_t>(data->channels));
    } else {
        const Result decoded = decodeWhole(*data->decoder, *data);
        if (decoded != kResultOk)
            return decoded;
        // The samples are in the OpenAL buffer now, so the decoder is no longer needed. A stream
        // keeps its decoder for the rest of the sound.
        data->decoder.reset();
    }
    // The system owns the sound; the pointer handed out is valid until release() or close().
    impl_->sounds.push_back(std::unique_ptr<Sound>(new Sound(this, std::move(data))));
    *sound = impl_->sounds.back().get();
    return kResultOk;
}

Result System::createStream(const char* path, unsigned mode, Sound** sound)
{
    // The sample flag is removed and the stream flag forced, so the caller's mode cannot turn this
    // into a whole load.
    return createSound(path, (mode & ~kModeCreateSample) | kModeCreateStream, sound);
}

Result System::createStretchedStream(const char* path, double startSeconds, double lengthSeconds,
                                     double speed, Sound** sound)
{
    if (!sound)
        return kResultBadParameter;
    *sound = nullptr;
    if (!impl_->initialized)
        return kResultUninitialized;
    impl_->makeCurrent();
    auto data = std::make_unique<SoundData>();
    data->stretched = std::make_unique<StretchedSource>();
    const Result opened = data->stretched->open(path, startSeconds, lengthSeconds, speed);
    if (opened != kResultOk)
        return opened;
    data->stream = true;
    data->channels = data->stretched->channels();
    data->rate = data->stretched->rate();
    data->format = data->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    data->lengthFrames = data->stretched->totalFrames();
    // Given the frames of a full queue, the amount createSound() decodes ahead for a plain stream.
    // Here primed stays empty and the frames remain with the stretched source.
    data->stretched->waitFor(static_cast<std::int64_t>(data->streamBufferFrames()) *
                             kStreamBuffers);
    impl_->sounds.push_back(std::unique_ptr<Sound>(new Sound(this, std::move(data))));
    *sound = impl_->sounds.back().get();
    return kResultOk;
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel* channel)
{
    if (!sound || !channel)
        return kResultBadParameter;
    Impl& impl = *impl_;
    // Copied before the handle is cleared, because reuse needs the old one. A failure after this
    // point leaves the caller with an empty handle.
    const Channel reused = *channel;
    *channel = Channel();
    if (!impl.initialized)
        return kResultUninitialized;
    if (sound->system_ != this)
        return kResultInvalidHandle;
    impl.makeCurrent();
    int index = -1;
    // An explicit index is taken even if that channel is busy; start() stops it first.
    if (channelIndex >= 0) {
        if (static_cast<std::size_t>(channelIndex) >= impl.channels.size())
            return kResultBadParameter;
        index = channelIndex;
    } else if (channelIndex == kChannelReuse && impl.slotFor(reused)) {
        index = reused.index_;
    } else if (channelIndex == kChannelFree || channelIndex == kChannelReuse) {
        // A stream plays on one channel only; it restarts on the channel it already holds.
        for (std::size_t i = 0; i < impl.channels.size() && index < 0; ++i) {
            // With a stream active on slot 2 and slot 0 free, this picks 2 and the next loop is
            // skipped. A stream has one decoder with one position, which two channels could not
            // share.
            if (impl.channels[i].sound == sound && sound->isStream() && impl.channels[i].active())
                index = static_cast<int>(i);
        }
        for (std::size_t i = 0; i < impl.channels.size() && index < 0; ++i) {
            // The lowest inactive slot is taken; one whose sound has ended counts as free.
            if (!impl.channels[i].active())
                index = static_cast<int>(i);
        }
        if (index < 0)
            return kResultChannelAlloc;
    } else {
        return kResultBadParameter;
    }
    const Result started = impl.start(index, sound, paused);
    if (started != kResultOk)
        return started;
    // The generation is read after start(), since stopping the slot's former sound can change it
    // and a handle made earlier would be stale.
    ChannelSlot& slot = impl.channels[static_cast<std::size_t>(index)];
    *channel = Channel(this, index, slot.generation);
    return kResultOk;
}

Result System::getMasterSoundGroup(SoundGroup** group)
{
    if (!group)
        return kResultBadParameter;
    *group = &impl_->masterGroup;
    return kResultOk;
}

std::uint64_t System::underrunCount() const
{
    // Neither init() nor close() resets the count, so it carries on when the output is reopened.
    return impl_->underruns;
}

} // namespace fbz::sound
