#pragma once
// The song chooser: browses the directory tree (directories only), treats a directory that
// holds a chart (notes.mid or notes.chart) as a song, shows its best scores and ratings, offers the
// instruments and difficulties its chart has, and previews its stems. The window ties its
// three parts together: the folder browser, the song panel and the preview player.
#include "charts/section_markers.h"
#include "menus/chooser_browser.h"
#include "menus/chooser_preview.h"
#include "menus/chooser_song_panel.h"
#include "menus/dialog_frame.h"

#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbz
{

class GUIPracticePanel;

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
    std::int32_t chosenDifficulty() const { return panel_.chosenDifficulty(); }
    // 0 guitar, 1 bass: the instrument box's selected index.
    std::int32_t chosenInstrument() const { return panel_.chosenInstrument(); }
    // True while a song directory is chosen.
    bool hasChosenDirectory() const { return !chosenDirectory_.empty(); }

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
    void startPreview() { preview_.start(chosenDirectory_.c_str()); }
    void stopPreview() { preview_.stop(); }
    // Shows the chosen song's best scores and ratings as the song database has them now.
    void refreshSongInfo();
    SongDatabase& songDatabase() { return panel_.songDatabase(); }
    // Stores a song's score in a highscore slot (kept when above the best); when the song is
    // the chosen one, its best scores show at once.
    void storeHighscore(const std::string& directory, int slot, std::int32_t score);

    // Controls that the main menu and the tests read.
    irr::gui::IGUIComboBox* levelBox() const { return panel_.levelBox(); }
    irr::gui::IGUIComboBox* instrumentBox() const { return panel_.instrumentBox(); }
    irr::gui::IGUIComboBox* songRatingBox() const { return panel_.songRatingBox(); }
    irr::gui::IGUIComboBox* gamePlayRatingBox() const { return panel_.gamePlayRatingBox(); }
    irr::gui::IGUIStaticText* infoText() const { return panel_.infoText(); }
    irr::gui::IGUIListBox* directoryList() const { return browser_.list(); }
    irr::gui::IGUIStaticText* pathText() const { return browser_.pathText(); }
    irr::gui::IGUIButton* okButton() const { return okButton_; }
    irr::gui::IGUIButton* practiceButton() const { return practiceButton_; }
    GUIPracticePanel* practicePanel() const { return practicePanel_; }
    // What the last confirmed choice practises: inactive after OK, the panel's choice after
    // its Start.
    const PracticeChoice& practiceChoice() const { return practiceChoice_; }
    irr::gui::IGUIButton* muteButton() const { return preview_.muteButton(); }
    irr::gui::IGUIButton* closeButton() const { return closeButton_; }
    // The preview streams that hold a sound: song, guitar, bass, drums in that order.
    std::size_t previewStreamCount() const { return preview_.streamCount(); }
    const ChooserPreview& preview() const { return preview_; }

  private:
    enum class Click { Single, Double };

    void buildButtons();
    void fitInfoText();
    bool handleGuiEvent(const irr::SEvent::SGUIEvent& event);
    void confirmChoice();
    void openPracticePanel();
    void selectEntry(Click click);
    void forgetChoice();
    void chooseSong(const irr::io::path& directory, Click click);

    irr::io::IFileSystem* fileSystem_ = nullptr;
    ChooserSongPanel panel_;
    ChooserBrowser browser_;
    ChooserPreview preview_;
    DialogDrag drag_;
    irr::io::path chosenDirectory_;
    std::wstring fileName_;
    irr::gui::IGUIButton* closeButton_ = nullptr;
    irr::gui::IGUIButton* okButton_ = nullptr;
    irr::gui::IGUIButton* practiceButton_ = nullptr;
    GUIPracticePanel* practicePanel_ = nullptr; // over the folder list while it is open
    PracticeChoice practiceChoice_;
};

} // namespace fbz
