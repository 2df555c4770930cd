/*
 * Holds the boosts selected for a run and drives the panel they are picked on. A press toggles an
 * owned boost or asks for a rewarded video, while AddBoostAfterAd selects one without charge.
 * Selected names wait in boost until Take removes them, and only there does the stored count go
 * down, if paid_ marks the boost as charged. Closing the panel during a run hands the selection to
 * the hero; the end of a run or a return to the menus clears it.
 */
#include "game/pickups/boost_control.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/pickups/powerup_manager.h"
#include "game/player/player_control.h"
#include "game/services/ads_manager.h"
#include "game/ui/menu_system.h"

namespace bexo {

namespace {

const Color kFace = Color::Hex(0xf4f1ea);
const Color kGreyFace = Color::Hex(0x6d7082, 0.8f);

// Paused and AboutToPlay count as part of a run, so a selection made in those states is handed
// over too.
bool RunGoesOn() {
    GameState s = GameManager::State();
    return s == GameState::Playing || s == GameState::Boss || s == GameState::Paused ||
           s == GameState::AboutToPlay;
}

}  // namespace

void BoostControl::Awake() {
    Claim(this);
    // The methods here select a name at most once, so this is room enough for all of them without
    // growing the list during play.
    boost.reserve(kBoostCount);
    // The hero counts each use under these keys, possibly in the middle of a run (a boost taken on the
    // panel or earned by a video): made now, so that the first count adds no entry to the store in play.
    for (const char* key : {"headStartCount", "tykoCount", "helmetCount"})
        if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 0);
}

void BoostControl::OnDestroy() {
    Release(this);
}

void BoostControl::Start() {
    // The panel starts closed with its images dark; a selection made before the first frame stays.
    HideBoosts();
    for (const char* name : kBoostNames)
        if (std::find(boost.begin(), boost.end(), name) == boost.end()) DeactivateImage(name);
}

void BoostControl::OnEnable() {
    GameManager::OnGameOut += {this, &BoostControl::ResetBoosts};
    GameManager::OnGameMenus += {this, &BoostControl::ResetBoosts};
}

void BoostControl::OnDisable() {
    GameManager::OnGameOut -= {this, &BoostControl::ResetBoosts};
    GameManager::OnGameMenus -= {this, &BoostControl::ResetBoosts};
}

// The position found here also addresses the owned keys, the paid marks, the images and the usage
// statistics, so all of them have to keep the order of kBoostNames.
int BoostControl::IndexOf(std::string_view name) {
    for (int i = 0; i < kBoostCount; ++i)
        if (name == kBoostNames[static_cast<size_t>(i)]) return i;
    return -1;
}

int BoostControl::Owned(int index) {
    if (index < 0 || index >= kBoostCount) return 0;
    const size_t i = static_cast<size_t>(index);
    const int stored = PlayerPrefs::GetInt(kOwnedKeys[i], 0);
    const int owned = std::clamp(stored, 0, kMaxOwned);
    // warnedAt_ holds the last bad value reported, so repeated reads do not repeat the warning: a
    // stored -3 is logged once and read as 0. A count in range resets the mark, and a later bad
    // value is logged again.
    if (owned != stored) {
        if (warnedAt_[i] != stored)
            Debug::LogWarning(std::string("Boosts: stored count ") + kOwnedKeys[i] + " = " +
                              std::to_string(stored) + " is out of range; read as " + std::to_string(owned));
        warnedAt_[i] = stored;
    } else {
        warnedAt_[i] = 0;
    }
    return owned;
}

void BoostControl::RefreshFaces() {
    for (int i = 0; i < kBoostCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        ownedShown[k] = Owned(i);
        if (Image* face = boostFaces[k].get()) face->color = ownedShown[k] > 0 ? kFace : kGreyFace;
    }
}

void BoostControl::ShowBoosts() {
    GameManager* gm = GameManager::instance;
    if ((gm && gm->isPowersActive) || PowerupManager::ActivePowerup()) return;
    Animator* anim = boostAnim.get();
    // Leaves before the buttons are enabled, so a panel on an inactive object does not become
    // pressable. A panel with no animator at all still opens.
    if (anim && !anim->gameObject()->activeInHierarchy()) return;
    for (const Ref<Button>& b : boostButtons)
        if (Button* button = b.get()) button->interactable = true;
    RefreshFaces();
    if (anim) anim->SetBool("COME", true);
    boostsShown = true;
    // Showing an open panel again restarts the countdown, giving the full time from now instead of
    // what was left.
    StopCoroutine(hide_);
    hide_ = StartCoroutine(HideLater());
}

Routine BoostControl::HideLater() {
    // Real time keeps running when game time is stopped, so the panel also closes during a pause.
    co_await WaitForSecondsRealtime(kShowSeconds);
    // Cleared before the call because HideBoosts stops hide_, which would otherwise be the
    // coroutine running this very line.
    hide_ = {};
    HideBoosts();
}

