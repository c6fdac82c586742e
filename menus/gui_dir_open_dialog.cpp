#include "menus/gui_dir_open_dialog.h"

#include "persistence/song_database.h"

// Placeholder until the song chooser lands: an empty hidden dialog with the song database.
namespace fbz
{

GUIDirOpenDialog::GUIDirOpenDialog(irr::gui::IGUIEnvironment* environment,
                                   irr::gui::IGUIElement* parent, sound::System*)
    : irr::gui::IGUIFileOpenDialog(environment, parent, 0, irr::core::recti(0, 0, 350, 250)),
      songDatabase_(std::make_unique<SongDatabase>(environment->getFileSystem()))
{
    setVisible(false);
}
GUIDirOpenDialog::~GUIDirOpenDialog() = default;
bool GUIDirOpenDialog::OnEvent(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}
void GUIDirOpenDialog::draw()
{
    drawDialogFrame(*this, Environment);
}
const wchar_t* GUIDirOpenDialog::getFileName() const
{
    return L"";
}
const irr::io::path& GUIDirOpenDialog::getDirectoryName()
{
    static const irr::io::path none;
    return none;
}
std::int32_t GUIDirOpenDialog::chosenDifficulty() const
{
    return -1;
}
std::int32_t GUIDirOpenDialog::chosenInstrument() const
{
    return 0;
}
bool GUIDirOpenDialog::hasChosenDirectory() const
{
    return false;
}
void GUIDirOpenDialog::fillDirectoryList() {}
void GUIDirOpenDialog::stopPreview() {}

} // namespace fbz
