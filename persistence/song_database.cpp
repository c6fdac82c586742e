#include "persistence/song_database.h"

#include "persistence/code_page_text.h"
#include "persistence/song_db_reader.h"
#include "persistence/song_id.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fbz
{
namespace
{

constexpr char kFileName[] = "/song_db.xml";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kRatingItemCount = 11; // "no rating", "1" to "10"

std::string workingDirectory()
{
    char* cwd = getcwd(nullptr, 0);
    std::string directory = cwd != nullptr ? cwd : ".";
    std::free(cwd);
    return directory;
}

bool writeAll(std::FILE* file, const std::vector<std::uint8_t>& bytes)
{
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Writes the new contents to a temporary file beside the database and renames it over the
// old one, so a crash or a full disk midway leaves the old file whole.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string temporary = path + kTempSuffix;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = writeAll(file, bytes) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

SongDatabase::SongDatabase(irr::io::IFileSystem* fileSystem)
    : SongDatabase(fileSystem, workingDirectory() + kFileName)
{
}

SongDatabase::SongDatabase(irr::io::IFileSystem* fileSystem, const std::string& path)
    : fileSystem_(fileSystem), path_(path)
{
    createIfMissing();
}

void SongDatabase::createIfMissing() const
{
    if (std::FILE* existing = std::fopen(path_.c_str(), "rb")) {
        std::fclose(existing);
        return;
    }
    std::printf("song_db.xml not found, creating new one.\n");
    // Exclusive creation: a file that exists but cannot be read is never overwritten.
    std::FILE* file = std::fopen(path_.c_str(), "wbx");
    if (file == nullptr)
        return;
    writeAll(file, songDbHeader());
    std::fclose(file);
}

FileReadResult SongDatabase::refresh() const
{
    FileIdentity identity;
    if (snapshotCurrent_ && fileIdentity(path_, identity) && identity == snapshot_.identity)
        return FileReadResult::Read;
    std::vector<std::uint8_t> bytes;
    const FileReadResult read = readWholeFile(path_, bytes, identity);
    snapshot_ = takeSnapshot(fileSystem_, std::move(bytes), identity);
    snapshotCurrent_ = read == FileReadResult::Read;
    return read;
}

bool SongDatabase::findEntry(std::uint32_t id, SongEntry& entry) const
{
    return refresh() == FileReadResult::Read && snapshotEntry(snapshot_, fileSystem_, id, entry);
}

bool SongDatabase::writeSnapshot()
{
    const bool written = replaceFile(path_, snapshot_.bytes);
    snapshotCurrent_ = written && snapshot_.plain && fileIdentity(path_, snapshot_.identity);
    return written;
}

int SongDatabase::registerSong(const std::string& directory)
{
    std::uint32_t id = 0;
    if (!songIdOfDirectory(directory, id))
        return -1;
    const FileReadResult read = refresh();
    SongEntry entry;
    if (findEntry(id, entry)) {
        if (entry.dir != narrowToUtf16(directory)) {
            std::printf("looks like a file was moved, updating directory\n");
            updateEntry(directory, -1, 0);
        }
        return 0;
    }
    // A file that cannot be read, or is not a song database, counts as empty but is left as
    // it is: entries added to it would not be readable, or its contents would be lost.
    if (read == FileReadResult::Unreadable || !snapshot_.isSongDatabase) {
        std::fprintf(stderr, "%s is not a readable song database; the song is not stored\n",
                     path_.c_str());
        return 1;
    }
    // The new entry goes to the end of the file. The whole file is written anew and renamed
    // over the old one rather than appended to, so a write cut short by a crash or a full
    // disk never leaves a half entry that would swallow every later one.
    const std::int32_t zeros[kSongValueCount] = {};
    replaceEntryTag(snapshot_, nullptr, id, encodeSongEntry(id, narrowToUtf16(directory), zeros));
    if (!writeSnapshot())
        std::fprintf(stderr, "Could not write %s\n", path_.c_str());
    return 1;
}

void SongDatabase::updateEntry(const std::string& directory, int valueIndex, int value)
{
    std::uint32_t id = 0;
    if (!songIdOfDirectory(directory, id)) {
        std::printf("Error\n");
        return;
    }
    SongEntry entry;
    if (!findEntry(id, entry))
        return;
    if (valueIndex >= 0 && valueIndex < kSongRatingIndex) {
        if (value > entry.values[valueIndex])
            entry.values[valueIndex] = value;
    } else if (valueIndex == kSongRatingIndex || valueIndex == kGamePlayRatingIndex) {
        entry.values[valueIndex] = value;
    }
    TagSpan span;
    if (!findEntryTag(snapshot_, id, span))
        return;
    replaceEntryTag(snapshot_, &span, id,
                    encodeSongEntry(id, narrowToUtf16(directory), entry.values));
    if (!writeSnapshot())
        std::fprintf(stderr, "Could not rewrite %s\n", path_.c_str());
}

std::int32_t SongDatabase::bestScore(const std::string& directory, int valueIndex) const
{
    std::uint32_t id = 0;
    SongEntry entry;
    if (valueIndex < 0 || valueIndex >= kSongRatingIndex || !songIdOfDirectory(directory, id) ||
        !findEntry(id, entry))
        return 0;
    return std::max<std::int32_t>(0, entry.values[valueIndex]);
}

bool SongDatabase::findSongDirectory(std::uint32_t id, char* directory, std::size_t width) const
{
    SongEntry entry;
    if (!findEntry(id, entry))
        return false;
    copyToField(utf16ToNarrow(entry.dir).c_str(), directory, width);
    return true;
}

void SongDatabase::showSongInfo(irr::gui::IGUIComboBox* gamePlayRatingBox,
                                irr::gui::IGUIStaticText* infoText, const std::string& directory,
                                irr::gui::IGUIComboBox* songRatingBox) const
{
    std::uint32_t id = 0;
    SongEntry entry;
    if (!songIdOfDirectory(directory, id) || !findEntry(id, entry))
        return;
    const auto select = [](irr::gui::IGUIComboBox* box, std::int32_t rating) {
        // A rating edited by hand beyond the list selects nothing new.
        if (box != nullptr && rating >= 0 && rating < kRatingItemCount &&
            rating < static_cast<std::int32_t>(box->getItemCount()))
            box->setSelected(rating);
    };
    select(songRatingBox, entry.values[kSongRatingIndex]);
    select(gamePlayRatingBox, entry.values[kGamePlayRatingIndex]);
    if (infoText != nullptr)
        infoText->setText(toWide(highscoreText(entry.values).c_str()).c_str());
}

std::string highscoreText(const std::int32_t (&values)[kSongValueCount])
{
    static const char* const kDifficultyLines[kDifficultyCount] = {
        "\nVery easy: ", "\nEasy: ", "\nMedium: ", "\nHard: "};
    static const char* const kInstrumentLines[kInstrumentCount] = {"\nGuitar:", "\nBass:"};
    bool anyScore = false;
    for (int i = 0; i < kSongRatingIndex; ++i)
        anyScore = anyScore || values[i] > 0;
    std::string text = anyScore ? "Highscores:\n" : "";
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::int32_t* scores = values + highscoreIndex(instrument, 0);
        if (std::none_of(scores, scores + kDifficultyCount, [](std::int32_t s) { return s > 0; }))
            continue;
        text += kInstrumentLines[instrument];
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
            if (scores[difficulty] > 0)
                text += kDifficultyLines[difficulty] + std::to_string(scores[difficulty]);
        }
    }
    return text;
}

} // namespace fbz
