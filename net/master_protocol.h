#pragma once
// The master server's web interface: the port, the paths and the add request's query keys,
// as the game and fbzds ask and fbzmaster answers.
#include <cstddef>
#include <string_view>

namespace fbz
{

// A plain web service on the HTTP port; the game always connects there.
constexpr int kMasterServerPort = 80;

constexpr std::string_view kMasterRootPath = "/";
constexpr std::string_view kMasterAddPath = "/add.php";
constexpr std::string_view kMasterDeletePath = "/delete.php";
constexpr std::string_view kMasterListPath = "/list2.php";

// The add request's query keys, in the order a game server sends them.
constexpr std::string_view kMasterNameKey = "name";
constexpr std::string_view kMasterPortKey = "port";
constexpr std::string_view kMasterPlayersKey = "players";
constexpr std::string_view kMasterMaxPlayersKey = "maxplayers";
constexpr std::string_view kMasterVersionKey = "version";
// Bytes of a server name that go into an add request, at most.
constexpr std::size_t kMasterNameBytes = 64;

} // namespace fbz
