/*
 * Turns a result number into a fixed English text by searching a small table, with a fallback text
 * for numbers that are not in it.
 */
#include "platform/sound/sound_result.h"

namespace fbz::sound
{
namespace
{

struct ResultText {
    int result;
    const char* text;
};

// The search compares the stored number, not the position in the table, so the gap between 12 and
// 23 needs no filler rows. A code added to Result without a row here still works, but reads as
// unknown.
constexpr ResultText kResultTexts[] = {
    {kResultOk, "No errors."},
    {kResultBadParameter, "An invalid parameter was passed to this function."},
    {kResultInvalidHandle, "An invalid object handle was used."},
    {kResultUninitialized, "The sound system has not been initialized."},
    {kResultInitialized, "The sound system has already been initialized."},
    {kResultOutputInit, "Error initializing the audio output device."},
    {kResultOutput, "The audio output device reported an error."},
    {kResultChannelAlloc, "Error trying to allocate a channel: all channels are in use."},
    {kResultFileBad, "Error loading file: the file is damaged."},
    {kResultFormat, "Unsupported file or audio format."},
    {kResultMemory, "Not enough memory or resources."},
    {kResultFileRead, "Couldn't read from the file."},
    {kResultNoDriver, "No audio output driver was found."},
    {kResultFileNotFound, "File not found."},
};

} // namespace

const char* errorString(int result)
{
    for (const ResultText& entry : kResultTexts) {
        if (entry.result == result)
            return entry.text;
    }
    // Reached for a number such as 13, which has no row.
    return "Unknown error.";
}

} // namespace fbz::sound
