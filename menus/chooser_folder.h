#pragma once
// The folders the song chooser lists and the path it shows, as the player walked them: a
// linked folder is entered by its own name, and ".." goes back the way the player came (as a
// shell's `cd ..` does), never to the parent of a link's target.
#include <string>
#include <vector>

namespace fbz
{

// Listed first in every folder but the root; entering it goes one folder up.
constexpr const char* kParentEntry = "..";

// `path` made absolute against `folder` when it is relative, with "." and ".." taken from the
// text alone (links are not looked up), and no separator at its end unless it is "/".
std::string walkedPath(const std::string& folder, const std::string& path);

// The names of the folders in `folder`, links to folders included: kParentEntry first (not
// in "/"), the others by name regardless of case. A folder that cannot be read lists only
// kParentEntry.
std::vector<std::string> listFolders(const std::string& folder);

} // namespace fbz
