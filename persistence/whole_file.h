#pragma once
// A whole file's bytes, and what tells one version of a file from another.
#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

enum class FileReadResult { Read, Missing, Unreadable };

// What tells one version of a file from another without reading it: a rewrite renames a new
// file over the old one (another inode), and an edit in place changes the times.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
};

bool operator==(const FileIdentity& a, const FileIdentity& b);

// False when the path cannot be examined.
bool fileIdentity(const std::string& path, FileIdentity& identity);

// The identity is that of the file that was read, taken before reading it, so a change made
// while it is read shows as a changed identity afterwards.
FileReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                             FileIdentity& identity);

} // namespace fbz
