#pragma once
// The screen after every song: the song's title, instrument and level, the local player's
// score and figures with the best score to beat, a strip of the hits and misses along the
// song and, after a match, every player's result ranked as the reports arrive. Continue (the
// button, Return or a strum) closes it; the main menu then shows what comes next.
#include "menus/dialog_frame.h"
#include "menus/results_layout.h"
#include "menus/song_results.h"

#include <irrlicht.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace fbz
{

struct GameSettings;

// Colours of the strip: hits in the green fret's colour, misses in the red fret's.
struct ResultsLook {
    irr::video::SColor hit{0xff1ed22d};
    irr::video::SColor miss{0xffe6141e};
    irr::video::SColor highlight{0xffd2691e}; // "New best!" and the winner
    irr::video::ITexture* background = nullptr;
};

class GUIResultsScreen : public irr::gui::IGUIElement
{
  public:
    // Covers the whole of `parent`, hidden. The strum keys and buttons come from `settings`.
    GUIResultsScreen(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                     const GameSettings* settings, const ResultsLook& look);
    ~GUIResultsScreen() override;

    bool OnEvent(const irr::SEvent& event) override;
    // Rebuilds the texts when the results changed since the last frame, then draws.
    void draw() override;

    // Shows `results` (kept by reference: the match messages change them while shown) in
    // front, with the keyboard focus.
    void show(const SongResults& results);
    // Makes the texts from the results now, as a frame would.
    void rebuild();

    // The texts shown, for the tests: title, subtitle, score, best note, the figure values
    // in order, and the ranking's cells row by row.
    const SongResults* results() const { return results_; }
    irr::gui::IGUIStaticText* titleText() const { return title_; }
    irr::gui::IGUIStaticText* subtitleText() const { return subtitle_; }
    irr::gui::IGUIStaticText* scoreText() const { return score_; }
    irr::gui::IGUIStaticText* bestText() const { return best_; }
    const std::vector<irr::gui::IGUIStaticText*>& figureValues() const { return figureValues_; }
    const std::vector<std::vector<irr::gui::IGUIStaticText*>>& rankingCells() const
    {
        return rankingCells_;
    }
    irr::gui::IGUIButton* continueButton() const { return continueButton_; }
    // Shown when the hits suggest a change of audio delay, until it is applied.
    irr::gui::IGUIButton* adjustButton() const { return adjustButton_; }
    irr::gui::IGUIStaticText* timingText() const { return timing_; }
    // The change the adjust button applies; none while it is hidden.
    std::optional<std::int32_t> suggestedDelayChange() const;
    // The change was applied and the audio delay is now `delayMs`: the button gives way to a
    // note that says so.
    void showDelayApplied(std::int32_t delayMs);

  private:
    void clearTexts();
    irr::gui::IGUIStaticText* addText(const std::wstring& text, const irr::core::recti& rect,
                                      irr::gui::IGUIFont* font = nullptr, bool centred = false);
    void buildOwnFigures(const ResultsLayout& at);
    void buildRanking(const ResultsLayout& at);
    void buildHitTiming(const ResultsLayout& at);
    void drawStrip();
    bool isContinueInput(const irr::SEvent& event) const;
    // Hides the screen and posts the continue click to the parent.
    void finish();

    const GameSettings* settings_;
    ResultsLook look_;
    const SongResults* results_ = nullptr;
    std::uint32_t shownRevision_ = 0;
    ResultsLayout layout_;
    irr::gui::IGUIElement* panel_ = nullptr;
    irr::gui::IGUIButton* continueButton_ = nullptr;
    irr::gui::IGUIButton* adjustButton_ = nullptr;
    irr::gui::IGUIStaticText* timing_ = nullptr;
    std::optional<std::int32_t> appliedDelayMs_; // the delay set by the button, for these results
    std::vector<irr::gui::IGUIElement*> texts_;
    irr::gui::IGUIStaticText* title_ = nullptr;
    irr::gui::IGUIStaticText* subtitle_ = nullptr;
    irr::gui::IGUIStaticText* score_ = nullptr;
    irr::gui::IGUIStaticText* best_ = nullptr;
    std::vector<irr::gui::IGUIStaticText*> figureValues_;
    std::vector<std::vector<irr::gui::IGUIStaticText*>> rankingCells_;
    std::chrono::steady_clock::time_point shownAt_;
};

} // namespace fbz
