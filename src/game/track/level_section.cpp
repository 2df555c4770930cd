#include "game/track/level_section.h"

#include "game/core/game_manager.h"
#include "game/core/pools.h"
#include "game/track/placement.h"

namespace bexo {

void LevelSection::Start() {
    LookUpHelpers();
}

void LevelSection::LookUpHelpers() {
    if (lookedUp_) return;
    lookedUp_ = true;
    powerupSpawner = GetComponent<PowerupSpawner>();
    obstaclePatternManager = GetComponent<ObstaclePatternManager>();
}

void LevelSection::SendSectionStarted() {
    for (const auto& c : gameObject()->components())
        if (auto* r = dynamic_cast<SectionStartedReceiver*>(c.get())) r->OnSectionStarted();
}

void RandomSection::StartNewBlockRow(float) {
    rowCount += 1;
    rowXOffset = 0.0f;
}

int RandomSection::FreeFrom(int index) const {
    // A one-row section's random block may still be out on the road from an earlier pass (a boss called
    // again after a revive): the next free one takes the row, so no copy is made in play.
    const int n = static_cast<int>(blocks.size());
    for (int k = 0; k < n; ++k) {
        const int i = (index + k) % n;
        if (const GameObject* b = blocks[static_cast<size_t>(i)].get(); b && b->transform()->parent())
            return i;
    }
    return index;
}

GameObject* RandomSection::GenerateBlock(float xPos, float zPos) {
    if (meBlock >= static_cast<int>(blocks.size())) meBlock = 0;
    int index = length == 1 ? Random::Range(0, static_cast<int>(blocks.size())) : meBlock;
    if (length == 1) index = FreeFrom(index);
    pos = {xPos + rowXOffset, 0.0f, zPos};
    GameObject* block = blocks[static_cast<size_t>(index)].get();
    if (!block) return nullptr;
    GameObject* chosen = block;
    if (!block->transform()->parent()) {
        // Still out on the road from an earlier row: the live block stays, a copy takes the new row.
        chosen = World::current()->Instantiate(block, pos, Quaternion::identity());
        Debug::Log("RandomSection :: GenerateBlock");
        // The copy joins the section's blocks, so later passes reuse it instead of copying again: the
        // section never holds more blocks than the road has ever had out at once.
        blocks.emplace_back(chosen);
    } else {
        block->transform()->SetPosition(pos);
    }
    chosen->transform()->SetParent(nullptr);
    meBlock += 1;
    chosen->SetActive(true);
    return chosen;
}

void SectionSequence::StartNewBlockRow(float) {
    blockCount += 1;
    if (blockCount == rowsPerBlock) {
        blockCount = 0;
        sequenceIndex += 1;
        if (sequenceIndex == static_cast<int>(blockSequence.size())) {
            sequenceIndex = 0;
            loops += 1;
        }
    }
}

GameObject* SectionSequence::GenerateBlock(float xPos, float zPos) {
    if (blockSequence.empty()) return nullptr;
    GameObject* tpl = blockSequence[static_cast<size_t>(sequenceIndex) % blockSequence.size()].get();
    if (!tpl) return nullptr;
    Vector3 at{xPos, 0.0f, zPos};
    // A copy retired earlier (it carries the template's exact name) takes the row before a new one is
    // made, so a long run does not pile up copies.
    if (Transform* root = themesRoot.get())
        for (Transform* c : root->children())
            if (c->gameObject() != tpl && c->gameObject()->name == tpl->name) {
                GameObject* reuse = c->gameObject();
                reuse->transform()->SetParent(nullptr);
                reuse->transform()->SetPosition(at);
                reuse->transform()->SetRotation(Quaternion::identity());
                reuse->SetActive(tpl->activeSelf());
                return reuse;
            }
    GameObject* copy = World::current()->Instantiate(tpl, at, Quaternion::identity());
    copy->transform()->SetParent(nullptr);
    return copy;
}

void ThemePieceInfo::ResetBlock() {
    // Only a pattern still lying on this block is this block's to release.
    if (ObstaclePattern* p = obstaclePattern.get(); p && p->transform()->parent() == transform())
        p->ResetPattern();
    obstaclePattern = nullptr;
    // A powerup collected from this block may already lie on a newer one: only one still here goes back.
    if (GameObject* pu = powerup.get(); pu && pu->transform()->IsChildOf(transform()))
        GameManager::ResetObject(pu, ObjectType::POWERUP);
}

}  // namespace bexo
