#pragma once

namespace fbz
{

enum class Judgement;
class MatchHooks;
class Stage;
struct ActionInput;
struct PlayScreen;
struct SongState;
struct SoundStream;

// The one place where judgements reach the engine: the rules of judgement.h decide on a
// stage's highway record, and what they decide is carried out here on the stage's keys and
// note nodes, the player's stem, the fail sounds and the match.

// The rules run on a stage: the note depths of this moment are read from the note nodes into
// the stage's highway record first, and the outcomes are shown on its keys and notes after.
Judgement judgeStrum(Stage& stage, const ActionInput& input);
Judgement judgeFretChange(Stage& stage, ActionInput& input);
bool updateSustains(Stage& stage, ActionInput& input, double speedMultiplier);
int passMissedNotes(Stage& stage);
void remotePass(Stage& stage, bool onStreak);

// A hit: counted, the stem back to full volume; after a strum also a score report and, in
// cooperative play, a cooperative hit.
void applyHit(PlayScreen& screen, SongState& song, MatchHooks& match, bool afterStrum);

// A strum that hit nothing: a fail sound, the streak broken, the stem at its error volume,
// a score report and, in cooperative play, a cooperative miss.
void applyStrumMiss(PlayScreen& screen, SongState& song, MatchHooks& match);

// A sustain let go too early: the stem at its error volume and, in cooperative play, a
// cooperative miss. Streak and level stay.
void applyDrop(SongState& song, MatchHooks& match);

// The local highway's per-frame pass: notes passing unhit are judged missed and put the
// stem at its error volume; finished notes leave.
void missPass(Stage& stage, SoundStream* playerStem);

} // namespace fbz
