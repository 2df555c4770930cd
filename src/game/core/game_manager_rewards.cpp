// The economy of a run and the lifetime records: credits and their multiplier, banking, the record
// distance and its celebration on the road, friends rescued, and paying for a revive.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/storage/settings_store.h"
#include "game/core/game_manager.h"
#include "game/track/level_manager.h"

namespace bexo {

// A negative stored balance reads as 0, and the setter clamps the same way on writing.
int GameManager::TotalCredits() {
    return std::max(PlayerPrefs::GetInt("TotalCredits", 0), 0);
}
void GameManager::SetTotalCredits(int v) {
    PlayerPrefs::SetInt("TotalCredits", std::max(v, 0));
}
int GameManager::LifetimeCredits() {
    return std::max(PlayerPrefs::GetInt("LifetimeCredits", 0), 0);
}
void GameManager::SetLifetimeCredits(int v) {
    PlayerPrefs::SetInt("LifetimeCredits", std::max(v, 0));
}
// NaN, infinity and negative values all read as 0, so a damaged entry cannot become a record that
// no run could beat.
float GameManager::RecordDistance() {
    float d = PlayerPrefs::GetFloat("RecordDistance", 0.0f);
    return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}
void GameManager::SetRecordDistanceValue(float d) {
    PlayerPrefs::SetFloat("RecordDistance", d);
}
int GameManager::TotalVillainKilled() {
    return PlayerPrefs::GetInt("TotalVillains", 0);
}
void GameManager::SetTotalVillainKilled(int v) {
    PlayerPrefs::SetInt("TotalVillains", v);
}
int GameManager::TotalFriendRescued() {
    return PlayerPrefs::GetInt("TotalFriendRescued", 0);
}
void GameManager::SetTotalFriendRescued(int v) {
    PlayerPrefs::SetInt("TotalFriendRescued", v);
}

namespace {
// Sums are kept in 64 bits and stored saturated, so a hand-edited huge balance cannot wrap negative.
int SaturatingAdd(int a, int64_t b) {
    // Widening before the addition keeps the sum itself from overflowing: 2147483647 + 10 is
    // formed exactly, then clamped back to 2147483647.
    int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int>(
        std::clamp<int64_t>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void GameManager::AwardCredits(int credit) {
    GameManager* gm = instance;
    if (!gm) return;
    // Fractions round up, so 3 credits at 1.5 give 4.5 and award 5. The small subtraction absorbs
    // float error: a product of 3.00001 still awards 3, not 4.
    int award = static_cast<int>(std::ceil(gm->creditMultiplier * static_cast<float>(credit) - 1e-4f));
    gm->creditsThisRace = SaturatingAdd(gm->creditsThisRace, award);
    gm->creditsAwarded += award;
}

void GameManager::SetCreditMultiplier(float m) {
    if (instance) instance->creditMultiplier = m;
}

void GameManager::ResetThisRaceFriendCount() {
    pelloRescuedThisRace = niloRescuedThisRace = zunaRescuedThisRace = 0;
}

// An index other than 0, 1 or 2 raises only the lifetime total and still shows the animation.
void GameManager::FriendRescued(int friendIndex) {
    GameManager* gm = instance;
    if (!gm) return;
    if (friendIndex == 0) gm->pelloRescuedThisRace += 1;
    if (friendIndex == 1) gm->niloRescuedThisRace += 1;
    if (friendIndex == 2) gm->zunaRescuedThisRace += 1;
    SetTotalFriendRescued(TotalFriendRescued() + 1);
    if (Animator* a = gm->animFriendRescued.get()) {
        a->gameObject()->SetActive(true);
        a->SetTrigger("COME");
        // Cancels the hide left from an earlier rescue. Otherwise a second rescue two seconds
        // after the first would be hidden after one second instead of three.
        gm->StopCoroutine(gm->friendRescuedHide);
        gm->friendRescuedHide = gm->StartCoroutine(gm->HideFriendRescuedLater());
    }
}

Routine GameManager::HideFriendRescuedLater() {
    co_await WaitForSeconds(3.0f);
    if (Animator* a = animFriendRescued.get()) a->gameObject()->SetActive(false);
}

// Takes the price from the bank when it covers all of it; otherwise spends this run's credits
// first and the bank pays the rest. With price 100, bank 60 and run 70, left is -30: the run drops
// to 0 and the bank to 30. With run 150 the run keeps 50 and the bank is untouched. The two
// together must cover the price.
void GameManager::DeductReviveCost(int price) {
    int total = TotalCredits();
    int64_t paidFromBalance;
    if (total >= price) {
        paidFromBalance = price;
        SetTotalCredits(total - price);
    } else {
        int left = creditsThisRace - price;
        if (left < 0) {
            paidFromBalance = -static_cast<int64_t>(left);
            SetTotalCredits(total + left);
            creditsThisRace = 0;
        } else {
            paidFromBalance = 0;
            creditsThisRace = left;
        }
    }
    // Only the bank's share counts, since credits taken from the run are gone before
    // BankRunCredits adds the run up.
    reviveCoinsPaid += paidFromBalance;
}

// Compares with targetDistance, not with the stored record; an equal distance writes nothing.
void GameManager::SetRecordDistance() {
    if (LevelManager* lm = levelManager.get(); lm && lm->totalDistance > targetDistance)
        SetRecordDistanceValue(lm->totalDistance);
}

// Leaves creditsThisRace as it is, so a run must be banked once: a second call would add the same
// credits again.
void GameManager::BankRunCredits(bool lifetimeToo) {
    SetTotalCredits(SaturatingAdd(TotalCredits(), creditsThisRace));
    if (lifetimeToo) SetLifetimeCredits(SaturatingAdd(LifetimeCredits(), creditsThisRace));
    coinsBanked += creditsThisRace;
    ++bankings;
}

void GameManager::StartRecordCelebration() {
    ++recordCelebrations;
    GameObject* c = newRecordCelebrationObject.get();
    LevelManager* lm = levelManager.get();
    if (!c || !lm || !lm->lastBlock) return;
    celebration = c;
    c->transform()->SetParent(lm->lastBlock->transform());
    // Set after the parent because this is a world position: the object stands at the horizon
    // wherever the block is, then rides along with it.
    c->transform()->SetPosition({0.0f, 0.0f, lm->horizonDist});
    c->SetActive(true);
    // A return still pending from an earlier celebration would cut this one short of its 20
    // seconds.
    CancelInvoke(&GameManager::ReturnCelebration);
    Invoke(&GameManager::ReturnCelebration, 20.0f);
}

void GameManager::ReturnCelebration() {
    // The celebration object is kept among the powerups, so it goes back under that kind.
    if (GameObject* c = celebration.get()) ResetObject(c, ObjectType::POWERUP);
}

}  // namespace bexo
