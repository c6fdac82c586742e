#pragma once
// The song database, song_db.xml in the start directory: per song id the directory the song
// was last found in, its best scores per instrument and difficulty and the player's two
// ratings. The file is read again whenever it changed since this object last read or wrote
// it; every change is written at once, through a temporary file renamed over the old one.
#include "persistence/game_settings.h"
#include "persistence/song_db_format.h"
#include "persistence/song_db_snapshot.h"

#include <cstdint>
#include <string>

namespace irr
{
namespace io
{
class IFileSystem;
}
namespace gui
{
class IGUIComboBox;
class IGUIStaticText;
} // namespace gui
} // namespace irr

namespace fbz
{

class SongDatabase
{
  public:
    // Opens "<working directory>/song_db.xml", creating it when it does not exist.
    explicit SongDatabase(irr::io::IFileSystem* fileSystem);
    SongDatabase(irr::io::IFileSystem* fileSystem, const std::string& path);

    // -1 when the song's notes.mid cannot be opened, 0 when the song was known (its
    // directory is brought up to date), 1 when it was added.
    int registerSong(const std::string& directory);

    // Stores value index 0 to 7 (4 x instrument + difficulty) when above the stored best
    // score, index 8 or 9 (song and game-play rating) always; the entry moves to the end.
    void updateEntry(const std::string& directory, int valueIndex, int value);

    // The best score stored in value index 0 to 7 for the song in `directory`; 0 when the
    // song has no entry or no score there.
    std::int32_t bestScore(const std::string& directory, int valueIndex) const;

    // The stored directory of a song id, in a field of `width` bytes, NUL included.
    bool findSongDirectory(std::uint32_t id, char* directory, std::size_t width = kPathSize) const;

    // Selects the stored ratings in the two boxes (items "no rating", "1" to "10") and shows
    // the high scores; changes nothing for a song without id or entry.
    void showSongInfo(irr::gui::IGUIComboBox* gamePlayRatingBox, irr::gui::IGUIStaticText* infoText,
                      const std::string& directory, irr::gui::IGUIComboBox* songRatingBox) const;

    const std::string& path() const { return path_; }

  private:
    void createIfMissing() const;
    // Reads the file again unless the snapshot still describes it.
    FileReadResult refresh() const;
    bool findEntry(std::uint32_t id, SongEntry& entry) const;
    // Writes the snapshot's bytes as the new file; the snapshot is kept only when it still
    // knows its entries and the file's new identity.
    bool writeSnapshot();

    irr::io::IFileSystem* fileSystem_;
    std::string path_;
    mutable SongDbSnapshot snapshot_;
    mutable bool snapshotCurrent_ = false;
};

// The song chooser's high-score text for the ten values of an entry.
std::string highscoreText(const std::int32_t (&values)[kSongValueCount]);

} // namespace fbz
