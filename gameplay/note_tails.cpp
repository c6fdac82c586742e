/*
 * Merges the tails of a highway's notes into a few world-space triangle lists, so the driver gets
 * one draw per look instead of two per note. While the scene registers its nodes, the box is
 * refitted to the notes and the node queues itself if a camera can see it. Rendering then gathers
 * all tails afresh, because notes move and a struck tail shortens.
 */
#include "gameplay/note_tails.h"

#include "gameplay/note.h"

namespace fbz
{

using namespace irr;

namespace
{

// A tail's six vertices make two quads of four: the body from vertex 0, the end from vertex 2.
constexpr int kQuadVertices = 4;
// Vertices 2 and 3 belong to both quads: the body takes 0 to 3, the end 2 to 5.
constexpr int kEndFirstVertex = 2;
const u32 kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// The first material met stands for its whole batch, so tails that agree in type and texture must
// not differ in anything else that shows.
bool sameLook(const video::SMaterial& a, const video::SMaterial& b)
{
    return a.MaterialType == b.MaterialType && a.getTexture(0) == b.getTexture(0);
}

} // namespace

NoteTails::NoteTails(scene::ISceneNode* parent, const NoteLists& notes)
    : ISceneNode(parent, parent->getSceneManager()), notes_(notes), batches_(sameLook)
{
}

void NoteTails::OnRegisterSceneNode()
{
    // Highways stand apart in one scene: each camera draws only the tails it can see.
    bool any = false;
    for (const std::vector<Note*>& notes : notes_) {
        for (const Note* note : notes) {
            // Notes and this node are children of the highway: their boxes share its space.
            core::aabbox3d<f32> box = note->getBoundingBox();
            note->getRelativeTransformation().transformBoxEx(box);
            if (any) {
                box_.addInternalBox(box);
            } else {
                box_ = box;
                any = true;
            }
        }
    }
    // Without notes the box is stale, so nothing is queued. The sky box pass runs before the solid
    // one, which puts tails on screen before the mesh heads.
    if (IsVisible && any && !SceneManager->isCulled(this))
        SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
    ISceneNode::OnRegisterSceneNode();
}

std::size_t NoteTails::collect()
{
    batches_.restart();
    video::S3DVertex vertices[6];
    for (const std::vector<Note*>& notes : notes_) {
        for (const Note* note : notes) {
            if (!note->isVisible() || !note->drawnTail(vertices))
                continue;
            const core::matrix4& world = note->getAbsoluteTransformation();
            for (video::S3DVertex& v : vertices)
                world.transformVect(v.Pos);
            const struct {
                const video::SMaterial& material;
                const video::S3DVertex* vertices;
            } quads[2] = {{note->tailBodyMaterial(), vertices},
                          {note->tailEndMaterial(), vertices + kEndFirstVertex}};
            for (const auto& quad : quads) {
                Batch& batch = batches_.batchFor(&quad.material);
                // Taken before the insert, as indices count from the batch's start: a second quad
                // has first = 4 and gets 4, 6, 5, 5, 6, 7.
                const u32 first = static_cast<u32>(batch.vertices.size());
                batch.vertices.insert(batch.vertices.end(), quad.vertices,
                                      quad.vertices + kQuadVertices);
                for (u32 index : kQuadIndices)
                    batch.indices.push_back(first + index);
            }
        }
    }
    return batches_.size();
}

void NoteTails::render()
{
    collect();
    batches_.draw(*SceneManager->getVideoDriver());
}

} // namespace fbz
