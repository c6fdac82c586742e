#pragma once

#include "net/score_record.h"

#include <array>
#include <string>

namespace fbz
{

constexpr int kMaxLevel = 4;
constexpr int kStreakPerLevel = 10;

// A judged hit: one more note judged and hit, the streak grows and the level rises by one
// at every kStreakPerLevel notes of streak up to kMaxLevel.
void recordHit(ScoreRecord& record);

// A strum that hit nothing: the streak and level fall back, nothing is judged.
void recordStrumMiss(ScoreRecord& record);

// A note that passed the strike line unhit: judged, and the streak and level fall back.
void recordPassedNote(ScoreRecord& record);

// Points for the part of a held tail between two depths (highway units, from is the
// higher one), at the level in force; dividing by the speed multiplier makes a tail worth
// the same whatever the highway speed.
double sustainPoints(double fromDepth, double toDepth, int level, double speedMultiplier);

// hits / judged x 100 truncated, 0 before anything was judged. Safe for any values a
// peer may report.
int accuracyPercent(const ScoreRecord& record);

// A double truncated toward zero into an int; NaN gives 0, values beyond int saturate.
int truncateToInt(double value);

// The five lines of the score display: name, score, streak (best), level, accuracy.
std::array<std::wstring, 5> hudLines(const ScoreRecord& record, const std::wstring& playerName);

} // namespace fbz
