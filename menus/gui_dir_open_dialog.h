#pragma once
// The song chooser: browses the directory tree (directories only), treats a directory that
// holds a chart (notes.mid or notes.chart) as a song, shows its best scores and ratings, offers the
// instruments and difficulties its chart has, and previews its stems.
#include "menus/dialog_frame.h"
#include "menus/type_to_find.h"

#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbz
{

namespace sound
{
class System;
}
class SongDatabase;
struct Chart;
struct SoundStream;

class GUIDirOpenDialog : public irr::gui::IGUIFileOpenDialog
{
  public:
    // Fills the directory list from the working directory and opens the song database there.
    GUIDirOpenDialog(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                     sound::System* soundSystem);
    ~GUIDirOpenDialog() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void updateAbsolutePosition() override;
    // The chosen song directory, wide; empty before the first choice.
    const wchar_t* getFileName() const override;
    // The chosen song directory; empty before the first choice and after a directory
    // without notes.mid was selected.
    const irr::io::path& getDirectoryName() override;
    // 0 "Very Easy" ... 3 "Hard" for the level box's selected item, -1 otherwise.
    std::int32_t chosenDifficulty() const;
    // 0 guitar, 1 bass: the instrument box's selected index.
    std::int32_t chosenInstrument() const;
    // True while a song directory is chosen.
    bool hasChosenDirectory() const;

    // Refills the list from the working directory.
    void fillDirectoryList();
    // A letter typed while the directory list has the focus (nowMs on a millisecond clock):
    // the selection moves to the first entry whose folder name or song.ini title starts with
    // the letters typed in quick succession. False when the list has no focus or the key is
    // no letter, so the key goes its usual way.
    bool typeIntoList(wchar_t letter, std::uint32_t nowMs);
    // The working directory becomes `folder` (it stays where it was when the folder cannot be
    // entered) and the list shows it: how the game starts the chooser in the last songs folder.
    // A relative `folder` is taken from the folder the list shows.
    void startIn(const char* folder);
    // Plays the song, guitar, bass and drums stems of the chosen directory and enables Mute.
    void startPreview();
    void stopPreview();
    // Shows the chosen song's best scores and ratings as the song database has them now.
    void refreshSongInfo();
    SongDatabase& songDatabase() { return *songDatabase_; }
    // Stores a song's score in a highscore slot (kept when above the best); when the song is
    // the chosen one, its best scores show at once.
    void storeHighscore(const std::string& directory, int slot, std::int32_t score);

    // Controls that the main menu and the tests read.
    irr::gui::IGUIComboBox* levelBox() const { return levelBox_; }
    irr::gui::IGUIComboBox* instrumentBox() const { return instrumentBox_; }
    irr::gui::IGUIComboBox* songRatingBox() const { return songRatingBox_; }
    irr::gui::IGUIComboBox* gamePlayRatingBox() const { return gamePlayRatingBox_; }
    irr::gui::IGUIStaticText* infoText() const { return infoText_; }
    irr::gui::IGUIListBox* directoryList() const { return directoryList_; }
    irr::gui::IGUIStaticText* pathText() const { return pathText_; }
    irr::gui::IGUIButton* okButton() const { return okButton_; }
    irr::gui::IGUIButton* muteButton() const { return muteButton_; }
    irr::gui::IGUIButton* closeButton() const { return closeButton_; }
    // The preview streams that hold a sound: song, guitar, bass, drums in that order.
    std::size_t previewStreamCount() const;

  private:
    enum class Click { Single, Double };

    void buildControls();
    void fitInfoText();
    bool handleGuiEvent(const irr::SEvent::SGUIEvent& event);
    void confirmChoice();
    void selectEntry(Click click);
    void forgetChoice();
    void chooseSong(const irr::io::path& directory, Click click);
    void showRatings(const std::string& directory);
    void inspectChart(const std::string& directory);
    void showSongPanel(const std::string& directory);
    void readRowTitles();
    void fillLevelBox(std::int32_t instrument);
    void storeRating(irr::s32 valueIndex, irr::gui::IGUIComboBox* box);
    void showFolder(const std::string& folder);
    // A folder name or path as the skin's font can show it.
    std::wstring drawable(const std::string& name) const;
    // The path of the directory list's selected entry, as the player walked to it; empty
    // without a selection.
    std::string selectedPath() const;

    std::unique_ptr<SongDatabase> songDatabase_;
    std::unique_ptr<Chart> chart_;
    static constexpr std::size_t kPreviewStemCount = 4;
    std::unique_ptr<SoundStream> preview_[kPreviewStemCount];
    sound::System* soundSystem_;
    irr::io::IFileSystem* fileSystem_ = nullptr;
    // The folder the list shows, by the way the player came (links kept, see chooser_folder.h),
    // and the folder name each row shows.
    std::string folder_;
    std::vector<std::string> listRows_;
    // For typing into the list: each row's folder name, and its song.ini title once read.
    std::vector<std::wstring> rowNames_;
    std::vector<std::wstring> rowTitles_;
    bool rowTitlesRead_ = false;
    TypedPrefix typed_;
    DialogDrag drag_;
    std::int32_t wantedDifficulty_ = 0; // 0 "Very Easy" ... 3 "Hard", the player's last pick
    irr::io::path chosenDirectory_;
    bool cannotPlay_ = false; // the chosen song's panel says why it cannot be played
    std::wstring fileName_;

    irr::gui::IGUIComboBox* levelBox_ = nullptr;
    irr::gui::IGUIComboBox* instrumentBox_ = nullptr;
    irr::gui::IGUIComboBox* songRatingBox_ = nullptr;
    irr::gui::IGUIComboBox* gamePlayRatingBox_ = nullptr;
    irr::gui::IGUIStaticText* infoText_ = nullptr;
    irr::gui::IGUIButton* closeButton_ = nullptr;
    irr::gui::IGUIButton* okButton_ = nullptr;
    irr::gui::IGUIButton* muteButton_ = nullptr;
    irr::gui::IGUIListBox* directoryList_ = nullptr;
    irr::gui::IGUIStaticText* pathText_ = nullptr;
};

} // namespace fbz
