// The game scene with its pickups, and helpers to lay coin rows and powerups on a test block of road.
#pragma once

#include <string>
#include <vector>

#include "content/pickups_content.h"
#include "game/pickups/coins.h"
#include "game/pickups/move_to_player.h"
#include "game/pickups/powerup_collectable.h"
#include "game/pickups/powerup_manager.h"
#include "game/track/coin_section.h"
#include "game/track/powerup_spawner.h"
#include "game_fixture.h"

namespace bexo::testing {

class PickupsFixture : public GameFixture {
protected:
    GameObject* templates = nullptr;
    GameObject* trafficClearTpl = nullptr;
    GameObject* vorkanTpl = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        templates = RootNamed("PickupTemplates");
        if (!templates) {  // the scene does not build them yet
            content::BuildPickups(*world, hero().transform());
            templates = RootNamed("PickupTemplates");
        }
        ASSERT_NE(templates, nullptr);
        trafficClearTpl = Tpl("TrafficClear");
        vorkanTpl = Tpl("Vorkan");
        // The road's own traffic would end these runs at random; pickups are what is tested here.
        hero().isCheating = true;
    }

    GameObject* RootNamed(const char* name) const {
        for (Transform* t : world->roots())
            if (t->gameObject()->name == name) return t->gameObject();
        return nullptr;
    }
    GameObject* Tpl(const char* name) const {
        Transform* t = templates->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }

    /// An active stretch of road far from the streamer's blocks, standing in for a pattern on a block.
    GameObject* Block(Vector3 at = {0, 0, 20}) {
        GameObject* b = world->CreateObject("TestBlock");
        b->transform()->SetPosition(at);
        return b;
    }
    CoinSection* Row(Transform* block, bool willCurve, int coinCount, Vector3 at = {}) {
        GameObject* go = world->CreateObject("Row", block);
        go->SetActive(false);
        go->transform()->SetLocalPosition(at);
        auto* cs = go->AddComponent<CoinSection>();
        cs->willCurve = willCurve;
        cs->coinCount = coinCount;
        go->SetActive(true);
        return cs;
    }

    /// Flies a pickup in as the hero's trigger would, and lets it arrive.
    void Collect(MoveToPlayer* m, double seconds = 2.0) {
        m->ComeToPapa();
        for (int i = 0; i < static_cast<int>(seconds * 60) && m->willGo; ++i)
            Frames(1);
    }
    template <class T>
    static std::vector<T*> All(GameObject* root) {
        std::vector<T*> out;
        root->GetComponentsInChildren(out, true);
        return out;
    }
};

}  // namespace bexo::testing
