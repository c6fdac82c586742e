#pragma once

#include <string>

namespace fbz::test
{

// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes `bytes` to `path`, replacing it; false when the file cannot be written.
bool writeFile(const std::string& path, const std::string& bytes);
// The whole file at `path`, byte for byte; "" when it cannot be read.
std::string readFile(const std::string& path);

} // namespace fbz::test
