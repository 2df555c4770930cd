// The angel messenger meets only a hero on a run. Apart from the boss tests: a contact needs the colliders'
// header, which cannot meet the render headers those tests read the fog through.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/enemies/angel_vorkan_control.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
class AngelTest : public bexo::testing::GameFixture {};
}  // namespace

TEST_F(AngelTest, LeftOnTheMenuRoadHeStartsNoFight) {
    ASSERT_EQ(state(), GameState::InMenus);
    GameObject* angel = GameManager::FindOrMakeObject(level().angelVorkan.get(), GameManager::Powerups());
    ASSERT_NE(angel, nullptr);
    angel->transform()->SetParent(nullptr);
    auto* control = angel->GetComponent<AngelVorkanControl>();
    control->OnTriggerEnter(hero().hitBox.get());
    EXPECT_EQ(state(), GameState::InMenus);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(control->Slowing());
}
