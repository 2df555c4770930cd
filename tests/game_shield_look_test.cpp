// The protected hero's shield look: late to show, flickering, and gone without a trace when it ends.
#include <algorithm>
#include <memory>

#include "engine/render/components.h"
#include "game/player/invincible_looks.h"
#include "game_fixture.h"

using namespace bexo;

namespace {
using ShieldLookTest = bexo::testing::GameFixture;
}  // namespace

// Checks the swap of the shield material on the hero's renderers against game time. It confirms
// that the helmet and hat are among the listed renderers, then asks for the shield, watches it
// arrive and flicker, and takes it off. A second round cancels the request while it is still
// waiting. The two lambdas compare the listed renderers with the shared shield material or with
// the material saved for each.
TEST_F(ShieldLookTest, TheShieldShowsTwoSecondsLateFlickersAndComesOffCleanly) {
    ASSERT_NE(InvincibleLooks::instance, nullptr) << "the hero's effects are built with him";
    InvincibleLooks& looks = *InvincibleLooks::instance;
    ASSERT_FALSE(looks.materialData.empty());
    bool helmetListed = false, hatListed = false;
    for (const auto& d : looks.materialData) {
        helmetListed |= d.renderer->gameObject() == hero().helmet.get();
        hatListed |= d.renderer->gameObject() == hero().hat.get();
    }
    EXPECT_TRUE(helmetListed);
    EXPECT_TRUE(hatListed);
    auto wearing = [&](const std::shared_ptr<Material>& m) {
        for (const auto& d : looks.materialData)
            if (d.renderer->material != m) return false;
        return true;
    };
    auto original = [&] {
        for (const auto& d : looks.materialData)
            if (d.renderer->material != d.initialMaterial) return false;
        return true;
    };

    InvincibleLooks::SetInvincibleMaterial();
    // Stops one sixtieth short of two seconds, so the single frame that follows must make the
    // swap.
    Seconds(2.0 - 1.0 / 60);
    EXPECT_TRUE(original());
    Frames(1);
    EXPECT_TRUE(wearing(looks.invincibleMaterial));
    // Starting at opposite ends lets the first sample replace either bound.
    float lo = 1.0f, hi = -1.0f;
    for (int f = 0; f < 30; ++f) {
        Frames(1);
        const float a = looks.invincibleMaterial->GetFloat(ShaderId::Alpha);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 0.9f);
    InvincibleLooks::SetNormalMaterial();
    EXPECT_TRUE(original());
    // The flicker writes to one shared material, so its alpha must be put back too.
    EXPECT_EQ(looks.invincibleMaterial->GetFloat(ShaderId::Alpha), 1.0f);
    Seconds(1);
    EXPECT_TRUE(original()) << "the flicker stopped with it";

    // Called off before it showed: it never shows.
    InvincibleLooks::SetInvincibleMaterial();
    Seconds(1);
    InvincibleLooks::SetNormalMaterial();
    Seconds(2);
    EXPECT_TRUE(original());
}
