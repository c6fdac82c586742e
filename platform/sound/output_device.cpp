#include "platform/sound/sound_internal.h"

#include <AL/alext.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace fbz::sound
{
namespace
{

// The reason shown for a device is cut to this many characters.
constexpr std::size_t kMaxReasonLength = 200;
// OpenAL Soft marks its error lines so.
constexpr const char* kErrorMark = "(EE) ";
// The device names of OpenAL Soft's null and wave outputs.
constexpr const char* kNullOutputName = "No Output";
constexpr const char* kWaveOutputName = "Wave File Writer";

// Standard error, caught in a temporary file from construction until caught() is called.
class CaughtStandardError
{
  public:
    CaughtStandardError()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~CaughtStandardError() { caught(); }
    CaughtStandardError(const CaughtStandardError&) = delete;
    CaughtStandardError& operator=(const CaughtStandardError&) = delete;

    // Standard error is given back; the text written meanwhile is returned.
    std::string caught()
    {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char piece[512];
            std::size_t got = 0;
            while ((got = std::fread(piece, 1, sizeof piece, file_)) > 0)
                text.append(piece, got);
        }
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        return text;
    }

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// The last error line of OpenAL Soft's log that tells about the device (not its clean-up
// notes), without its marks and the name of the function that wrote it.
std::string reasonInLog(const std::string& log)
{
    std::string reason;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        const std::size_t mark = line.find(kErrorMark);
        if (mark == std::string::npos || line.find("alc_cleanup") != std::string::npos)
            continue;
        reason = line.substr(mark + std::strlen(kErrorMark));
        const std::size_t colon = reason.find(": ");
        if (colon != std::string::npos && reason.find(' ') > colon)
            reason.erase(0, colon + 2);
    }
    if (reason.size() > kMaxReasonLength)
        reason.resize(kMaxReasonLength);
    return reason;
}

template <typename Function> Function extension(const char* name)
{
    return reinterpret_cast<Function>(alcGetProcAddress(nullptr, name));
}

} // namespace

ALCdevice* openDefaultDevice(std::string* why)
{
    // OpenAL tells why a device failed only in its log, on standard error, which the game
    // keeps in its own log: the text is caught around the open and written on unchanged.
    CaughtStandardError capture;
    ALCdevice* device = alcOpenDevice(nullptr);
    const ALCenum error = alcGetError(nullptr);
    const std::string log = capture.caught();
    std::fputs(log.c_str(), stderr);
    if (!device && why) {
        *why = reasonInLog(log);
        if (why->empty())
            *why = std::string("OpenAL could not open the default device (") +
                   alcGetString(nullptr, error) + ")";
    }
    return device;
}

bool outputIsBuffered(ALCdevice* device)
{
    // The backend's own device name; the plain specifier names only the library.
    const char* name = alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT")
                           ? alcGetString(device, ALC_ALL_DEVICES_SPECIFIER)
                           : alcGetString(device, ALC_DEVICE_SPECIFIER);
    if (name == nullptr)
        return true;
    for (const char* unbuffered : {kNullOutputName, kWaveOutputName}) {
        if (std::strcmp(name, unbuffered) == 0)
            return false;
    }
    return true;
}

ALCdevice* openSilentDevice()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    const auto open = extension<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
    return open ? open(nullptr) : nullptr;
}

void mixSilent(ALCdevice* device, std::vector<std::int16_t>& mix, int frames)
{
    static const auto render = extension<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
    constexpr int kStereo = 2;
    mix.resize(static_cast<std::size_t>(frames) * kStereo);
    if (render)
        render(device, mix.data(), frames);
}

std::vector<ALCint> contextAttributes(int maxChannels, bool silent)
{
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES, maxChannels, ALC_STEREO_SOURCES,
                                      maxChannels};
    if (silent)
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                           ALC_SHORT_SOFT, ALC_FREQUENCY, kSilentRate});
    attributes.push_back(0);
    return attributes;
}

} // namespace fbz::sound
