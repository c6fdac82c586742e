#pragma once

#include <string>
#include <vector>

namespace fbz::art
{

struct Vec3 {
    float x, y, z;
};

// One named part of a mesh: triangles with a normal per vertex.
struct MeshPart {
    std::string id; // becomes the part's name in the engine's mesh cache, after '#'
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<unsigned> indices;
};

// A Collada 1.4 document with one geometry per part. The highway shows meshes scaled 18
// and turned half a turn about x, so parts are built upright and turned here.
std::string writeCollada(const std::vector<MeshPart>& parts);

// A gem's full shape, or the coarse one the highway draws where the gem is small on screen:
// fewer sides and the same part names, so the theme's colour sets apply to both.
enum class GemDetail { Full, Coarse };

// The note gem, the hammer-on gem and the fret button.
std::vector<MeshPart> makeNoteGem(GemDetail detail);
std::vector<MeshPart> makeHammerOnGem(GemDetail detail);
std::vector<MeshPart> makeFretButton();

} // namespace fbz::art
