/*
 * Keeps the boss villain's health from waking to defeat. Waking restores a full, targetable
 * villain and makes him the current one; missile contacts pass through Hit, which lowers the
 * health and the bar and calls Defeat at zero. Defeat hands the game back to normal play but does
 * not pool the vehicle: that is left to the game-out event.
 */
#include "game/enemies/enemy_ai.h"

#include "engine/anim/particles.h"
#include "engine/ui/slider.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/player/player_control.h"
#include "game/weapons/contact.h"
#include "game/weapons/missiles.h"
#include "game/weapons/place_at.h"

namespace bexo {

EnemyAI* EnemyAI::Current() {
    EnemyAI* e = current_.get();
    return e && e->isActiveAndEnabled() && !e->defeated ? e : nullptr;
}

void EnemyAI::OnEnable() {
    gameObject()->tag = "Enemy";
    currentHealth = fullHealth;
    defeated = false;
    current_ = this;
    if (Slider* bar = healthBar.get()) {
        bar->SetValue(1.0f);
        bar->gameObject()->SetActive(true);
    }
    // Paired with the removal in OnDisable, so that a villain who wakes again is not subscribed
    // twice.
    GameManager::OnGameOut += {this, &EnemyAI::BackToPool};
}

void EnemyAI::OnDisable() {
    GameManager::OnGameOut -= {this, &EnemyAI::BackToPool};
    // Only the current villain clears the pointer: if A wakes and then B, A going to sleep leaves
    // B current and the bar showing.
    if (current_.get() == this) current_ = nullptr;
    // The bar goes with the last villain out (several wake and sleep at once when the scene warms up).
    if (!Current())
        if (Slider* bar = healthBar.get()) bar->gameObject()->SetActive(false);
}

void EnemyAI::BackToPool() {
    GameManager::ResetObject(gameObject(), ObjectType::POWERUP);
}

void EnemyAI::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* root = RootOf(other);
    if (!root->CompareTag("Bullet")) return;
    auto* damage = root->GetComponent<MissileDamage>();
    // A bullet without a damage component still counts as a hit, with its effect and sound, but
    // costs nothing.
    Hit(damage ? damage->Damage() : 0.0f);
}

void EnemyAI::Hit(float damage) {
    if (GameObject* fx = GameManager::GetObject(collisionParticles.get(), ObjectType::POWERUP)) {
        fx->transform()->SetParent(nullptr);
        PlaceAt(fx->transform(), transform()->position(), Quaternion::identity());
        if (auto* ps = fx->GetComponentInChildren<ParticleSystem>(true)) ps->Play(true);
    }
    // His hit points are spent: what is still flying at him only flashes on his hull.
    if (defeated) return;
    SoundManager::PlaySfx("BossHit");
    if (SessionStats* s = GameManager::Stats()) ++s->missileHits;
    currentHealth -= damage;
    // From 500, a hit of 125 leaves 375 and the bar at 0.75. The guard avoids dividing by a zero
    // full health.
    if (Slider* bar = healthBar.get()) bar->SetValue(fullHealth > 0.0f ? currentHealth / fullHealth : 0.0f);
    if (currentHealth <= 0.0f) Defeat();
}

void EnemyAI::Defeat() {
    // Set first, so Current() already returns null for everything called below.
    defeated = true;
    if (Slider* bar = healthBar.get()) bar->gameObject()->SetActive(false);
    gameObject()->tag = "Untagged";
    // A missile may land after the hero has died; the run must not be set playing again then.
    if (GameManager::State() != GameState::Dead) GameManager::SetGameState(GameState::Playing);
    GameManager::SetTotalVillainKilled(GameManager::TotalVillainKilled() + 1);
    if (SessionStats* s = GameManager::Stats()) ++s->bossesDefeated;
    if (GameManager* gm = GameManager::instance) gm->BossDied();
    if (PlayerControl* p = PlayerControl::instance) p->GePressedJump();
}

}  // namespace bexo
