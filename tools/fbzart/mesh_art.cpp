#include "tools/fbzart/mesh_art.h"

#include <cmath>
#include <cstdio>

namespace fbz::art
{

namespace
{

constexpr float kPi = 3.14159265f;
// Round shapes are polygons of this many sides; a coarse gem is drawn only a few tens of
// pixels wide, where eight sides still read as round.
constexpr int kSides = 16;
constexpr int kCoarseSides = 8;

Vec3 sub(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalised(Vec3 v)
{
    const float length = std::sqrt(dot(v, v));
    return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{0, 1, 0};
}

// A flat-shaded triangle, wound so that the engine shows the side its normal faces.
void addTriangle(MeshPart& part, Vec3 a, Vec3 b, Vec3 c, Vec3 outward)
{
    const Vec3 n = normalised(cross(sub(b, a), sub(c, a)));
    if (dot(n, outward) < 0)
        std::swap(b, c);
    const Vec3 normal = dot(n, outward) < 0 ? Vec3{-n.x, -n.y, -n.z} : n;
    for (Vec3 v : {a, b, c}) {
        part.indices.push_back(static_cast<unsigned>(part.positions.size()));
        part.positions.push_back(v);
        part.normals.push_back(normal);
    }
}

void addQuad(MeshPart& part, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward)
{
    addTriangle(part, a, b, c, outward);
    addTriangle(part, a, c, d, outward);
}

Vec3 ring(int sides, float radius, float y, int side, float turn = 0.0f)
{
    const float angle = (side + turn) * 2.0f * kPi / sides;
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// A band between two circles (r1 at y1, r2 at y2), facing away from the axis or, when
// inward, towards it.
void addBand(MeshPart& part, int sides, float r1, float y1, float r2, float y2, bool inward = false)
{
    for (int s = 0; s < sides; ++s) {
        const Vec3 a = ring(sides, r1, y1, s), b = ring(sides, r1, y1, s + 1);
        const Vec3 c = ring(sides, r2, y2, s + 1), d = ring(sides, r2, y2, s);
        const Vec3 mid = ring(sides, 1.0f, 0.0f, s, 0.5f);
        const float slope = (r1 - r2) / std::max(1e-4f, std::fabs(y2 - y1));
        Vec3 outward = normalised({mid.x, y2 > y1 ? slope : -slope, mid.z});
        if (inward)
            outward = {-outward.x, -outward.y, -outward.z};
        addQuad(part, a, b, c, d, outward);
    }
}

// A flat disc at height y facing up (or down).
void addDisc(MeshPart& part, int sides, float radius, float y, bool up)
{
    const Vec3 centre{0, y, 0};
    for (int s = 0; s < sides; ++s)
        addTriangle(part, centre, ring(sides, radius, y, s), ring(sides, radius, y, s + 1),
                    {0, up ? 1.0f : -1.0f, 0});
}

// A flat ring at height y facing up.
void addAnnulus(MeshPart& part, int sides, float inner, float outer, float y)
{
    for (int s = 0; s < sides; ++s)
        addQuad(part, ring(sides, inner, y, s), ring(sides, outer, y, s),
                ring(sides, outer, y, s + 1), ring(sides, inner, y, s + 1), {0, 1, 0});
}

// A small lens of light lying on the gem's top, towards the camera's side.
MeshPart makeShine(const std::string& id, int sides, float radius, float y, float offset)
{
    MeshPart shine{id, {}, {}, {}};
    const Vec3 centre{0, y + 0.004f, -offset};
    for (int s = 0; s < sides; ++s) {
        Vec3 a = ring(sides, radius, y, s), b = ring(sides, radius, y, s + 1);
        a = {a.x * 1.6f, y, a.z * 0.55f - offset};
        b = {b.x * 1.6f, y, b.z * 0.55f - offset};
        addTriangle(shine, centre, a, b, {0, 1, 0});
    }
    return shine;
}

void writeFloats(std::string& out, const std::vector<Vec3>& values, bool turned)
{
    char buffer[64];
    for (const Vec3& v : values) {
        // Half a turn about x: (x, y, z) becomes (x, -y, -z).
        std::snprintf(buffer, sizeof buffer, "%.5f %.5f %.5f ", v.x, turned ? -v.y : v.y,
                      turned ? -v.z : v.z);
        out += buffer;
    }
}

} // namespace

std::string writeCollada(const std::vector<MeshPart>& parts)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                      "version=\"1.4.1\">\n<asset><unit meter=\"1\"/><up_axis>Y_UP</up_axis>"
                      "</asset>\n<library_geometries>\n";
    for (const MeshPart& part : parts) {
        const std::string& id = part.id;
        const std::string count = std::to_string(part.positions.size());
        const std::string floats = std::to_string(part.positions.size() * 3);
        out += "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n";
        for (const char* kind : {"positions", "normals"}) {
            const bool isPosition = kind[0] == 'p';
            out += "<source id=\"" + id + "-" + kind + "\"><float_array id=\"" + id + "-" + kind +
                   "-array\" count=\"" + floats + "\">";
            writeFloats(out, isPosition ? part.positions : part.normals, true);
            out += "</float_array><technique_common><accessor source=\"#" + id + "-" + kind +
                   "-array\" count=\"" + count +
                   "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
                   "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
                   "</technique_common></source>\n";
        }
        out += "<vertices id=\"" + id + "-vertices\"><input semantic=\"POSITION\" source=\"#" + id +
               "-positions\"/><input semantic=\"NORMAL\" source=\"#" + id +
               "-normals\"/></vertices>\n<triangles count=\"" +
               std::to_string(part.indices.size() / 3) +
               "\"><input semantic=\"VERTEX\" source=\"#" + id + "-vertices\" offset=\"0\"/><p>";
        for (unsigned index : part.indices)
            out += std::to_string(index) + " ";
        out += "</p></triangles>\n</mesh></geometry>\n";
    }
    out += "</library_geometries>\n<library_visual_scenes><visual_scene id=\"scene\">\n";
    for (const MeshPart& part : parts)
        out += "<node id=\"node-" + part.id + "\"><instance_geometry url=\"#" + part.id +
               "\"/></node>\n";
    out += "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene "
           "url=\"#scene\"/></scene>\n</COLLADA>\n";
    return out;
}

int sidesOf(GemDetail detail)
{
    return detail == GemDetail::Coarse ? kCoarseSides : kSides;
}

// Sizes in mesh units; the highway scales them 18 times (a lane is 15 units wide). Gems have
// no underside: their lower half sinks into the fretboard behind the rim, out of the
// highway camera's sight. A coarse note gem also drops the lip under the rim, thinner than a
// pixel at the size it is drawn.
std::vector<MeshPart> makeNoteGem(GemDetail detail)
{
    const int n = sidesOf(detail);
    MeshPart body{"gembody_mesh1", {}, {}, {}};
    addBand(body, n, 0.30f, 0.03f, 0.30f, 0.08f);
    addBand(body, n, 0.30f, 0.08f, 0.19f, 0.15f);
    addDisc(body, n, 0.19f, 0.15f, true);
    MeshPart rim{"gemrim_mesh2", {}, {}, {}};
    addBand(rim, n, 0.325f, 0.0f, 0.325f, 0.05f);
    addAnnulus(rim, n, 0.29f, 0.325f, 0.05f);
    if (detail == GemDetail::Full)
        addBand(rim, n, 0.325f, 0.0f, 0.29f, -0.01f);
    return {body, rim, makeShine("gemshine_mesh2", n, 0.07f, 0.152f, 0.06f)};
}

std::vector<MeshPart> makeHammerOnGem(GemDetail detail)
{
    const int n = sidesOf(detail);
    MeshPart body{"hopobody_mesh2", {}, {}, {}};
    addBand(body, n, 0.27f, 0.03f, 0.27f, 0.07f);
    addBand(body, n, 0.27f, 0.07f, 0.17f, 0.13f);
    addAnnulus(body, n, 0.11f, 0.17f, 0.13f);
    MeshPart cap{"hopocap_mesh1", {}, {}, {}};
    addBand(cap, n, 0.11f, 0.13f, 0.10f, 0.17f);
    addDisc(cap, n, 0.10f, 0.17f, true);
    MeshPart rim{"hoporim_mesh1", {}, {}, {}};
    addBand(rim, n, 0.30f, 0.0f, 0.30f, 0.045f);
    addAnnulus(rim, n, 0.26f, 0.30f, 0.045f);
    return {body, cap, rim};
}

std::vector<MeshPart> makeFretButton()
{
    const int n = kSides;
    MeshPart ringPart{"keyring_mesh1", {}, {}, {}};
    addBand(ringPart, n, 0.34f, -0.03f, 0.33f, 0.05f);
    addAnnulus(ringPart, n, 0.25f, 0.33f, 0.05f);
    addBand(ringPart, n, 0.25f, 0.05f, 0.25f, 0.0f, true);
    MeshPart cap{"keycap_mesh2", {}, {}, {}};
    addDisc(cap, n, 0.25f, 0.01f, true);
    MeshPart base{"keybase_mesh1", {}, {}, {}};
    addDisc(base, n, 0.37f, -0.03f, true);
    addBand(base, n, 0.37f, -0.03f, 0.37f, -0.05f);
    return {ringPart, cap, base};
}

} // namespace fbz::art
