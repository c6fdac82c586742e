#pragma once
// The song chooser and lobby pages of the menu screen for fbzshot: a chooser browsing a music
// folder made for the picture with a song selected, and a lobby with three players.
#include <string>

namespace fbz
{
class GUIMainMenu;
}

namespace fbz::shot
{

// Makes a music folder in `scratch` (the working directory, where the chooser keeps its song
// database), opens the chooser there and selects a song with scores and ratings.
void openChooserPage(GUIMainMenu& menu, const std::string& scratch);
// The same with downloaded songs that have a song.ini: the selected one shows its facts.
void openSongIniPage(GUIMainMenu& menu, const std::string& scratch);
// Shows the lobby with three players, their marks, the leader's song and a few chat lines.
void openLobbyPage(GUIMainMenu& menu);

} // namespace fbz::shot
