// The launchers and the missiles' life: pooled missiles fired along the launcher's facing, how often each
// launcher fires and when, and the way home after five seconds.
#include <gtest/gtest.h>

#include "game/weapons/missiles.h"
#include "game_fixture.h"

using namespace bexo;

namespace {

// Each test starts with an inactive template missile and three clones of it under the Powerups
// object, then builds a launcher around the template. Shots are judged by counting the missiles
// that are active at the top of the scene.
class WeaponsTest : public bexo::testing::GameFixture {
protected:
    GameObject* rocket = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        GameObject* holder = world->CreateObject("TestTemplates");
        holder->SetActive(false);
        rocket = world->CreateObject("TestRocket", holder->transform());
        rocket->tag = "EnemyBullet";
        rocket->AddComponent<MissileCollision>();
        // Clones take the template's exact name because Out() finds missiles by name.
        for (int i = 0; i < 3; ++i)
            world->Instantiate(rocket, GameManager::Powerups(), false)->name = rocket->name;
    }
    int Out() const {
        int n = 0;
        // Only root objects count, so the template under its holder is left out, as is a clone
        // still parented to Powerups.
        for (Transform* r : world->roots())
            n += r->gameObject()->name == "TestRocket" && r->gameObject()->activeInHierarchy();
        return n;
    }
    template <class L>
    L* Launcher(Vector3 at, float yaw) {
        GameObject* go = world->CreateObject("Launcher");
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        // Inactive while the component is added, so the launcher already has its missile when it
        // becomes active.
        go->SetActive(false);
        L* l = go->AddComponent<L>();
        l->missile = rocket;
        go->SetActive(true);
        return l;
    }
};

}  // namespace

TEST_F(WeaponsTest, TheHerosLauncherFiresAtMostOncePerIntervalHoweverOftenItIsAsked) {
    auto* l = Launcher<BexoMissile>({0, 0.5f, 0}, 0.0f);
    for (int i = 0; i < 5; ++i) {
        PlayerWeaponType::Shoot();
        Seconds(0.1);
    }
    EXPECT_EQ(Out(), 1);
    // The five calls span 0.5 seconds, so the next one comes 1.1 seconds after the first shot.
    Seconds(0.6);
    PlayerWeaponType::Shoot();
    EXPECT_EQ(Out(), 2) << "a second missile once the interval has passed";
    // Its latest missile flies along its facing at `speed`.
    GameObject* latest = l->thisMissile.get();
    ASSERT_NE(latest, nullptr);
    const float z0 = latest->transform()->position().z;
    Seconds(0.5);
    EXPECT_NEAR(latest->transform()->position().z - z0, l->speed * 0.5f, 0.6f);
}

TEST_F(WeaponsTest, AMissileGoesHomeFiveSecondsAfterItWasFired) {
    Launcher<BexoMissile>({0, 30.0f, 0}, -90.0f);  // up high, firing across: it meets nothing
    PlayerWeaponType::Shoot();
    ASSERT_EQ(Out(), 1);
    // Checked 0.2 seconds before the lifetime ends and again 0.2 seconds after it.
    Seconds(MissileCollision::kLifetime - 0.2);
    EXPECT_EQ(Out(), 1);
    Seconds(0.4);
    EXPECT_EQ(Out(), 0);
}

TEST_F(WeaponsTest, TheStraightLauncherWaitsSevenSecondsAndFiresOnlyInTheBossFight) {
    StartRun();
    ASSERT_EQ(state(), GameState::Playing);
    Launcher<FastStraight>({0, 30.0f, 20.0f}, 180.0f);
    // Eight seconds outlasts the seven-second wait, so only the game state can be holding fire
    // here.
    Seconds(8);
    EXPECT_EQ(Out(), 0) << "not outside the boss fight";
    GameManager::SetGameState(GameState::Boss);
    Seconds(1.1);
    EXPECT_GE(Out(), 1);
}
