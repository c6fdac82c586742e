/*
 * Turns the player's steps through folders into absolute paths and lists the folders at each stop.
 * Paths are resolved as text, and the listing uses the same resolution to decide whether there is
 * a way up.
 */
#include "menus/chooser_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fbz
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kRoot = "/";

std::string lowered(std::string name)
{
    // The cast matters: std::tolower is undefined for a negative char, which bytes beyond ASCII
    // can be.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// By name regardless of (ASCII) case; names that differ only in case keep their byte order.
bool listedBefore(const std::string& a, const std::string& b)
{
    const std::string lowerA = lowered(a);
    const std::string lowerB = lowered(b);
    return lowerA != lowerB ? lowerA < lowerB : a < b;
}

} // namespace

std::string walkedPath(const std::string& folder, const std::string& path)
{
    // From "/songs/a", "../b/" becomes "/songs/a/../b/", then "/songs/b/", and the loop below
    // leaves "/songs/b".
    const fs::path given(path);
    std::string walked =
        (given.is_absolute() ? given : fs::path(folder) / given).lexically_normal().string();
    while (walked.size() > 1 && walked.back() == '/')
        walked.pop_back();
    return walked.empty() ? kRoot : walked;
}

std::vector<std::string> listFolders(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // A separate error code lets an entry that cannot be examined be skipped without ending
        // the listing.
        std::error_code notAFolder;
        if (entry->is_directory(notAFolder))
            names.push_back(entry->path().filename().string());
    }
    // A folder that cannot be read lists only the way back.
    if (error)
        names.clear();
    std::sort(names.begin(), names.end(), listedBefore);
    // Inserted after sorting, so names that sort before ".." cannot displace it.
    if (walkedPath(kRoot, folder) != kRoot)
        names.insert(names.begin(), kParentEntry);
    return names;
}

} // namespace fbz