void BoostControl::HideBoosts() {
    StopCoroutine(hide_);
    hide_ = {};
    for (const Ref<Button>& b : boostButtons)
        if (Button* button = b.get()) button->interactable = false;
    if (Animator* anim = boostAnim.get(); anim && anim->gameObject()->activeInHierarchy())
        anim->SetBool("COME", false);
    boostsShown = false;
    // Closing is the moment a selection made during a run takes effect, whether the timer or
    // another caller closed the panel.
    HandToHero();
}

void BoostControl::HandToHero() {
    // The hero takes the selection when play starts; one made on the panel during a run starts now.
    if (boost.empty() || !RunGoesOn()) return;
    if (PlayerControl* hero = PlayerControl::instance) hero->ApplyBoosts();
}

void BoostControl::ToggleBoost(std::string_view boostType) {
    const int i = IndexOf(boostType);
    if (i < 0) return;
    // Removal is tried first, so a second press deselects whatever the owned count is. Nothing has
    // been charged by then, so there is nothing to give back.
    if (RemoveBoost(boostType)) {
        DeactivateImage(boostType);
        return;
    }
    if (Owned(i) <= 0) return;  // nothing bought, nothing selected
    boost.emplace_back(boostType);
    // Only a mark: the stored count stays the same until Take, and deselecting costs nothing.
    paid_[static_cast<size_t>(i)] = true;
    ActivateImage(boostType);
}

void BoostControl::PressBoost(int index) {
    if (index < 0 || index >= kBoostCount) return;
    const char* name = kBoostNames[static_cast<size_t>(index)];
    // Being selected matters even with none owned: a boost added by AddBoostAfterAd can then be
    // deselected instead of prompting another video.
    const bool selected = std::find(boost.begin(), boost.end(), name) != boost.end();
    if (selected || Owned(index) > 0) {
        ToggleBoost(name);
    } else if (AdsManager* ads = AdsManager::instance) {
        ads->ShowRewardedVideo(name);
    }
}

void BoostControl::AddBoostAfterAd(std::string_view boostType) {
    const int i = IndexOf(boostType);
    if (i < 0) return;
    if (std::find(boost.begin(), boost.end(), boostType) == boost.end()) {
        boost.emplace_back(boostType);
        // Tells Take to leave the stored count alone for this boost.
        paid_[static_cast<size_t>(i)] = false;
        ActivateImage(boostType);
    }
    // A further call before the wait is over replaces the pending coroutine, so the hand-over runs
    // once for both.
    StopCoroutine(afterAd_);
    afterAd_ = StartCoroutine(AfterAd());
}

Routine BoostControl::AfterAd() {
    co_await NextFrame();
    afterAd_ = {};
    if (GameManager::State() == GameState::Paused) {
        // As if the player tapped the pause screen's play button: the run resumes and takes the boost.
        if (GameManager* gm = GameManager::instance; gm && gm->pauseMenu)
            if (Transform* t = gm->pauseMenu->transform()->Find("Card/ButtonResume"))
                if (auto* b = t->gameObject()->GetComponent<Button>()) {
                    b->Press();
                    co_return;
                }
    }
    // Reached when the game is not paused or the resume button cannot be found. Outside a run
    // HandToHero does nothing, and the boost stays selected.
    HandToHero();
}

bool BoostControl::RemoveBoost(std::string_view name) {
    auto it = std::find(boost.begin(), boost.end(), name);
    if (it == boost.end()) return false;
    boost.erase(it);
    return true;
}

// Returns whether the name was selected, charged or not. Removing it first means a second call for
// the same selection returns false and cannot charge twice.
bool BoostControl::Take(std::string_view name) {
    if (!RemoveBoost(name)) return false;
    const int i = IndexOf(name);
    if (i < 0) return true;
    const size_t k = static_cast<size_t>(i);
    if (paid_[k]) {
        // With 3 owned this stores 2. Owned clamps what it reads, so a stored -3 counts as 0, and
        // the lower bound keeps 0 - 1 from being saved as -1.
        PlayerPrefs::SetInt(kOwnedKeys[k], std::max(0, Owned(i) - 1));
        paid_[k] = false;
    }
    if (SessionStats* stats = GameManager::Stats()) stats->boostsUsed[k] += 1;
    RefreshFaces();
    return true;
}

void BoostControl::ActivateImage(std::string_view name, bool /*willDeductMoney*/) {
    const int i = IndexOf(name);
    if (i < 0) return;
    if (Image* img = activeBoostImages[static_cast<size_t>(i)].get()) img->color = Color(1, 1, 1, 1);
}

void BoostControl::DeactivateImage(std::string_view name) {
    const int i = IndexOf(name);
    if (i < 0) return;
    // Zero alpha hides the image while its object stays active.
    if (Image* img = activeBoostImages[static_cast<size_t>(i)].get()) img->color = Color(1, 1, 1, 0);
}

void BoostControl::ResetBoosts() {
    for (const char* name : kBoostNames)
        DeactivateImage(name);
    // Emptied before HideBoosts, whose hand-over returns at once on an empty list; otherwise
    // dropped boosts could still reach the hero. Their stored counts are intact, as only Take
    // lowers them.
    boost.clear();
    paid_ = {};
    HideBoosts();
}

}  // namespace bexo
