// Frames per second of highways full of notes, drawn with OpenGL the way the play loop
// draws them, beside the floor: a frame that only clears and draws the full-screen
// background, measured in the same run ("vs_floor" is the highway frame rate as a share of
// the floor's). The highway without notes shows what the fretboard, the fret buttons and the
// light cost before any gem, and the picture-in-picture frame without notes what its nine
// fretboards cost. Run under an X display (xvfb-run) from the folder that holds
// data/, or with FBZ_GAME_DIR naming it. With FBZ_BENCH_PICTURES naming a folder, the last
// frame of each benchmark is written there as a PNG, to compare the picture after a change.

#include "gameplay/highway_layout.h"
#include "gameplay/play_assets.h"
#include "gameplay/play_background.h"
#include "gameplay/stage.h"
#include "persistence/theme.h"
#include "tools/fbzshot/back_buffer.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace irr;

constexpr double kTravelTime = 1.5;
constexpr s32 kScreenWidth = 1024;
constexpr s32 kScreenHeight = 768;
constexpr int kFloorFrames = 200;

struct Scene {
    IrrlichtDevice* device = nullptr;
    fbz::Theme theme;
    fbz::BackgroundImage background;
    bool hasBackground = false;
    std::vector<fbz::Stage*> stages;
};

Scene* openScene()
{
    static Scene* scene = [] {
        if (const char* dir = std::getenv("FBZ_GAME_DIR"))
            (void)!chdir(dir);
        auto* s = new Scene;
        SIrrlichtCreationParameters params;
        params.DriverType = video::EDT_OPENGL;
        params.WindowSize = core::dimension2d<u32>(kScreenWidth, kScreenHeight);
        params.Bits = 32;
        params.Vsync = false;
        s->device = createDeviceEx(params);
        if (!s->device)
            return s;
        s->device->getLogger()->setLogLevel(ELL_ERROR);
        fbz::preparePlayScreen(s->device);
        fbz::loadPlayTheme(s->theme, s->device->getFileSystem());
        fbz::setPlayFog(s->device->getVideoDriver());
        s->hasBackground = fbz::loadPlayBackground(s->device->getVideoDriver(), kScreenWidth,
                                                   kScreenHeight, s->background);
        return s;
    }();
    return scene;
}

// A stage with notes spread evenly over the visible highway: released one after the other
// on a stopped clock, so the picture stays the same from frame to frame.
fbz::Stage* addStage(Scene& scene, int index, int notes)
{
    scene::ISceneManager* manager = scene.device->getSceneManager();
    auto* stage =
        new fbz::Stage(manager->getRootSceneNode(), manager, index == 0 ? fbz::kLocalStageId : -1,
                       "Bench", nullptr, &scene.theme, 0, false);
    stage->drop();
    // A highway is animated through its own camera.
    manager->setActiveCamera(stage->camera);
    fbz::setStageX(*stage, fbz::kStageSpacing * static_cast<float>(index));
    fbz::setTravelTime(*stage, kTravelTime);
    ITimer* timer = scene.device->getTimer();
    timer->stop();
    const u32 start = 100000;
    for (int i = 0; i < notes; ++i) {
        timer->setTime(start + static_cast<u32>(i * kTravelTime * 1000 / notes));
        manager->getRootSceneNode()->OnAnimate(timer->getTime());
        fbz::releaseNote(*stage, i % 5, i % 7 == 3, i, i % 4 == 0 ? 60.0 : 0.0, kTravelTime, 0);
    }
    timer->setTime(start + static_cast<u32>(kTravelTime * 1000));
    manager->getRootSceneNode()->OnAnimate(timer->getTime());
    scene.stages.push_back(stage);
    return stage;
}

void clearStages(Scene& scene)
{
    for (fbz::Stage* stage : scene.stages)
        stage->remove();
    scene.stages.clear();
}

// One frame as the play loop draws it, not yet shown: the background, then every stage into
// its viewport with its camera. Without stages it is the floor.
void drawScene(Scene& scene)
{
    video::IVideoDriver* driver = scene.device->getVideoDriver();
    scene::ISceneManager* manager = scene.device->getSceneManager();
    scene.device->run();
    driver->beginScene(true, true, video::SColor(0xff000000));
    if (scene.hasBackground)
        driver->draw2DImage(scene.background.texture,
                            core::position2d<s32>(scene.background.x, scene.background.y));
    for (fbz::Stage* stage : scene.stages) {
        manager->setActiveCamera(stage->camera);
        driver->setViewPort(stage->viewRect);
        manager->drawAll();
    }
    driver->setViewPort(core::rect<s32>(0, 0, kScreenWidth, kScreenHeight));
}

