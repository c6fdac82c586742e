/*
 * Shows one folder at a time in a list box and keeps the data to turn a row back into a path or to
 * find a row by typing. build must come first, because the other methods use the elements it
 * creates. Each show replaces the listing; the folder names, their wide copies and the titles
 * share the list's row numbers, so they must be filled in the same order.
 */
#include "menus/chooser_browser.h"

#include "charts/song_ini.h"
#include "menus/chooser_folder.h"
#include "menus/chooser_layout.h"
#include "menus/readable_text.h"
#include "persistence/code_page_text.h"

namespace fbz
{

void ChooserBrowser::build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog)
{
    environment_ = environment;
    list_ = environment->addListBox(kDirectoryList, dialog, kDirectoryListId, true);
    list_->setSubElement(true);
    list_->setAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT,
                        irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT);

    pathText_ = environment->addStaticText(L"", kPathText, true, false, dialog, -1);
    pathText_->setSubElement(true);
    pathText_->setAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT,
                            irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

void ChooserBrowser::show(const std::string& folder)
{
    // Checked before anything changes, so without a skin the folder and rows of the last listing
    // stay together.
    irr::gui::IGUISkin* skin = environment_->getSkin();
    if (skin == nullptr)
        return;
    folder_ = folder;
    list_->clear();
    rows_ = listFolders(folder_);
    rowNames_.clear();
    rowTitles_.clear();
    // A flag marks the titles as unread, since an empty vector could also belong to a folder with
    // no rows.
    rowTitlesRead_ = false;
    const irr::s32 icon = static_cast<irr::s32>(skin->getIcon(irr::gui::EGDI_DIRECTORY));
    const irr::video::SColor text = listTextColor(*skin);
    for (const std::string& name : rows_) {
        // The full name is kept for typing, while the list gets a form limited to what the font
        // can draw.
        rowNames_.push_back(toWide(name.c_str()));
        const irr::u32 row = list_->addItem(drawableName(environment_, name).c_str(), icon);
        list_->setItemOverrideColor(row, irr::gui::EGUI_LBC_TEXT, text);
        list_->setItemOverrideColor(row, irr::gui::EGUI_LBC_ICON, text);
    }
    pathText_->setText(drawableName(environment_, folder_).c_str());
    // A path longer than its box shows its end, where the folder's own name is.
    const bool tooLong = pathText_->getTextWidth() > pathText_->getAbsolutePosition().getWidth();
    pathText_->setTextAlignment(tooLong ? irr::gui::EGUIA_LOWERRIGHT : irr::gui::EGUIA_UPPERLEFT,
                                irr::gui::EGUIA_UPPERLEFT);
}

std::string ChooserBrowser::selectedPath() const
{
    const irr::s32 row = list_->getSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return "";
    // The parent entry needs no special case: ".." chosen in "/songs/rock" gives "/songs".
    return walkedPath(folder_, rows_[static_cast<std::size_t>(row)]);
}

// Titles are read at the first letter typed into a listing, not at every listing.
void ChooserBrowser::readRowTitles()
{
    rowTitles_.clear();
    // The parent entry gets a title too, which keeps the titles' indexes equal to the rows'.
    for (const std::string& name : rows_)
        rowTitles_.push_back(wideFromUtf8(readSongIni(walkedPath(folder_, name)).name));
    rowTitlesRead_ = true;
}

int ChooserBrowser::rowForTypedLetter(wchar_t letter, std::uint32_t nowMs)
{
    if (!rowTitlesRead_)
        readRowTitles();
    return findTypedRow(rowNames_, rowTitles_, typeLetter(typed_, letter, nowMs));
}

std::wstring drawableName(irr::gui::IGUIEnvironment* environment, const std::string& name)
{
    irr::gui::IGUISkin* skin = environment->getSkin();
    return drawableText(skin != nullptr ? skin->getFont() : nullptr, toWide(name.c_str()));
}

} // namespace fbz
