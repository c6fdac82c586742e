#pragma once
// Triangle lists in world space, one for each look (material) met, each drawn in one call:
// how the note heads and the note tails reach the driver in a few draws instead of some for
// every note. The lists are kept between frames so their storage is reused.
#include <irrlicht.h>

#include <cstddef>
#include <vector>

namespace fbz
{

// `Look` is the material itself (a copy) or a pointer to a material that outlives the frame.
template <typename Look> struct MeshBatch {
    Look material{};
    std::vector<irr::video::S3DVertex> vertices;
    std::vector<irr::u32> indices;
};

inline const irr::video::SMaterial& lookOf(const irr::video::SMaterial& material)
{
    return material;
}
inline const irr::video::SMaterial& lookOf(const irr::video::SMaterial* material)
{
    return *material;
}

template <typename Look> class MeshBatches
{
  public:
    using Batch = MeshBatch<Look>;
    using SameLook = bool (*)(const irr::video::SMaterial&, const irr::video::SMaterial&);

    explicit MeshBatches(SameLook sameLook) : sameLook_(sameLook) {}

    // Empties every batch for the next frame's gathering.
    void restart() { inUse_ = 0; }
    // The batch of the first look met that `sameLook` finds alike, or a new empty one holding
    // `material`.
    Batch& batchFor(const Look& material)
    {
        for (std::size_t i = 0; i < inUse_; ++i) {
            if (sameLook_(lookOf(batches_[i].material), lookOf(material)))
                return batches_[i];
        }
        if (inUse_ == batches_.size())
            batches_.emplace_back();
        Batch& batch = batches_[inUse_++];
        batch.material = material;
        batch.vertices.clear();
        batch.indices.clear();
        return batch;
    }
    std::size_t size() const { return inUse_; }
    const Batch& operator[](std::size_t index) const { return batches_[index]; }

    // Each batch in the order its look was first met, with the world transform at identity.
    void draw(irr::video::IVideoDriver& driver) const
    {
        driver.setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
        for (std::size_t i = 0; i < inUse_; ++i) {
            const Batch& batch = batches_[i];
            driver.setMaterial(lookOf(batch.material));
            driver.drawVertexPrimitiveList(
                batch.vertices.data(), static_cast<irr::u32>(batch.vertices.size()),
                batch.indices.data(), static_cast<irr::u32>(batch.indices.size() / 3),
                irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES, irr::video::EIT_32BIT);
        }
    }

  private:
    SameLook sameLook_;
    std::vector<Batch> batches_;
    std::size_t inUse_ = 0;
};

} // namespace fbz
