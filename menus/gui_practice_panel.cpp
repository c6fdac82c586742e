/*
 * Lets the player pick a section of a song and a speed, and reports both through a callback.
 * `open` reads the chart and the length of the audio, derives the sections and fills the list; row
 * numbers and indices into sections_ must stay equal, since Start looks the section up by the
 * selected row. The speed buttons act as one radio group that selectSpeed keeps in step with
 * speedIndex_. That index outlives closing the panel, while the sections are replaced on the next
 * `open`.
 */
#include "menus/gui_practice_panel.h"

#include "charts/song_chart.h"
#include "charts/song_folder.h"
#include "menus/dialog_frame.h"
#include "menus/practice_layout.h"
#include "persistence/code_page_text.h"
#include "platform/sound/ogg_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fbz
{
namespace
{

constexpr int kSecondsPerMinute = 60;

// Rounds down and turns negative times into 0. Minutes are not carried into hours: 75.9 gives
// "1:15" and 3725 gives "62:05".
std::wstring clockText(double seconds)
{
    const int whole = static_cast<int>(std::max(0.0, std::floor(seconds)));
    wchar_t text[16] = {};
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d:%02d", whole / kSecondsPerMinute,
                  whole % kSecondsPerMinute);
    return text;
}

} // namespace

std::wstring practiceSectionRow(const PracticeSection& section)
{
    return toWide(section.name.c_str()) + L"  " + clockText(section.start) + L"-" +
           clockText(section.end);
}

double songAudioSeconds(const std::string& directory)
{
    double longest = 0;
    for (const std::string& path :
         {stemPathOf(directory, kSongStem), stemPathOf(directory, kGuitarStem),
          bassStemPathOf(directory), stemPathOf(directory, kDrumsStem)}) {
        sound::OggDecoder decoder;
        // An absent or unreadable stem is skipped, not an error. The rate is tested before it
        // divides: 7938000 frames at 44100 per second are 180 seconds.
        if (path.empty() || decoder.open(path.c_str()) != sound::kResultOk || decoder.rate() <= 0)
            continue;
        longest = std::max(longest, static_cast<double>(decoder.totalFrames()) / decoder.rate());
    }
    return longest;
}

GUIPracticePanel::GUIPracticePanel(irr::gui::IGUIEnvironment* environment,
                                   irr::gui::IGUIElement* parent,
                                   std::function<void(const PracticeChoice&)> start)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1, kPracticePanel),
      start_(std::move(start))
{
    setText(L"Practice");
    environment->addStaticText(L"Section:", kPracticeSectionLabel, false, false, this);
    sectionList_ = environment->addListBox(kPracticeSectionList, this, -1, true);
    environment->addStaticText(L"Speed:", kPracticeSpeedLabel, false, false, this);
    for (int i = 0; i < kPracticeSpeedCount; ++i) {
        const std::wstring label = std::to_wstring(kPracticeSpeedPercent[i]) + L"%";
        speedButtons_[i] = environment->addButton(practiceSpeedButton(i), this, -1, label.c_str());
        // A push button stays down after a click, which lets the group show the chosen speed.
        speedButtons_[i]->setIsPushButton(true);
    }
    startButton_ = environment->addButton(kPracticeStart, this, -1, L"Start");
    cancelButton_ = environment->addButton(kPracticeCancel, this, -1, L"Cancel");
    selectSpeed(speedIndex_);
    setVisible(false);
}

bool GUIPracticePanel::open(const std::string& directory, int difficulty)
{
    sections_ =
        practiceSections(*loadSongChart(directory, difficulty), songAudioSeconds(directory));
    sectionList_->clear();
    for (const PracticeSection& section : sections_)
        sectionList_->addItem(practiceSectionRow(section).c_str());
    // Also hides a panel still open from an earlier song when this one has no sections.
    setVisible(!sections_.empty());
    if (sections_.empty())
        return false;
    sectionList_->setSelected(0);
    selectSpeed(speedIndex_);
    Parent->bringToFront(this);
    Environment->setFocus(sectionList_);
    return true;
}

// `index` must be below kPracticeSpeedCount, as speedPercent uses it unchecked. The engine flips a
// push button on a click, so clicking the chosen speed would lift it; setting the state of the
// whole group presses it again.
void GUIPracticePanel::selectSpeed(int index)
{
    speedIndex_ = index;
    for (int i = 0; i < kPracticeSpeedCount; ++i)
        speedButtons_[i]->setPressed(i == index);
}

bool GUIPracticePanel::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT &&
        event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED) {
        const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        for (int i = 0; i < kPracticeSpeedCount; ++i) {
            if (caller == speedButtons_[i]) {
                selectSpeed(i);
                return true;
            }
        }
        if (caller == cancelButton_) {
            setVisible(false);
            return true;
        }
        if (caller == startButton_) {
            const irr::s32 selected = sectionList_->getSelected();
            // The list reports -1 without a selection. The click is then used up and the panel
            // stays open.
            if (selected < 0 || static_cast<std::size_t>(selected) >= sections_.size())
                return true;
            PracticeChoice choice;
            choice.active = true;
            choice.section = sections_[static_cast<std::size_t>(selected)];
            choice.speedPercent = speedPercent();
            // The panel is closed before the callback runs, and `choice` holds its own copy of the
            // section, so the callback may open the panel again.
            setVisible(false);
            start_(choice);
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

void GUIPracticePanel::draw()
{
    drawDialogFrame(*this, Environment);
}

} // namespace fbz
