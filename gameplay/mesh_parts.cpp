/*
 * Turns cached meshes into coloured scene nodes and tells which of them can be drawn in batches.
 * addMeshParts finds meshes by name and has partColor choose their tint, so the meshes must be in
 * the cache before it runs. gathersPart inspects the finished nodes, using partMaterial to look at
 * the material each buffer is really drawn with.
 */
#include "gameplay/mesh_parts.h"

#include <cstring>

namespace fbz
{

using namespace irr;

// The fret indexes each matching set's colours unchecked, so it must be a valid lane.
video::SColor partColor(const std::vector<ColorSet>& sets, int fret, const char* cacheName)
{
    video::SColor color = firstSetColor(sets, fret);
    for (const ColorSet& set : sets) {
        // An empty name occurs in every string, so without the first test an unnamed set would
        // override earlier matches.
        if (!set.name.empty() && std::strstr(cacheName, set.name.c_str()))
            color = set.colors[fret];
    }
    return color;
}

// The parent owns the nodes and the result only borrows them: whoever removes the children must
// also forget these pointers.
std::vector<scene::IMeshSceneNode*> addMeshParts(scene::ISceneNode* parent,
                                                 scene::ISceneManager* sceneManager,
                                                 const char* part, const char* excluded,
                                                 const std::vector<ColorSet>& sets, int fret,
                                                 const core::vector3df& position)
{
    std::vector<scene::IMeshSceneNode*> nodes;
    scene::IMeshCache* cache = sceneManager->getMeshCache();
    for (u32 i = 0; i < cache->getMeshCount(); ++i) {
        const char* name = cache->getMeshName(i).getPath().c_str();
        if (!std::strstr(name, part) || (excluded && std::strstr(name, excluded)))
            continue;
        scene::IAnimatedMesh* mesh = cache->getMeshByIndex(i);
        scene::IMeshSceneNode* node = sceneManager->addMeshSceneNode(
            mesh->getMesh(0), parent, -1, position, core::vector3df(180.0f, 0.0f, 0.0f),
            core::vector3df(18.0f, 18.0f, 18.0f));
        // No node is made for a null mesh; skipping it keeps nulls out of the result.
        if (!node)
            continue;
        for (u32 m = 0; m < node->getMaterialCount(); ++m) {
            video::SMaterial& material = node->getMaterial(m);
            material.Lighting = true;
            material.setFlag(video::EMF_BILINEAR_FILTER, true);
            material.setFlag(video::EMF_ANISOTROPIC_FILTER, true);
            material.FogEnable = true;
        }
        // A mesh node has its own copy of the mesh's materials by default, so this tint doesn't
        // reach other frets using the same mesh.
        if (node->getMaterialCount() > 0)
            node->getMaterial(0).EmissiveColor = partColor(sets, fret, name);
        nodes.push_back(node);
    }
    return nodes;
}

video::SMaterial& partMaterial(scene::IMeshSceneNode& part, scene::IMeshBuffer& buffer, u32 index)
{
    return part.isReadOnlyMaterials() ? buffer.getMaterial() : part.getMaterial(index);
}

bool gathersPart(video::IVideoDriver& driver, scene::IMeshSceneNode& part)
{
    scene::IMesh* mesh = part.getMesh();
    if (!mesh)
        return false;
    // One unsuitable buffer rejects the whole part, because a part is drawn either entirely in
    // batches or entirely by the scene.
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        if (buffer->getVertexType() != video::EVT_STANDARD ||
            buffer->getIndexType() != video::EIT_16BIT)
            return false;
        // The engine's own types say what they are; a type added to the driver, its renderer.
        const video::SMaterial& material = partMaterial(part, *buffer, i);
        const video::IMaterialRenderer* renderer =
            driver.getMaterialRenderer(material.MaterialType);
        // Transparent parts stay with the scene, which draws them in a later, sorted pass. With no
        // renderer registered for the type, the material's own answer decides.
        if (material.isTransparent() || (renderer && renderer->isTransparent()))
            return false;
    }
    return true;
}

} // namespace fbz
