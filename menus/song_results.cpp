/*
 * Collects the players' results for one song and works out the figures shown for them.
 * startSongResults begins a new song with the expected players, recordResult fills in their
 * reports and forgetPlayer drops those no longer awaited; a change raises `revision`. The
 * functions after these only read. Ranking, winner, total and best-score test all go through
 * truncatedScore, as scoreText does, so they agree with the printed scores.
 */
#include "menus/song_results.h"

#include "charts/song_ini.h"
#include "persistence/code_page_text.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace fbz
{

namespace
{

constexpr std::size_t kFigureSize = 64;
constexpr int kTenthsPerPercent = 10;
constexpr int kSecondsPerMinute = 60;

PlayerResult* findPlayer(SongResults& results, std::uint8_t id)
{
    for (PlayerResult& player : results.players) {
        if (player.id == id)
            return &player;
    }
    return nullptr;
}

// Players who have reported come first; those still awaited follow by id alone, as their records
// hold nothing to compare yet. Equal whole scores are decided by hits, then by the lower id, so
// the order does not depend on who reported first.
bool ranksBefore(const PlayerResult& a, const PlayerResult& b)
{
    if (a.reported != b.reported)
        return a.reported;
    if (!a.reported)
        return a.id < b.id;
    const int scoreA = truncatedScore(a.record.score);
    const int scoreB = truncatedScore(b.record.score);
    if (scoreA != scoreB)
        return scoreA > scoreB;
    if (a.record.hits != b.record.hits)
        return a.record.hits > b.record.hits;
    return a.id < b.id;
}

} // namespace

std::wstring resultsTitle(const std::string& directory)
{
    const SongInfo info = readSongIni(directory);
    if (info.name[0] != '\0')
        return wideFromUtf8(info.name);
    // Slashes at the end are skipped: in "songs/abc/" end is 8 and slash 5, which gives "abc". A
    // path that is empty or all slashes is returned as it is.
    const std::size_t end = directory.find_last_not_of('/');
    if (end == std::string::npos)
        return toWide(directory.c_str());
    const std::size_t slash = directory.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return toWide(directory.substr(start, end + 1 - start).c_str());
}

void startSongResults(SongResults& results, std::wstring title, std::int32_t instrument,
                      std::int32_t difficulty, bool inMatch, bool cooperative,
                      std::vector<PlayerResult> players)
{
    // The reset below would put the count back to its start, so it is read first and keeps rising
    // from song to song.
    const std::uint32_t revision = results.revision + 1;
    results = SongResults{};
    results.title = std::move(title);
    results.instrument = instrument;
    results.difficulty = difficulty;
    results.inMatch = inMatch;
    results.cooperative = cooperative;
    results.players = std::move(players);
    results.revision = revision;
}

// A report from an id that is not listed adds a player, and a second report from the same id
// replaces the first. A name already known is kept over the one passed in.
void recordResult(SongResults& results, std::uint8_t id, const std::wstring& name,
                  const ScoreRecord& record)
{
    PlayerResult* player = findPlayer(results, id);
    if (player == nullptr) {
        results.players.push_back(PlayerResult{});
        player = &results.players.back();
        player->id = id;
    }
    if (player->name.empty())
        player->name = name;
    player->record = record;
    player->reported = true;
    ++results.revision;
}

// Drops a player whose report is still awaited, so that allReported does not wait for it for good.
// A player who has reported keeps the row, and the own player is never removed.
void forgetPlayer(SongResults& results, std::uint8_t id)
{
    const auto waiting = [id](const PlayerResult& player) {
        return player.id == id && !player.reported && !player.own;
    };
    const auto gone = std::remove_if(results.players.begin(), results.players.end(), waiting);
    if (gone == results.players.end())
        return;
    results.players.erase(gone, results.players.end());
    ++results.revision;
}

// Returns positions in `players`, best first, and leaves that list in its own order: scores of 500
// and 900 and one player still awaited give 1, 0, 2. The positions hold only until players are
// added or removed.
std::vector<std::size_t> rankedPlayers(const SongResults& results)
{
    std::vector<std::size_t> order(results.players.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ranksBefore(results.players[a], results.players[b]);
    });
    return order;
}

bool allReported(const SongResults& results)
{
    return std::all_of(results.players.begin(), results.players.end(),
                       [](const PlayerResult& player) { return player.reported; });
}

