// Which villain comes next and at what distance of the run he arrives: the distance is announced on the
// HUD's notifier, the game core calls the boss fight when the run passes it, and the boss trigger in the
// cave takes the villain's vehicle out of the pool.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_singleton.h"

namespace bexo {

class Animator;
class Text;
class Collider;
class RectTransform;

/// One entry of the villain table: the template of his vehicle and the height it rides at.
struct Villain {
    Ref<GameObject> villainObject;
    float y = 0.82f;
};

/// The lead of the next villain, in seconds of travel at the hero's speed.
struct VillainDistance {
    float minimumDistance = 20.0f;
    float maximumDistance = 50.0f;
};

class VillainManager : public Component, public SceneSingleton<VillainManager> {
public:
    /// Each villain after the first comes this much farther into a run.
    static constexpr float kDistancePerVillain = 2000.0f;
    /// Past the end of the table the index goes back here: the first two villains come once, the rest in
    /// turn.
    static constexpr int kWrapIndex = 2;
    /// The notifier says nothing once the villain is this near.
    static constexpr float kNoNoticeWithin = 200.0f;

    VillainDistance villainDistance;
    /// At least three entries (the index wraps to 2).
    std::vector<Villain> villains;
    /// The HUD notifier's animator (bool "COME") and its text.
    Ref<Animator> notifierAnim;
    Ref<Text> notificationText;
    /// Never reset while the game runs.
    int currentVillainIndex = 0;
    /// Run distance at which the next villain is called; -1 while none is pending.
    float currentVillainDistance = -1.0f;
    bool messageSwitch = false;
    /// His vehicle has been spawned, until the next reset.
    bool hasSkrnCome = false;
    /// A boss died, until the hero is revived or the run restarted.
    bool villainDefeated = false;
    RoutineHandle notifyEnum;

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// The distance at which the next villain comes; -1 while none is pending.
    float CurrentVillainDistance() const { return currentVillainDistance; }
    static int CurrentVillainIndex() { return instance ? instance->currentVillainIndex : 0; }
    /// The boss trigger was reached: the villain's vehicle comes a second later.
    static void MakeBoss();
    /// The hero was revived or the run restarted: no protection left, no villain counted as beaten.
    void BexoDefeated();
    void ResetCurrentVillainDistance();
    void SetCurrentVillainDistance();

    /// One notice of the coming villain, in play only: shown on every second call while he is more than
    /// kNoNoticeWithin away; nearer, the notices stop for him.
    void CallNotifyDistance();

private:
    void BossDefeated();
    void HideNotifierDelay();
    void HideNotifier();
    Routine NotifyDistance(float seconds);
    Routine HideNotifierLater();
    Routine SpawnBoss();
    RoutineHandle hideEnum_;
};

/// On the cave entrance of a boss territory: the hero passing it brings the villain, once until it is
/// enabled again.
class MakeBoss : public Component {
public:
    bool isBossMade = false;
    /// Its trigger volume across the road.
    Ref<Component> trigger;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;
    void DestroyMe();
};

/// The villain route bar on the HUD: his icons laid along it at drawn distances.
class VillainPlacement : public Component, public SceneSingleton<VillainPlacement> {
public:
    static constexpr float TotalDistance = 60000.0f;
    Ref<RectTransform> bar;
    std::vector<Ref<RectTransform>> villainIcons;
    std::vector<float> distances;
    int currentVillainIndex = 0;

    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static int CurrentVillainIndex() { return instance ? instance->currentVillainIndex : 0; }
    static RectTransform* CurrentVillainIcon();
    static int HighestVillainIndex() {
        return instance ? static_cast<int>(instance->villainIcons.size()) - 1 : -1;
    }
    static float CurrentVillainDistance();

private:
    void IncrementBossIndex();
};

/// The pause between the Play button and the run: the menus close, and four seconds later the start
/// chain begins (GameManager::OnStartGame1). No villain is shown in it.
class IntroVillains : public Component, public SceneSingleton<IntroVillains> {
public:
    void Awake() override { Claim(this); }
    void OnDestroy() override { Release(this); }
    void VillainCome();
    /// Calls off a start chain still waiting to begin.
    void HideVillain() { CancelInvoke(); }

private:
    void Reply();
};

}  // namespace bexo
