// The run-boost panel: three buttons (helmet, head start, companion) offered when a run is restarted and
// on the pause screen. A press selects a boost the player owns; the hero takes the selection when play
// starts or when the panel closes during a run. Owned boosts are counted in the settings store; a boost
// the player has none of is greyed, and its button offers the rewarded video that earns one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Animator;
class Button;
class Image;

class BoostControl : public Component, public SceneSingleton<BoostControl> {
public:
    static constexpr int kBoostCount = 3;
    /// The boosts, in the order of the buttons, the images and the session's use counters.
    static constexpr std::array<const char*, kBoostCount> kBoostNames = {"HELMET", "HEADSTART", "TYKO"};
    /// Settings-store keys of how many of each boost the player owns.
    static constexpr std::array<const char*, kBoostCount> kOwnedKeys = {"ownedHelmet", "ownedHeadStart",
                                                                        "ownedTyko"};
    /// The most of one boost a player can own; a stored count above it reads as this.
    static constexpr int kMaxOwned = 99;
    /// The panel closes by itself this many real seconds after it was shown (on the pause screen too).
    static constexpr float kShowSeconds = 5.0f;

    /// The panel's animation: "COME" set while it is offered. Its object may be inactive.
    Ref<Animator> boostAnim;
    std::vector<Ref<Button>> boostButtons;
    /// Lit while their boost is selected: white with alpha 1, else alpha 0.
    std::array<Ref<Image>, kBoostCount> activeBoostImages;
    /// The buttons' faces, greyed while the player owns none of their boost.
    std::array<Ref<Image>, kBoostCount> boostFaces;
    /// The selected boosts, each one of kBoostNames.
    std::vector<std::string> boost;
    /// The panel is offered now.
    bool boostsShown = false;
    /// The owned counts as the panel last read them (for its badges).
    std::array<int, kBoostCount> ownedShown{};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Offers the panel for kShowSeconds, unless a timed power runs or a powerup is active.
    void ShowBoosts();
    /// Closes the panel. Boosts selected while a run goes on are handed to the hero now.
    void HideBoosts();
    /// Selects a boost the player owns, or unselects a selected one.
    void ToggleBoost(std::string_view boostType);
    /// A boost earned by a rewarded video: selected without being paid for; a paused run then resumes.
    void AddBoostAfterAd(std::string_view boostType);
    /// A tap on button `index`: toggles its boost, or, when the player owns none, plays the video that
    /// earns one.
    void PressBoost(int index);
    const std::vector<std::string>& GetSelectedBoosts() const { return boost; }
    /// Removes one `name` from the selection; whether there was one.
    bool RemoveBoost(std::string_view name);
    /// The hero uses `name` for this run: removed from the selection, paid for from the owned count when
    /// it was bought, and counted on the session's stats. Whether it was selected.
    bool Take(std::string_view name);
    void ActivateImage(std::string_view name, bool willDeductMoney = false);
    void DeactivateImage(std::string_view name);
    /// Empties the selection, hides the images and closes the panel.
    void ResetBoosts();

    /// How many of boost `index` the player owns: a stored count below 0 reads as 0 and one above
    /// kMaxOwned as kMaxOwned, each with one log line.
    int Owned(int index);
    /// Index of a boost name in kBoostNames, or -1.
    static int IndexOf(std::string_view name);
    /// Greys the buttons of boosts the player has none of.
    void RefreshFaces();

private:
    Routine HideLater();
    Routine AfterAd();
    void HandToHero();
    RoutineHandle hide_, afterAd_;
    std::array<bool, kBoostCount> paid_{};     // the selection was bought, not earned by a video
    std::array<int, kBoostCount> warnedAt_{};  // the bad stored count last logged, 0 for none
};

}  // namespace bexo
