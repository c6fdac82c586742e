#pragma once
// The song chooser: browses the directory tree (directories only), treats a directory that
// holds a notes.mid as a song, shows its best scores and ratings, offers the instruments and
// difficulties its chart has, and previews its stems.
#include "menus/dialog_frame.h"

#include <irrlicht.h>

#include <cstdint>
#include <memory>
#include <string>

namespace fbz
{

namespace sound
{
class System;
}
class SongDatabase;

class GUIDirOpenDialog : public irr::gui::IGUIFileOpenDialog
{
  public:
    // Fills the directory list from the working directory and opens the song database there.
    GUIDirOpenDialog(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                     sound::System* soundSystem);
    ~GUIDirOpenDialog() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    // The chosen song directory, wide; empty before the first choice.
    const wchar_t* getFileName() const override;
    // The chosen song directory; null before the first choice, empty after a directory
    // without notes.mid was selected.
    const irr::io::path& getDirectoryName() override;
    // 0 "Very Easy" ... 3 "Hard" for the level box's selected item, -1 otherwise.
    std::int32_t chosenDifficulty() const;
    // 0 guitar, 1 bass: the instrument box's selected index.
    std::int32_t chosenInstrument() const;
    bool hasChosenDirectory() const;

    void fillDirectoryList();
    void stopPreview();
    SongDatabase& songDatabase() { return *songDatabase_; }

  private:
    std::unique_ptr<SongDatabase> songDatabase_;
};

} // namespace fbz
