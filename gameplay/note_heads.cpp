#include "gameplay/note_heads.h"

#include "gameplay/mesh_parts.h"
#include "gameplay/note.h"

namespace fbz
{

using namespace irr;

namespace
{

bool sameLook(const video::SMaterial& a, const video::SMaterial& b)
{
    // The emissive colour tells most parts apart before the whole material is compared.
    return a.EmissiveColor == b.EmissiveColor && a == b;
}

} // namespace

NoteHeads::NoteHeads(scene::ISceneNode* parent, const NoteLists& notes)
    : ISceneNode(parent, parent->getSceneManager()), notes_(notes), batches_(sameLook),
      box_(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
    // The parts lie wherever their notes are; the driver clips what a view cannot see.
    setAutomaticCulling(scene::EAC_OFF);
}

void NoteHeads::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    for (const std::vector<Note*>& notes : notes_) {
        for (const Note* note : notes) {
            if (!note->headParts().empty()) {
                SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
                ISceneNode::OnRegisterSceneNode();
                return;
            }
        }
    }
    ISceneNode::OnRegisterSceneNode();
}

void NoteHeads::gather(scene::IMeshSceneNode& part)
{
    scene::IMesh* mesh = part.getMesh();
    const core::matrix4& world = part.getAbsoluteTransformation();
    // The driver turns normals by the inverse transpose of the world matrix and does not
    // make them unit length again; turning them the same way here keeps the lighting.
    core::matrix4 normalTurn;
    world.getInverse(normalTurn);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
        Batch& batch = batches_.batchFor(partMaterial(part, *buffer, i));
        const u32 first = static_cast<u32>(batch.vertices.size());
        const auto* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
        for (u32 v = 0; v < buffer->getVertexCount(); ++v) {
            video::S3DVertex placed = vertices[v];
            world.transformVect(placed.Pos);
            normalTurn.inverseRotateVect(placed.Normal);
            batch.vertices.push_back(placed);
        }
        const u16* indices = buffer->getIndices();
        for (u32 n = 0; n < buffer->getIndexCount(); ++n)
            batch.indices.push_back(first + indices[n]);
    }
}

std::size_t NoteHeads::collect()
{
    batches_.restart();
    video::IVideoDriver& driver = *SceneManager->getVideoDriver();
    for (const std::vector<Note*>& notes : notes_) {
        for (const Note* note : notes) {
            if (!note->isVisible())
                continue;
            for (scene::IMeshSceneNode* part : note->headParts()) {
                if (part->isVisible() && gathersPart(driver, *part))
                    gather(*part);
            }
        }
    }
    return batches_.size();
}

void NoteHeads::render()
{
    collect();
    batches_.draw(*SceneManager->getVideoDriver());
}

} // namespace fbz
