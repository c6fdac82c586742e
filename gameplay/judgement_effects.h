#pragma once

namespace fbz
{

class MatchHooks;
class Stage;
struct PlayResources;
struct ScoreRecord;
struct SoundStream;

// What a judgement does to the local player beyond the notes: score record, the player
// stem's volume, the fail sound and the messages to the match.

// A hit: counted, the stem back to full volume; after a strum also a score report and, in
// cooperative play, a cooperative hit.
void applyHit(PlayResources& resources, MatchHooks& match, bool afterStrum);

// A strum that hit nothing: a fail sound, the streak broken, the stem at its error volume,
// a score report and, in cooperative play, a cooperative miss.
void applyStrumMiss(PlayResources& resources, MatchHooks& match);

// A sustain let go too early: the stem at its error volume and, in cooperative play, a
// cooperative miss. Streak and level stay.
void applyDrop(PlayResources& resources, MatchHooks& match);

// The local highway's per-frame pass: notes passing unhit are judged missed and put the
// stem at its error volume; finished notes leave.
void missPass(Stage& stage, ScoreRecord& record, SoundStream* playerStem);

} // namespace fbz
