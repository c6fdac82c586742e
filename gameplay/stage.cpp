#include "gameplay/stage.h"

#include "gameplay/grid.h"
#include "gameplay/highway_layout.h"
#include "gameplay/key.h"
#include "gameplay/neck.h"
#include "gameplay/note.h"
#include "gameplay/note_heads.h"
#include "gameplay/note_tails.h"
#include "platform/log/log_sink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace fbz
{

using namespace irr;

namespace
{

const core::vector3df kCameraOffset(0.0f, 50.0f, -340.0f);
const core::vector3df kCameraTargetOffset(0.0f, -110.0f, 0.0f);
constexpr f32 kCameraNear = 20.0f;
constexpr f32 kCameraFar = 370.0f;
// The camera's vertical field of view (the engine's default), in radians, and the narrowest
// view that shows the fret buttons whole through it: a 5:4 screen. A narrower view, such as a
// splitscreen cell, widens its vertical field of view until it shows as much across as that
// one, so the outer buttons never leave the view.
const f32 kCameraFov = core::PI / 2.5f;
constexpr f32 kNarrowestWholeAspect = 5.0f / 4.0f;

f32 fovForAspect(f32 aspect)
{
    if (aspect >= kNarrowestWholeAspect)
        return kCameraFov;
    return 2.0f * std::atan(std::tan(kCameraFov / 2.0f) * kNarrowestWholeAspect / aspect);
}

std::wstring widenName(const char* name)
{
    const std::size_t length = std::mbstowcs(nullptr, name, 0);
    if (length == static_cast<std::size_t>(-1)) {
        // No space between "Error" and the number, on purpose: the line reads as it always
        // has, so whoever looks for it in a player's output still finds it.
        consoleLog().write(LogStream::Output, "Error" + std::to_string(errno));
        // Keep what can be shown: each byte as its own code.
        std::wstring bytes;
        for (const char* c = name; *c; ++c)
            bytes.push_back(static_cast<unsigned char>(*c));
        return bytes;
    }
    std::wstring wide(length, L'\0');
    std::mbstowcs(wide.data(), name, length);
    return wide;
}

void moveFlyStraight(scene::ISceneNode* node, const core::vector3df& from,
                     const core::vector3df& to, u32 ms, bool loop)
{
    node->removeAnimators();
    scene::ISceneNodeAnimator* animator =
        node->getSceneManager()->createFlyStraightAnimator(from, to, ms, loop);
    node->addAnimator(animator);
    animator->drop();
}

// The highway whose camera the scene is drawn through now; null for a camera of no highway.
const Stage* viewedStage(const scene::ISceneManager& sceneManager)
{
    const scene::ICameraSceneNode* active = sceneManager.getActiveCamera();
    return active ? dynamic_cast<const Stage*>(active->getParent()) : nullptr;
}

// A note judged later than drawn must run on past the line by that much more before the
// judgement sees it leave.
double judgedLater(const Stage& stage)
{
    return std::max(0.0, stage.highway.judgementShift);
}

} // namespace

Stage::Stage(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
             const char* playerName, gui::IGUIFont* font, const Theme* theme, s32 instrument,
             bool lefthanded)
    : ISceneNode(parent, sceneManager, id), instrument(instrument),
      box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), font(font), playerName(widenName(playerName))
{
    look.lefthanded = lefthanded;
    look.theme = theme;
    video::IVideoDriver* driver = sceneManager->getVideoDriver();
    const core::dimension2d<u32> screen = driver->getCurrentRenderTargetSize();
    screenWidth = static_cast<s32>(screen.Width);
    viewRect = hudRect = core::rect<s32>(0, 0, screenWidth, static_cast<s32>(screen.Height));

    neck = new Neck(this, sceneManager);
    neck->drop();
    if (!neck->hasTexture()) {
        grid = new Grid(this, sceneManager, theme->gridColor.value_or(video::SColor(0xf0b43232)));
        grid->drop();
    }
    // The engine's colour constructor takes red, green, blue, alpha.
    light = sceneManager->addLightSceneNode(this, core::vector3df(200.0f, 200.0f, -350.0f),
                                            video::SColorf(0.5f, 0.1f, 0.1f, 0.1f), 1000.0f);
    for (int fret = 0; fret < kFretCount; ++fret) {
        Key* key = new Key(this, look, fret);
        fretKeys.push_back(key);
        key->drop();
    }
    // After the fretboard and the keys: tails lie over them.
    tails = new NoteTails(this, noteLists);
    tails->drop();
    heads = new NoteHeads(this, noteLists);
    heads->drop();
    camera = sceneManager->addCameraSceneNode(this, kCameraOffset, kCameraTargetOffset, -1,
                                              id == kLocalStageId);
    camera->setNearValue(kCameraNear);
    camera->setFarValue(kCameraFar);
    setStageX(*this, 0.0f);
}

void Stage::OnAnimate(u32 timeMs)
{
    if (!IsVisible)
        return;
    // The scene animates everything before each view is drawn; a highway drawn once a frame
    // moves once a frame.
    const Stage* viewed = viewedStage(*SceneManager);
    if (viewed && viewed != this) {
        light->OnAnimate(timeMs);
        return;
    }
    ISceneNode::OnAnimate(timeMs);
}