// `index` is a position in `players`, not a rank. Nobody wins before all reports are in, nor alone
// or in a cooperative match. A tie has several winners: with 900, 900 and 500 the first two both
// win.
bool isWinner(const SongResults& results, std::size_t index)
{
    if (!results.inMatch || results.cooperative || results.players.size() < 2 ||
        !allReported(results) || index >= results.players.size())
        return false;
    int best = truncatedScore(results.players.front().record.score);
    for (const PlayerResult& player : results.players)
        best = std::max(best, truncatedScore(player.record.score));
    return truncatedScore(results.players[index].record.score) == best;
}

std::int64_t bandTotal(const SongResults& results)
{
    std::int64_t total = 0;
    for (const PlayerResult& player : results.players) {
        // Adding the truncated scores makes the total equal the sum of the printed rows.
        if (player.reported)
            total += truncatedScore(player.record.score);
    }
    return total;
}

// Null until the own player has reported. The pointer leads into `players`, so it must not be kept
// across a call that changes the list.
const ScoreRecord* ownRecord(const SongResults& results)
{
    for (const PlayerResult& player : results.players) {
        if (player.own)
            return player.reported ? &player.record : nullptr;
    }
    return nullptr;
}

bool isNewBest(const SongResults& results)
{
    const ScoreRecord* own = ownRecord(results);
    // Equalling the previous best is not a new best.
    return own != nullptr && truncatedScore(own->score) > results.previousBest;
}

std::wstring accuracyText(std::int32_t hits, std::int32_t judged)
{
    long long tenths = 0;
    if (judged > 0 && hits > 0) {
        // A peer's report may claim more hits than notes.
        const double share = std::min(1.0, static_cast<double>(hits) / judged);
        // Rounding down keeps 100.0 for a full set of hits: 1999 of 2000 is 99.95 and shows as
        // 99.9. The tiny addition makes up for products that land just under a whole tenth, as 29
        // of 100 can.
        tenths = static_cast<long long>(std::floor(share * 100.0 * kTenthsPerPercent + 1e-9));
    }
    wchar_t text[kFigureSize];
    std::swprintf(text, kFigureSize, L"%lld.%lld %%", tenths / kTenthsPerPercent,
                  tenths % kTenthsPerPercent);
    return text;
}

std::wstring scoreText(double score)
{
    return std::to_wstring(truncatedScore(score));
}

std::wstring hitTimingFigure(const HitTimingSummary& timing)
{
    if (timing.hits <= 0)
        return {};
    // The sign is judged after rounding: 0.4 is "on time" and -12.6 becomes "13 ms early".
    const long median = std::lround(timing.medianMs);
    const std::wstring when = median == 0  ? L"on time"
                              : median > 0 ? std::to_wstring(median) + L" ms late"
                                           : std::to_wstring(-median) + L" ms early";
    return L"median " + when + L", spread " + std::to_wstring(std::lround(timing.spreadMs)) +
           L" ms (" + std::to_wstring(timing.early) + L" early, " + std::to_wstring(timing.late) +
           L" late)";
}

std::vector<StripBucket> stripBuckets(const std::vector<SongMoment>& moments, double songSeconds,
                                      int count)
{
    if (count < 1)
        return {};
    std::vector<StripBucket> buckets(static_cast<std::size_t>(count));
    // Avoids a division by zero when the song's length is not known.
    const double length = songSeconds > 0.0 ? songSeconds : 1.0;
    for (const SongMoment& moment : moments) {
        const double share = std::max(0.0, static_cast<double>(moment.seconds)) / length;
        // For 100 seconds in 40 buckets, a moment at 25 falls into bucket 10. One at 100 would
        // give 40, past the end, and goes into the last, 39; negative times count in the first.
        const int index = std::min(count - 1, static_cast<int>(share * count));
        buckets[static_cast<std::size_t>(index)].hits += moment.hits;
        buckets[static_cast<std::size_t>(index)].misses += moment.misses;
    }
    return buckets;
}

std::wstring songTimeText(double seconds)
{
    // Fractions are dropped, so 187.9 shows as "3:07"; negative times show as "0:00".
    const long long whole = seconds > 0.0 ? static_cast<long long>(seconds) : 0;
    wchar_t text[kFigureSize];
    std::swprintf(text, kFigureSize, L"%lld:%02lld", whole / kSecondsPerMinute,
                  whole % kSecondsPerMinute);
    return text;
}

} // namespace fbz
