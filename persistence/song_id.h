#pragma once
// The song id: a 32-bit check value over a song's notes.mid that names the song in
// song_db.xml and between players, whatever directory it lies in.
#include <cstdint>
#include <cstdio>
#include <string>

namespace fbz
{

// The id of an open notes.mid, read from its start. Only the file's size and its first line
// (read as a text-mode line: CR LF counts as LF, 0x1A ends the read) count. Every bit is part
// of the file format and the network protocol.
std::uint32_t computeSongId(std::FILE* notesFile);

// The id of a notes.chart: a CRC-32 of the same generator polynomial over every bit of the
// file (initial value 0, no reflection, no final inversion). A notes.mid's rule would give
// every chart of one size the same id: it hashes the first line only and counts every text
// byte as the same bit.
std::uint32_t computeTextChartSongId(std::FILE* chartFile);

// The id of "<directory>/notes.mid", or of "<directory>/notes.chart" when the directory has
// no notes.mid; false when neither can be opened.
bool songIdOfDirectory(const std::string& directory, std::uint32_t& id);

} // namespace fbz
