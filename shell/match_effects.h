#pragma once
// What a received frame or a choice in the lobby asks of the game besides the match state,
// and what this machine has of a song, which those operations are given instead of reading
// files themselves.
#include "charts/chart.h"
#include "net/score_record.h"
#include "menus/chat_format.h"
#include "net/messages.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace fbz
{

// What the play loop is told about the match's start.
enum class MatchStart {
    None,
    WaitForGo, // the leader started: the menu ends and the song waits for the server's go
    Go,        // the server's go: every player is set up
};

// An other player's fret button pressed or released on their highway.
struct FretPress {
    std::uint8_t player = 0;
    std::size_t fret = 0;
    bool pressed = false;
};

struct ScoreUpdate {
    std::uint8_t player = 0;
    ScoreRecord record; // its kind byte is the sender's, not the highway's
};

// An other player's end-of-song report for the results screen.
struct ReportedResult {
    std::uint8_t player = 0;
    std::wstring name;
    ScoreRecord record;
};

// Carried out in this order: the chat lines, the messages to the server, the highway and
// results updates, the start; then the lobby window is rebuilt from the state when it was
// touched.
struct MatchEffects {
    std::vector<std::wstring> chat; // whole lines for the lobby's log
    std::vector<Message> replies;
    std::optional<ScoreUpdate> score;
    // In a cooperative song the other instrument's stem is heard while its player streaks.
    std::optional<bool> otherStemAudible;
    std::optional<FretPress> fret;
    std::optional<ReportedResult> result;
    // A player who left: their highway hides and the results stop waiting for them.
    std::optional<std::uint8_t> departed;
    MatchStart start = MatchStart::None;
    // The frames of a running song (scores, frets) change nothing the lobby shows, and come
    // many times a second: the lobby window is not rebuilt for them.
    bool lobbyTouched = true;
};

// A song as this machine has it.
struct LocalSong {
    bool found = false; // in the song database
    // The song.ini title and artist as the lobby names the song, empty without a title.
    std::wstring title;
    // Why the song cannot be played here; null when it can.
    const char* unplayable = nullptr;
    bool available[kInstrumentCount][kDifficultyCount] = {};
};

// The song of a song id, looked up in the song database.
using SongLookup = std::function<LocalSong(std::uint32_t songId)>;

// A line for the lobby's log, built by its format engine from a format of the game's own.
void addChat(MatchEffects& effects, const wchar_t* format,
             std::initializer_list<ChatArg> args = {});
void addByteReply(MatchEffects& effects, MessageId id, std::uint8_t value);
void addIntReply(MatchEffects& effects, MessageId id, std::int32_t value);

} // namespace fbz
