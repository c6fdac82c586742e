/*
 * Keeps a player's streak, level and accuracy as notes are judged, and turns the record into
 * display text, with doubles narrowed to int through one saturating conversion.
 */
#include "gameplay/score.h"

#include <climits>
#include <cmath>
#include <cwchar>

namespace fbz
{

namespace
{

// Score display lines are formatted into buffers of this many wide characters.
constexpr std::size_t kHudLineSize = 1024;

std::wstring formatLine(const wchar_t* format, int a, int b = 0)
{
    wchar_t buffer[kHudLineSize];
    int written = std::swprintf(buffer, kHudLineSize, format, a, b);
    // A negative result means the text did not fit or could not be formatted, so the buffer is not
    // used.
    return written < 0 ? std::wstring() : std::wstring(buffer);
}

} // namespace

void recordHit(ScoreRecord& record)
{
    record.judged += 1;
    record.streak += 1;
    // The level rises by at most one per hit: from level 1, streaks of 10, 20 and 30 give levels
    // 2, 3 and 4.
    if (record.level < kMaxLevel && record.streak >= record.level * kStreakPerLevel)
        record.level += 1;
    if (record.streak > record.bestStreak)
        record.bestStreak = record.streak;
    record.hits += 1;
}

void recordStrumMiss(ScoreRecord& record)
{
    record.streak = 0;
    record.level = 1;
}

void recordPassedNote(ScoreRecord& record)
{
    record.judged += 1;
    recordStrumMiss(record);
}

double sustainPoints(double fromDepth, double toDepth, int level, double speedMultiplier)
{
    // A tail from depth 100 to 40 at level 2 and speed 1.5 earns 60 * 2 / 1.5 = 80 points.
    return (fromDepth - toDepth) * level / speedMultiplier;
}

int truncateToInt(double value)
{
    // NaN would fail both range checks below, and casting it to int is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int accuracyPercent(const ScoreRecord& record)
{
    if (record.judged == 0)
        return 0;
    // The cast avoids integer division; 2 hits of 3 judged give 66.
    return truncateToInt(static_cast<double>(record.hits) / record.judged * 100.0);
}

std::array<std::wstring, 5> hudLines(const ScoreRecord& record, const std::wstring& playerName)
{
    return {playerName.substr(0, kHudLineSize - 1),
            formatLine(L"Score %d", truncateToInt(record.score)),
            formatLine(L"Streak %d(%d)", record.streak, record.bestStreak),
            formatLine(L"Level %d", record.level),
            formatLine(L"Accuracy %d", accuracyPercent(record))};
}

} // namespace fbz
