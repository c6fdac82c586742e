#pragma once

#include "charts/play_choices.h"
#include "gameplay/highway.h"
#include "gameplay/highway_layout.h"
#include "gameplay/note.h"
#include "gameplay/stage_look.h"

#include <irrlicht.h>

#include <array>
#include <string>
#include <vector>

namespace fbz
{

class Grid;
class Key;
class Neck;
class NoteHeads;
class NoteTails;

constexpr irr::s32 kLocalStageId = 667;

// One player's highway: the parent of its fretboard, fret buttons, notes, light and camera,
// and the owner of the judgement's record of it, which holds the player's score. Draws
// nothing itself and decides nothing: the rules of judgement.h decide on its record.
class Stage : public irr::scene::ISceneNode
{
  public:
    // A child of the scene's root. The local player's stage has id kLocalStageId; its
    // camera becomes the active one.
    Stage(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, irr::s32 id,
          const char* playerName, irr::gui::IGUIFont* font, const Theme* theme, irr::s32 instrument,
          bool lefthanded);

    // A highway is animated when it is drawn: through its own camera, or one that belongs to
    // no highway. Through another highway's camera only its light is brought up to date.
    void OnAnimate(irr::u32 timeMs) override;
    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box; }

    irr::core::rect<irr::s32> viewRect; // 3D viewport
    irr::core::rect<irr::s32> hudRect;  // viewport of the score display
    irr::s32 instrument;                // kGuitar or kBass
    irr::scene::ICameraSceneNode* camera = nullptr;
    Highway highway;            // notes, sustains, hit window and score, as judged
    std::vector<Key*> fretKeys; // index = fret
    // Per fret, the note nodes in release order: noteLists[f][i] shows highway.lanes[f][i].
    NoteLists noteLists;
    bool hudLeft = true;
    irr::scene::ILightSceneNode* light = nullptr;
    irr::core::aabbox3d<irr::f32> box;
    Grid* grid = nullptr;
    Neck* neck = nullptr;
    NoteTails* tails = nullptr;
    NoteHeads* heads = nullptr;
    irr::gui::IGUIFont* font;
    StageLook look; // its keys and notes hold on to it
    std::wstring playerName;
    irr::s32 screenWidth = 0; // render target width when built
};

// Puts the stage (and its camera) across the world at x; the i-th other player stands at
// kStageSpacing * i, the local one at 0.
void setStageX(Stage& stage, float x);

// Starts a note on the stage: it travels from the release point to the strike line in
// travelTime seconds and on past it until its tail is the removal margin beyond, and joins
// the highway record as a pending note. tailLength is in highway units; startTime (seconds
// into the song) is kept on the note.
Note* releaseNote(Stage& stage, int fret, bool hammerOn, int chordIndex, double tailLength,
                  double travelTime, double startTime);

// A tempo change: the fretboard scroll and every note in flight take the new speed of
// kStrikeDistance / travelTime units per second.
void setTravelTime(Stage& stage, double travelTime);

// Keeps the notes in flight where the song's tick position puts them: a note's head is
// unitsPerTick units short of the release point for every tick the song has passed its start
// tick, and reaches the strike line leadTicks after it. The engine's animators move notes by
// the engine timer, which runs on while the song clock waits for the audio to be heard, and
// a note released between two frames starts late by part of a frame; a note that is more
// than kNoteTimingTolerance off its place moves on from there at the speed of travelTime.
// engineMs is the engine timer now; every note's position is brought up to that time.
constexpr double kNoteTimingTolerance = 0.0015; // seconds
void keepNotesOnTime(Stage& stage, double tickPosition, double unitsPerTick, double travelTime,
                     irr::u32 engineMs);

// Gives the stage its viewports and score display side; the camera takes the view's
// proportions so that a narrow viewport does not squash the highway, and a view narrower than
// 5:4 sees wider so that it still shows the five fret buttons whole.
void applyPlacement(Stage& stage, const HighwayPlacement& placement);

// Rounds a duration in seconds to the whole milliseconds an animator takes.
irr::u32 toAnimatorMs(double seconds);

} // namespace fbz
