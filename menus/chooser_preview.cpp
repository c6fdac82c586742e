#include "menus/chooser_preview.h"

#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "menus/chooser_layout.h"
#include "platform/sound/sound_stream.h"

namespace fbz
{
namespace
{

// The stems a preview plays, in the order they start.
const char* const kPreviewStems[] = {kSongStem, kGuitarStem, kBassStem, kDrumsStem};

} // namespace

ChooserPreview::ChooserPreview(sound::System* soundSystem) : soundSystem_(soundSystem) {}

ChooserPreview::~ChooserPreview() = default;

void ChooserPreview::build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog)
{
    muteButton_ = environment->addButton(kMuteButton, dialog, -1, L"Mute");
    muteButton_->setSubElement(true);
    muteButton_->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                              irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT);
    muteButton_->setEnabled(false);
}

void ChooserPreview::start(const std::string& directory)
{
    stop();
    if (soundSystem_ == nullptr || directory.empty())
        return;
    static_assert(sizeof(kPreviewStems) / sizeof(kPreviewStems[0]) == kStemCount);
    for (std::size_t stem = 0; stem < kStemCount; ++stem) {
        auto stream = std::make_unique<SoundStream>(*soundSystem_);
        const std::string path = stemPathOf(directory, kPreviewStems[stem]);
        if (!path.empty() && stream->open(path.c_str(), true))
            streams_[stem] = std::move(stream);
    }
    for (const std::unique_ptr<SoundStream>& stream : streams_) {
        if (stream != nullptr)
            stream->play();
    }
    // The stems were played since the last update: moved now, they still start together.
    moveToPreviewStart(readSongIni(directory).previewStartMs);
    muteButton_->setEnabled(true);
}

// A preview start beyond every stem's end (or none) plays the song from its beginning; a
// stem that ends before the preview start is not heard, as in the song at that point.
void ChooserPreview::moveToPreviewStart(std::int32_t startMs)
{
    if (startMs <= 0)
        return;
    const auto start = static_cast<std::uint32_t>(startMs);
    bool reached = false;
    for (const std::unique_ptr<SoundStream>& stream : streams_) {
        const std::uint32_t length = stream != nullptr ? stream->lengthMs() : 0;
        reached = reached || (stream != nullptr && (length == 0 || length > start));
    }
    if (!reached)
        return;
    for (std::unique_ptr<SoundStream>& stream : streams_) {
        if (stream != nullptr && !stream->setPosition(start))
            stream.reset();
    }
}

void ChooserPreview::stop()
{
    for (std::unique_ptr<SoundStream>& stream : streams_)
        stream.reset();
    if (muteButton_ != nullptr)
        muteButton_->setEnabled(false);
}

std::size_t ChooserPreview::streamCount() const
{
    std::size_t count = 0;
    for (const std::unique_ptr<SoundStream>& stream : streams_)
        count += stream != nullptr && stream->sound != nullptr ? 1 : 0;
    return count;
}

} // namespace fbz
