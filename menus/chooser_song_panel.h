#pragma once
// The song chooser's song panel, the right-hand column: the instrument and level boxes
// filled from what the song's chart holds, the player's two ratings, and the best scores
// under the song's song.ini facts or the reason it cannot be played.
#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>

namespace fbz
{

class SongDatabase;
struct Chart;

class ChooserSongPanel
{
  public:
    // Opens the song database in the working directory.
    explicit ChooserSongPanel(irr::io::IFileSystem* fileSystem);
    ~ChooserSongPanel();

    // Adds the labels, boxes and the scores text to `dialog`, in the right-hand column.
    void build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog);
    // The scores text reaches down to `bottom` (dialog coordinates) or no higher than its top.
    void fitInfoText(irr::s32 bottom);

    // Registers the song and fills the panel for it.
    void show(const std::string& directory);
    // Shows the song's best scores and ratings as the song database has them now.
    void showRatings(const std::string& directory);
    // A box the player changed; `highlighted` is the song the list has selected, which a
    // rating belongs to.
    void boxChanged(const irr::gui::IGUIElement* box, const std::string& highlighted);
    // Stores a score in a highscore slot (kept when above the best); `shown` when the panel
    // shows that song, whose best scores then show at once.
    void storeHighscore(const std::string& directory, int slot, std::int32_t score, bool shown);
    // True when the song last shown says in its panel why it cannot be played.
    bool cannotPlay() const { return cannotPlay_; }

    // 0 "Very Easy" ... 3 "Hard" for the level box's selected item, -1 otherwise.
    std::int32_t chosenDifficulty() const;
    // 0 guitar, 1 bass: the instrument box's selected index.
    std::int32_t chosenInstrument() const;

    SongDatabase& songDatabase() { return *songDatabase_; }
    irr::gui::IGUIComboBox* levelBox() const { return levelBox_; }
    irr::gui::IGUIComboBox* instrumentBox() const { return instrumentBox_; }
    irr::gui::IGUIComboBox* songRatingBox() const { return songRatingBox_; }
    irr::gui::IGUIComboBox* gamePlayRatingBox() const { return gamePlayRatingBox_; }
    irr::gui::IGUIStaticText* infoText() const { return infoText_; }

  private:
    void inspectChart(const std::string& directory);
    void showFacts(const std::string& directory);
    void fillLevelBox(std::int32_t instrument);
    void storeRating(irr::s32 valueIndex, const irr::gui::IGUIComboBox* box,
                     const std::string& highlighted);

    std::unique_ptr<SongDatabase> songDatabase_;
    std::unique_ptr<Chart> chart_;
    std::int32_t wantedDifficulty_ = 0; // 0 "Very Easy" ... 3 "Hard", the player's last pick
    bool cannotPlay_ = false;

    irr::gui::IGUIComboBox* levelBox_ = nullptr;
    irr::gui::IGUIComboBox* instrumentBox_ = nullptr;
    irr::gui::IGUIComboBox* songRatingBox_ = nullptr;
    irr::gui::IGUIComboBox* gamePlayRatingBox_ = nullptr;
    irr::gui::IGUIStaticText* infoText_ = nullptr;
};

} // namespace fbz
