#pragma once
// Where a player clicks on the game's main menu and song chooser: the centres of their
// controls, from the layouts of those windows, for a game window of a given width.
namespace fbz::xdriver
{

struct Place {
    int x;
    int y;
};

// The main menu's button panel at (5, 5); its buttons are 140 x 20, 10 pixels apart.
constexpr Place kSingleplayerButton{80, 20};
constexpr Place kMultiplayerButton{80, 50};
constexpr Place kQuitButton{80, 110};
constexpr Place kPanelBackground{80, 35}; // between the first two buttons

// In the results panel's title bar, near its left end, where the bar has this colour with
// the game's theme.
constexpr Place kResultsCaptionProbe{6, 4};
constexpr unsigned long kResultsCaptionColor = 0xAF501A;

// The directory list's rows are this many pixels apart.
constexpr int kListRowHeight = 18;
// An open combo box lists its items under it, one row this tall each.
constexpr int kComboRowHeight = 18;

// The song chooser at (W - 340, 10)-(W - 10, H - 20).
struct ChooserPlaces {
    int left;
    int top;
    Place okButton;
    Place caption;
    Place levelBox;
    Place instrumentBox;
    // A row of the directory list: row 0 is "..", the folders follow.
    constexpr Place entry(int row) const { return {left + 60, top + 64 + kListRowHeight * row}; }
    // Right of the names on the same row: its colour changes when the row is selected.
    constexpr Place entryMargin(int row) const { return {left + 180, entry(row).y}; }

    // Practice, left of OK, opens the practice panel over the list at (left + 10, top + 55).
    constexpr Place practiceButton() const { return {okButton.x - 75, okButton.y}; }
    constexpr Place practiceCaption() const { return {left + 150, top + 63}; }
    // A row of the panel's section list, from its first.
    constexpr Place practiceSection(int row) const
    {
        return {left + 80, top + 110 + kListRowHeight * row};
    }
    // The speed buttons, 50 % to 100 % from the left.
    constexpr Place practiceSpeed(int index) const { return {left + 47 + 59 * index, top + 255}; }
    constexpr Place practiceStart() const { return {left + 204, top + 283}; }
};

constexpr ChooserPlaces chooserPlaces(int windowWidth)
{
    constexpr int kRightMargin = 340;
    constexpr int kTop = 10;
    constexpr int kWidth = 330;
    const int left = windowWidth - kRightMargin;
    return {left,
            kTop,
            {left + kWidth - 45, kTop + 40},
            {left + 150, kTop + 8},
            {left + 285, kTop + 85},
            {left + 285, kTop + 125}};
}

} // namespace fbz::xdriver