void Stage::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    // Each highway is drawn through its own camera into its own viewport. Through another
    // highway's camera only this stage's light counts: it lights the gems of every highway.
    const Stage* viewed = viewedStage(*SceneManager);
    if (viewed && viewed != this) {
        light->OnRegisterSceneNode();
        return;
    }
    const scene::ICameraSceneNode* active = SceneManager->getActiveCamera();
    look.gemView =
        active ? viewScaleOf(*active, SceneManager->getVideoDriver()->getViewPort().getHeight())
               : ViewScale{};
    SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
    ISceneNode::OnRegisterSceneNode();
}

void setStageX(Stage& stage, float x)
{
    stage.setPosition(core::vector3df(x, 0.0f, 0.0f));
    stage.updateAbsolutePosition();
    // The camera's position follows the stage; its target is in world space.
    stage.camera->setTarget(kCameraTargetOffset + core::vector3df(x, 0.0f, 0.0f));
}

void applyPlacement(Stage& stage, const HighwayPlacement& placement)
{
    stage.viewRect = placement.view;
    stage.hudRect = placement.hud;
    stage.hudLeft = placement.hudLeft;
    const s32 width = placement.view.getWidth();
    const s32 height = placement.view.getHeight();
    if (width > 0 && height > 0) {
        const f32 aspect = static_cast<f32>(width) / static_cast<f32>(height);
        stage.camera->setAspectRatio(aspect);
        stage.camera->setFOV(fovForAspect(aspect));
    }
}

u32 toAnimatorMs(double seconds)
{
    // A note never takes less than a millisecond nor more than about 46 days: a broken
    // tempo cannot make the animator divide by zero or overflow.
    constexpr double kLongest = 4.0e9;
    const double ms = seconds * 1000.0;
    if (!(ms >= 1.0))
        return 1;
    return static_cast<u32>(std::llround(std::min(ms, kLongest)));
}

Note* releaseNote(Stage& stage, int fret, bool hammerOn, int chordIndex, double tailLength,
                  double travelTime, double startTime)
{
    if (fret < 0 || fret >= kFretCount)
        return nullptr;
    Note* note = new Note(&stage, stage.look, fret, hammerOn, tailLength, travelTime);
    note->startTime = startTime;
    const double speed = kStrikeDistance / travelTime;
    const double past = kRemovalMargin + stage.highway.hitWindow + tailLength + judgedLater(stage);
    const core::vector3df from = note->getPosition();
    const core::vector3df to(from.X, from.Y, static_cast<f32>(kStrikeDepth - past));
    moveFlyStraight(note, from, to, toAnimatorMs(past / speed + travelTime), false);
    HighwayNote judged;
    judged.fret = fret;
    judged.chordIndex = chordIndex;
    judged.hammerOn = hammerOn;
    judged.tailLength = tailLength;
    stage.highway.lanes[fret].push_back(judged);
    stage.noteLists[fret].push_back(note);
    note->drop();
    return note;
}

void keepNotesOnTime(Stage& stage, double tickPosition, double unitsPerTick, double travelTime,
                     u32 engineMs)
{
    const double speed = kStrikeDistance / travelTime;
    for (const std::vector<Note*>& notes : stage.noteLists) {
        for (Note* note : notes) {
            note->OnAnimate(engineMs);
            const core::vector3df now = note->getPosition();
            const double due = -(tickPosition - note->startTick) * unitsPerTick;
            if (std::fabs(now.Z - due) <= kNoteTimingTolerance * speed)
                continue;
            const double end = kStrikeDepth - (kRemovalMargin + stage.highway.hitWindow +
                                               note->tailLength + judgedLater(stage));
            const core::vector3df from(now.X, now.Y, static_cast<f32>(std::max(due, end)));
            moveFlyStraight(note, from, core::vector3df(now.X, now.Y, static_cast<f32>(end)),
                            toAnimatorMs((from.Z - end) / speed), false);
            note->setPosition(from);
            note->updateAbsolutePosition();
        }
    }
}

void setTravelTime(Stage& stage, double travelTime)
{
    const double speed = kStrikeDistance / travelTime;
    Neck* neck = stage.neck;
    const f32 period = 2.0f * neck->tile();
    core::vector3df position = neck->getPosition();
    if (position.Z < -period)
        position.Z += period;
    else if (position.Z > period)
        position.Z -= period;
    if (period > 0.0f)
        moveFlyStraight(neck, position, position - core::vector3df(0.0f, 0.0f, period),
                        toAnimatorMs(period / speed), true);
    for (const std::vector<Note*>& notes : stage.noteLists) {
        for (Note* note : notes) {
            const core::vector3df from = note->getPosition();
            const double depth = from.Z;
            const double rest = kRemovalMargin + note->tailLength + judgedLater(stage);
            const core::vector3df to(from.X, from.Y, static_cast<f32>(kStrikeDepth - rest));
            moveFlyStraight(note, from, to,
                            toAnimatorMs((depth - kStrikeDepth) / speed + rest / speed), false);
        }
    }
}

} // namespace fbz
