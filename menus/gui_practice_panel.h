#pragma once
// The song chooser's practice panel: the chosen song's sections and the practice speeds;
// Start hands the choice to the chooser, Cancel closes the panel.
#include "charts/section_markers.h"

#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

namespace fbz
{

class GUIPracticePanel : public irr::gui::IGUIElement
{
  public:
    // A hidden child of `parent` at kPracticePanel; `start` receives the player's choice.
    GUIPracticePanel(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                     std::function<void(const PracticeChoice&)> start);

    // Shows the sections of the song in `directory` played at `difficulty`; the first is
    // selected. False, with the panel hidden, when the song has none (no length).
    bool open(const std::string& directory, int difficulty);

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    const std::vector<PracticeSection>& sections() const { return sections_; }
    int speedPercent() const { return kPracticeSpeedPercent[speedIndex_]; }
    irr::gui::IGUIListBox* sectionList() const { return sectionList_; }
    irr::gui::IGUIButton* speedButton(int index) const { return speedButtons_[index]; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }
    irr::gui::IGUIButton* cancelButton() const { return cancelButton_; }

  private:
    void selectSpeed(int index);

    std::function<void(const PracticeChoice&)> start_;
    std::vector<PracticeSection> sections_;
    irr::gui::IGUIListBox* sectionList_ = nullptr;
    irr::gui::IGUIButton* speedButtons_[kPracticeSpeedCount] = {};
    irr::gui::IGUIButton* startButton_ = nullptr;
    irr::gui::IGUIButton* cancelButton_ = nullptr;
    // The speed offered first, and kept from one practice to the next: slow enough to learn
    // a hard part, yet still the song's feel.
    int speedIndex_ = 2;
};

// "Name  m:ss-m:ss": a section's row in the panel's list.
std::wstring practiceSectionRow(const PracticeSection& section);

// The song's length in seconds: its longest stem's, as its headers give it; 0 without any.
double songAudioSeconds(const std::string& directory);

} // namespace fbz
