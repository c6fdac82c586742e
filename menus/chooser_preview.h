#pragma once
// The song chooser's preview player: the song, guitar, bass and drums stems of a song played
// together, and the Mute button that stops them.
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fbz
{

namespace sound
{
class System;
}
struct SoundStream;

class ChooserPreview
{
  public:
    // Without a sound system nothing is ever played.
    explicit ChooserPreview(sound::System* soundSystem);
    ~ChooserPreview();

    // Adds the Mute button, disabled, at the foot of the right-hand column of `dialog`.
    void build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog);
    // Plays the stems `directory` holds from the song.ini's preview start, after stopping the
    // last preview, and enables Mute.
    void start(const std::string& directory);
    // Stopping is what Mute does: the streams are released, not silenced; Mute is disabled.
    void stop();
    // The streams that hold a sound: song, guitar, bass, drums in that order.
    std::size_t streamCount() const;
    // The stream of stem `stem` (0 song, 1 guitar, 2 bass, 3 drums); null when it is not
    // playing.
    const SoundStream* stream(std::size_t stem) const
    {
        return stem < kStemCount ? streams_[stem].get() : nullptr;
    }

    irr::gui::IGUIButton* muteButton() const { return muteButton_; }

    static constexpr std::size_t kStemCount = 4;

  private:
    void moveToPreviewStart(std::int32_t startMs);

    std::unique_ptr<SoundStream> streams_[kStemCount];
    sound::System* soundSystem_;
    irr::gui::IGUIButton* muteButton_ = nullptr;
};

} // namespace fbz
