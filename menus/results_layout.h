#pragma once
// Where the results screen's parts lie: a panel centred on a screen of W x H pixels, the
// song's title and figures at its top, the strip of hits and misses under them and, after a
// match, the ranking of every player; Continue at the bottom right, the suggested change of
// audio delay beside it.
#include <irrlicht.h>

#include <cstddef>

namespace fbz
{

constexpr irr::s32 kResultsContinueId = 79;
// The button that applies the suggested change of audio delay; the menu takes its click.
constexpr irr::s32 kResultsAdjustDelayId = 86;

// One row of the ranking, in pixels.
constexpr irr::s32 kRankingRowHeight = 20;
// Columns of the ranking.
constexpr std::size_t kRankingColumnCount = 6;
constexpr const wchar_t* kRankingCaptions[kRankingColumnCount] = {
    L"", L"Player", L"Instrument", L"Score", L"Accuracy", L"Notes"};

struct ResultsLayout {
    irr::core::recti panel; // in the screen
    // The rest in the panel.
    irr::core::recti title;
    irr::core::recti subtitle;
    irr::core::recti scoreLabel;
    irr::core::recti score;
    irr::core::recti bestNote; // "New best!" or the best to beat
    irr::core::recti figures;  // the label and value rows of the local figures
    irr::core::recti stripLabel;
    irr::core::recti strip;
    irr::core::recti stripStart; // "0:00" under the strip's left end
    irr::core::recti stripEnd;   // the song's length under its right end
    irr::core::recti timing;     // the label and value of the hit timing
    irr::core::recti ranking;    // header row, player rows and the band's total; empty alone
    irr::core::recti continueButton;
    irr::core::recti adjustButton; // "Adjust audio delay by +34 ms", left of Continue
    irr::s32 figureRowHeight = 0;
    // Left edge of each ranking column, in the ranking.
    irr::s32 rankingColumns[kRankingColumnCount] = {};
};

// `rankingRows`: player rows the ranking needs (0 alone); a cooperative match adds the total.
ResultsLayout resultsLayout(irr::s32 screenWidth, irr::s32 screenHeight, std::size_t rankingRows,
                            bool bandTotal);

} // namespace fbz
