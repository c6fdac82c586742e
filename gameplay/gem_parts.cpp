/*
 * Switches the mesh nodes of a gem between a full and a coarse level of detail, and measures the
 * gem's width. Pairing takes the mesh each node holds at that moment as the full one, so it has to
 * run before any switch to coarse; the resulting list is what the switch then walks. The list
 * holds plain pointers without grabbing them, so nodes and cached meshes must outlive it.
 */
#include "gameplay/gem_parts.h"

#include <string>

namespace fbz
{

using namespace irr;

std::vector<GemPart> pairCoarseMeshes(const std::vector<scene::IMeshSceneNode*>& nodes,
                                      scene::IMeshCache& cache, const char* fullFile,
                                      const char* coarseFile)
{
    std::vector<GemPart> parts;
    for (scene::IMeshSceneNode* node : nodes) {
        std::string name = cache.getMeshName(node->getMesh()).getPath().c_str();
        const std::size_t at = name.find(fullFile);
        if (at == std::string::npos)
            return {};
        // With "note.dae#" and "notecoarse.dae#", "note.dae#head" becomes "notecoarse.dae#head":
        // the part name after the file name is kept.
        name.replace(at, std::string(fullFile).size(), coarseFile);
        scene::IAnimatedMesh* coarse = cache.getMeshByName(name.c_str());
        if (!coarse || !coarse->getMesh(0))
            return {};
        parts.push_back({node, node->getMesh(), coarse->getMesh(0)});
    }
    return parts;
}

void showGemLevel(const std::vector<GemPart>& parts, bool coarse)
{
    for (const GemPart& part : parts) {
        scene::IMesh* mesh = coarse ? part.coarse : part.full;
        // A part already at the wanted level costs one comparison, with no materials copied.
        if (part.node->getMesh() == mesh)
            continue;
        // A new mesh brings its own materials; the part keeps the ones it was given.
        core::array<video::SMaterial> materials;
        for (u32 m = 0; m < part.node->getMaterialCount(); ++m)
            materials.push_back(part.node->getMaterial(m));
        part.node->setMesh(mesh);
        // The two meshes may differ in material count: surplus saved materials are dropped,
        // surplus new ones stay as the mesh brought them.
        for (u32 m = 0; m < part.node->getMaterialCount() && m < materials.size(); ++m)
            part.node->getMaterial(m) = materials[m];
    }
}

f32 gemWidth(const std::vector<scene::IMeshSceneNode*>& nodes)
{
    core::aabbox3df box;
    bool first = true;
    for (scene::IMeshSceneNode* node : nodes) {
        core::aabbox3df part = node->getMesh()->getBoundingBox();
        node->getRelativeTransformation().transformBoxEx(part);
        // A default box already spans -1 to 1, so merging into it would never give a width below
        // 2.
        if (first)
            box = part;
        else
            box.addInternalBox(part);
        first = false;
    }
    return first ? 0.0f : box.getExtent().X;
}

} // namespace fbz
