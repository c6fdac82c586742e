/*
 * Wraps one reason from the sound system in two texts: a single-line narrow string for the log,
 * and a wide string with line breaks for the menu, its reason converted by toWide.
 */
#include "shell/sound_notice.h"

#include "persistence/code_page_text.h"

namespace fbz
{

std::string noSoundLogLine(const std::string& reason)
{
    return "No sound device could be opened (" + reason +
           "). Songs play silently, timed by the system clock; judgement, scores and "
           "highscores work as with sound.";
}

std::wstring noSoundNotice(const std::string& reason)
{
    return L"No sound device could be opened:\n" + toWide(reason.c_str()) +
           L"\n\nSongs play silently at their normal speed; notes, scores and highscores "
           L"count as usual.";
}

} // namespace fbz