void drawFrame(Scene& scene)
{
    drawScene(scene);
    scene.device->getVideoDriver()->endScene();
}

// Frames a second of the floor, drawn now in the same window.
double floorFps(Scene& scene)
{
    std::vector<fbz::Stage*> stages;
    stages.swap(scene.stages);
    for (fbz::Stage* stage : stages)
        stage->setVisible(false);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFloorFrames; ++i)
        drawFrame(scene);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (fbz::Stage* stage : stages)
        stage->setVisible(true);
    scene.stages.swap(stages);
    return kFloorFrames / seconds;
}

// One more frame, as FBZ_BENCH_PICTURES/<name>.png.
void keepPicture(const std::string& name, Scene& scene)
{
    const char* folder = std::getenv("FBZ_BENCH_PICTURES");
    if (!folder)
        return;
    video::IVideoDriver* driver = scene.device->getVideoDriver();
    drawScene(scene);
    video::IImage* frame = fbz::shot::readBackBuffer(driver, kScreenWidth, kScreenHeight);
    driver->endScene();
    driver->writeImageToFile(frame, (std::string(folder) + "/" + name + ".png").c_str());
    frame->drop();
}

// Draws frames for the benchmark; the picture is called after it.
void runFrames(benchmark::State& state, Scene& scene, const std::string& picture)
{
    const double floorBefore = floorFps(scene);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        drawFrame(scene);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fps = static_cast<double>(state.iterations()) / seconds;
    keepPicture(picture, scene);
    const double floor = (floorBefore + floorFps(scene)) / 2;
    state.counters["fps"] = fps;
    state.counters["floor_fps"] = floor;
    state.counters["vs_floor"] = fps / floor;
}

void BM_OneHighway(benchmark::State& state)
{
    Scene* scene = openScene();
    if (!scene->device) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    fbz::Stage* stage = addStage(*scene, 0, static_cast<int>(state.range(0)));
    fbz::applyPlacement(
        *stage, fbz::placeHighways(0, kScreenWidth, kScreenHeight, fbz::HighwayLayout::PiP)[0]);
    runFrames(state, *scene, "one_highway_" + std::to_string(state.range(0)));
    clearStages(*scene);
}
BENCHMARK(BM_OneHighway)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalAndEightOthersInPiP(benchmark::State& state)
{
    Scene* scene = openScene();
    if (!scene->device) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    const auto placements =
        fbz::placeHighways(8, kScreenWidth, kScreenHeight, fbz::HighwayLayout::PiP);
    const int localNotes = static_cast<int>(state.range(0));
    const int otherNotes = static_cast<int>(state.range(1));
    for (int i = 0; i <= 8; ++i)
        fbz::applyPlacement(*addStage(*scene, i, i == 0 ? localNotes : otherNotes), placements[i]);
    runFrames(state, *scene,
              "pip_" + std::to_string(localNotes) + "_" + std::to_string(otherNotes));
    clearStages(*scene);
}
// Notes on the local highway and on each other one; without notes, the nine fretboards alone.
BENCHMARK(BM_LocalAndEightOthersInPiP)
    ->Args({0, 0})
    ->Args({200, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The scene's animation in one picture-in-picture frame without the drawing: the scene
// animates itself before each of the nine views is drawn.
void BM_AnimateLocalAndEightOthers(benchmark::State& state)
{
    Scene* scene = openScene();
    if (!scene->device) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    for (int i = 0; i <= 8; ++i)
        addStage(*scene, i, i == 0 ? 200 : 60);
    scene::ISceneManager* manager = scene->device->getSceneManager();
    const u32 now = scene->device->getTimer()->getTime();
    for (auto _ : state) {
        for (fbz::Stage* stage : scene->stages) {
            manager->setActiveCamera(stage->camera);
            manager->getRootSceneNode()->OnAnimate(now);
        }
    }
    clearStages(*scene);
}
BENCHMARK(BM_AnimateLocalAndEightOthers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
