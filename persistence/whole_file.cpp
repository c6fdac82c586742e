/*
 * Loads a file's bytes together with the stat fields that mark its version. The identity comes
 * from the open handle rather than the path, so it belongs to the very file whose bytes follow,
 * even if another file is renamed over the path meanwhile. Comparing it later with a fresh
 * identity of the path shows whether the file has to be read again.
 */
#include "persistence/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace fbz
{
namespace
{

FileIdentity identityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.changedSeconds = status.st_ctim.tv_sec;
    identity.changedNanoseconds = status.st_ctim.tv_nsec;
    return identity;
}

} // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    // The change time catches an edit whose size and modification time were put back, since
    // setting a file's times updates it.
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.changedSeconds == b.changedSeconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

bool fileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity = identityOf(status);
    return true;
}

FileReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                             FileIdentity& identity)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Unreadable;
    struct stat status;
    // Opening a directory for reading can succeed, so the type is checked before any read.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return FileReadResult::Unreadable;
    }
    identity = identityOf(status);
    // One read of the file's size, then small reads for anything that grew meanwhile.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            // Shrinks to what arrived: a file measured at 10000 bytes but cut to 6000 leaves 6000.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::uint8_t buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        // Partial content is dropped, so bytes holds something only when the result is Read.
        bytes.clear();
        return FileReadResult::Unreadable;
    }
    return FileReadResult::Read;
}

} // namespace fbz
