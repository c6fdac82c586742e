// Feeds config.xml bytes to the settings loader.
#include "persistence/game_settings.h"

#include <irrlicht.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

irr::IrrlichtDevice* nullDevice()
{
    // Built on the first call and kept for the whole run, so later inputs don't pay for a new
    // engine device.
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(parameters);
    }();
    return device;
}

const std::string& inputPath()
{
    // The process id keeps fuzzing processes that run side by side from overwriting each other's
    // file.
    static const std::string path = "/tmp/fbz_settings_fuzz_" + std::to_string(getpid()) + ".xml";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    fbz::GameSettings settings;
    // Bytes that neither the defaults nor the loader set are zero instead of stack leftovers, so a
    // result depends on the input alone.
    std::memset(&settings, 0, sizeof(settings));
    fbz::setDefaults(settings);
    fbz::loadSettings(nullDevice(), settings, inputPath().c_str());
    // Removed at once, so a run leaves no file behind, not even when the next input crashes.
    std::remove(inputPath().c_str());
    // A length equal to the array's size already means that no terminator lies inside the field.
    if (std::strlen(settings.playerName) >= sizeof(settings.playerName) ||
        std::strlen(settings.serverAddress) >= sizeof(settings.serverAddress))
        __builtin_trap();
    return 0;
}
