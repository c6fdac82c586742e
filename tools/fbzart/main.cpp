// fbzart: makes the game's own art and sounds in a data folder.
//   fbzart DATA_DIR [--missing]
// With --missing only files that do not exist yet are made.

#include "tools/fbzart/font_art.h"
#include "tools/fbzart/icon_art.h"
#include "tools/fbzart/mesh_art.h"
#include "tools/fbzart/sound_art.h"
#include "tools/fbzart/texture_art.h"
#include "tools/fbzart/theme_art.h"

#include <irrlicht.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sys/stat.h>

namespace
{

using namespace fbz::art;

// If a font cannot be opened, makeFont reports it and the other art is still made.
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool exists(const std::string& path)
{
    // Any stat failure counts as not there, so the file is then made even with --missing.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the UTF-16 font description byte for byte. A path that cannot be opened
    // leaves the stream failed, and the result is false.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Writes art files under one folder and remembers whether any failed. The Irrlicht device uses the
// null driver, which opens no window; it serves to encode the pictures.
class ArtWriter
{
  public:
    ArtWriter(const std::string& dir, bool onlyMissing) : dir_(dir), onlyMissing_(onlyMissing)
    {
        device_ = irr::createDevice(irr::video::EDT_NULL);
        device_->getLogger()->setLogLevel(irr::ELL_ERROR);
        driver_ = device_->getVideoDriver();
    }
    // The driver belongs to the device and goes with it, so it is not dropped separately.
    ~ArtWriter() { device_->drop(); }

    // Makes one file (or a file and its companions) unless it is there and only missing
    // files are wanted.
    void make(const std::string& name, const std::function<bool(const std::string&)>& writer)
    {
        const std::string path = dir_ + "/" + name;
        // Only the named file is looked up, not its companions.
        if (onlyMissing_ && exists(path))
            return;
        if (writer(path)) {
            std::cout << "made " << path << "\n";
        } else {
            std::cerr << "fbzart: could not make " << path << "\n";
            // A failure does not stop the run; the flag stays set and decides the exit code at the
            // end.
            failed_ = true;
        }
    }

    bool writePicture(const std::string& path, const Picture& picture, irr::u32 quality = 0)
    {
        // The first false makes Irrlicht copy the pixels, so the picture is neither changed nor
        // taken over in spite of the const_cast.
        irr::video::IImage* image = driver_->createImageFromData(
            irr::video::ECF_A8R8G8B8,
            irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(picture.width),
                                             static_cast<irr::u32>(picture.height)),
            const_cast<std::uint32_t*>(picture.pixels.data()), false, false);
        // Irrlicht picks the format by the file name's extension; a quality of 0 leaves the
        // setting to the writer.
        const bool written = driver_->writeImageToFile(image, path.c_str(), quality);
        image->drop();
        return written;
    }

    void makeFont(const std::string& name, const char* ttf, int size, int outline)
    {
        const std::string page = name + ".png";
        // make runs the writer before it returns, so the locals captured by reference are still
        // alive.
        make(name + ".xml", [&](const std::string& path) {
            std::string error;
            const BitmapFont font = makeBitmapFont(ttf, size, outline, page, error);
            if (!error.empty()) {
                std::cerr << "fbzart: " << error << "\n";
                return false;
            }
            // The page goes first: if it fails, no new .xml is written, and the .xml is what a
            // later run with --missing looks for.
            return writePicture(dir_ + "/" + page, font.page) && writeText(path, font.description);
        });
    }

    bool failed() const { return failed_; }

  private:
    std::string dir_;
    bool onlyMissing_;
    bool failed_ = false;
    irr::IrrlichtDevice* device_;
    irr::video::IVideoDriver* driver_;
};

} // namespace

// Returns 2 for wrong arguments, 1 when some file could not be made and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--missing") != 0) || argc > 3) {
        std::cerr << "usage: fbzart DATA_DIR [--missing]\n";
        return 2;
    }
    const std::string dir = argv[1];
    // For a folder that already exists this fails without effect. Only the last part of the path
    // is created, so its parent must be there.
    mkdir(dir.c_str(), 0755);
    // The check above lets a third argument be nothing but --missing, so the count is enough.
    ArtWriter art(dir, argc == 3);
    art.make("theme.xml", [](const std::string& path) { return writeText(path, makeThemeXml()); });
    art.makeFont("font", kBoldFont, 19, 2);
    art.makeFont("guifont", kRegularFont, 11, 0);
    art.make("neck.png", [&](const std::string& p) { return art.writePicture(p, makeNeck()); });
    art.make("tail.png",
             [&](const std::string& p) { return art.writePicture(p, makeTail(false)); });
    art.make("tailend.png",
             [&](const std::string& p) { return art.writePicture(p, makeTailEnd(false)); });
    art.make("btail.png",
             [&](const std::string& p) { return art.writePicture(p, makeTail(true)); });
    art.make("btailend.png",
             [&](const std::string& p) { return art.writePicture(p, makeTailEnd(true)); });
    art.make("hitglowanimation.png",
             [&](const std::string& p) { return art.writePicture(p, makeHitGlow()); });
    art.make("bg.png",
             [&](const std::string& p) { return art.writePicture(p, makeStageBackground()); });
    art.make("menu.jpg",
             [&](const std::string& p) { return art.writePicture(p, makeMenuBackground(), 90); });
    for (const GemDetail detail : {GemDetail::Full, GemDetail::Coarse}) {
        // Gives note.dae and hopo.dae, then notecoarse.dae and hopocoarse.dae.
        const std::string suffix = detail == GemDetail::Coarse ? "coarse.dae" : ".dae";
        art.make("note" + suffix, [detail](const std::string& p) {
            return writeText(p, writeCollada(makeNoteGem(detail)));
        });
        art.make("hopo" + suffix, [detail](const std::string& p) {
            return writeText(p, writeCollada(makeHammerOnGem(detail)));
        });
    }
    art.make("key.dae",
             [](const std::string& p) { return writeText(p, writeCollada(makeFretButton())); });
    art.make("fretblaze.png",
             [&](const std::string& p) { return art.writePicture(p, makeIcon()); });
    // Makes fiba1.ogg to fiba6.ogg, handing each its own number.
    for (int i = 1; i <= 6; ++i)
        art.make("fiba" + std::to_string(i) + ".ogg",
                 [i](const std::string& p) { return writeFailSound(p, i); });
    art.make("click.ogg", [](const std::string& p) { return writeClickTrack(p); });
    return art.failed() ? 1 : 0;
}
