#pragma once
// The song chooser's folder browser: the list of the folders in one folder under the path of
// that folder, as the player walked them (see chooser_folder.h), and finding a row by typing
// the first letters of its folder name or song.ini title.
#include "menus/type_to_find.h"

#include <irrlicht.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

class ChooserBrowser
{
  public:
    // Adds the list and the path text to `dialog`.
    void build(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* dialog);

    // The list shows the folders of `folder` and the path text names it. Nothing without a
    // skin (the engine has no icon to show then).
    void show(const std::string& folder);
    const std::string& folder() const { return folder_; }
    // The path of the list's selected entry, as the player walked to it; empty without a
    // selection.
    std::string selectedPath() const;
    // Adds a typed letter (at nowMs on a millisecond clock) to the letters typed in quick
    // succession and returns the first row whose folder name or title starts with them, -1
    // when none does.
    int rowForTypedLetter(wchar_t letter, std::uint32_t nowMs);

    irr::gui::IGUIListBox* list() const { return list_; }
    irr::gui::IGUIStaticText* pathText() const { return pathText_; }

  private:
    void readRowTitles();

    irr::gui::IGUIEnvironment* environment_ = nullptr;
    irr::gui::IGUIListBox* list_ = nullptr;
    irr::gui::IGUIStaticText* pathText_ = nullptr;
    // The folder the list shows, by the way the player came (links kept), and the folder
    // name each row shows.
    std::string folder_;
    std::vector<std::string> rows_;
    // For typing into the list: each row's folder name, and its song.ini title once read.
    std::vector<std::wstring> rowNames_;
    std::vector<std::wstring> rowTitles_;
    bool rowTitlesRead_ = false;
    TypedPrefix typed_;
};

// A folder name or path as the skin's font can show it.
std::wstring drawableName(irr::gui::IGUIEnvironment* environment, const std::string& name);

} // namespace fbz
