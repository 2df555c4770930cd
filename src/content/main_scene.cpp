#include "content/main_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/boss_content.h"
#include "content/hero.h"
#include "content/hero_effects.h"
#include "content/interface_look.h"
#include "content/loader_scene.h"
#include "content/look/car_look.h"
#include "content/look/look.h"
#include "content/look/outfit_look.h"
#include "content/patterns_assets.h"
#include "content/patterns_content.h"
#include "content/pickups_content.h"
#include "content/traffic_content.h"
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/sound_manager.h"
#include "game/camera/air_streak.h"
#include "game/camera/cam_follow.h"
#include "game/camera/camera_effect_manager.h"
#include "game/camera/screenshot_cam_control.h"
#include "game/core/game_manager.h"
#include "game/enemies/villain_manager.h"
#include "game/missions/mission_control.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/powerup_manager.h"
#include "game/pickups/speed_boost.h"
#include "game/pickups/traffic_clear.h"
#include "game/player/drive_buttons.h"
#include "game/player/player_control.h"
#include "game/player/swipe_manager.h"
#include "game/services/ads_manager.h"
#include "game/store/store_menu.h"
#include "game/track/coin_section.h"
#include "game/track/coins_merge.h"
#include "game/track/level_manager.h"
#include "game/track/theme_merges.h"
#include "game/track/triggered_obstacles.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"

namespace bexo::content {

namespace {

// One more than the road keeps out at once, so a section never needs to copy a block.
constexpr int kBlocksPerSection = 5;
constexpr int kThemeCount = 5;

GameObject* Make(World& w, const char* name, Transform* parent = nullptr) {
    return w.CreateObject(name, parent);
}

void BuildPools(World& w) {
    GameObject* root = Make(w, "SceneObstacles");
    root->tag = "SceneObstacles";
    for (const char* pool : {"ObsPool", "Powerups", "CoinStraight", "CoinCurve", "CoinZigZag", "CoinBag",
                             "LeftCoins", "Friends"}) {
        GameObject* p = Make(w, pool, root->transform());
        p->SetActive(false);  // pooled objects sleep until they are taken
        p->transform()->ReserveChildren(256);
    }
}

/// The cover shown while the warm-up runs, and the objects revealed when it ends. The cover is the
/// loader's dark backdrop under every other canvas: the menus show over it from the first frame, the
/// theme pieces woken behind it are never seen, and the world it hides is only made ready, not drawn.
void BuildStartUp(World& w) {
    GameObject* cover = Make(w, "HideCanvas");
    cover->AddComponent<CanvasGroup>();
    auto* canvas = cover->AddComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->sortingOrder = -100;
    cover->AddComponent<RectTransform>()->Stretch();
    GameObject* backdrop = Make(w, "Backdrop", cover->transform());
    backdrop->AddComponent<RectTransform>()->Stretch();
    auto* fill = backdrop->AddComponent<Image>();
    fill->color = kLoaderBackdrop;
    fill->raycastTarget = false;
    GameObject* start = Make(w, "GameStart");
    GameObject* gs = Make(w, "GS", start->transform());
    Make(w, "Scenery", gs->transform());
}

void BuildCameraRig(World&) {
    GameObject* cam = look::BuildCameraRig();
    look::BuildAtmosphere(look::Theme::City);
    GameObject* streak = look::BuildAirStreak(cam->transform());
    // Woken now, while the scene is built, so that the lines' first showing in a run allocates nothing.
    streak->SetActive(true);
    auto* lines = streak->AddComponent<AirStreak>();
    streak->SetActive(false);
    lines->length = look::kAirStreakLength;
    if (auto* c = cam->GetComponent<Camera>()) {
        lines->halfFovTan = std::tan(0.5f * c->fieldOfView * Mathf::Deg2Rad);
        lines->nearZ = c->nearClipPlane;
    }
    auto* follow = cam->AddComponent<CamFollow>();
    follow->airStreak = streak;
    follow->camTransform = cam->transform();
    follow->SetEnabled(false);  // follows once the warm-up is over
    cam->AddComponent<CameraEffectManager>();
    cam->AddComponent<ScreenShotCamControl>();
}

template <class T = MenuScreen>
T* Screen(World& w, const char* name, Transform* canvas) {
    GameObject* go = Make(w, name, canvas);
    go->AddComponent<CanvasGroup>();
    go->SetActive(false);
    return go->AddComponent<T>();
}

struct Interface {
    MenuSystem* menus;
    InfoPopup* info;
    CanvasGroup* fader;
    Animator* countDown;
};

Interface BuildInterface(World& w) {
    GameObject* canvas = Make(w, "Canvas");
    Transform* c = canvas->transform();
    Screen(w, "MainMenu", c);
    Screen(w, "PauseMenu", c);
    GameObject* restart = Make(w, "RestartMenu", c);
    restart->AddComponent<CanvasGroup>();
    restart->SetActive(false);
    restart->AddComponent<RestartMenu>();
    Screen<StoreMenu>(w, "StoreMenu", c);  // its carousel and shop rows come with its look
    Screen(w, "CustomiseMenu", c);         // the store's boards, crafts and hero looks
    Screen(w, "DailyBonusGRP", c);
    Screen(w, "DaySelectionMenu", c);
    Screen(w, "MissionsMenu", c);
    Screen(w, "SettingsMenu", c);

    GameObject* hud = Make(w, "HUD", c);
    hud->AddComponent<HUD>();
    Make(w, "Distance", hud->transform())->SetActive(false);
    Make(w, "Coins", hud->transform())->SetActive(false);
    GameObject* info = Make(w, "InfoPopup", c);
    auto* popup = info->AddComponent<InfoPopup>();
    GameObject* fade = Make(w, "ScreenFade", c);
    auto* fader = fade->AddComponent<CanvasGroup>();
    GameObject* count = Make(w, "CountDown", c);
    auto* countAnim = count->AddComponent<Animator>();
    {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->parameters = {{"COME", AnimParamType::Trigger, 0.0f}};
        ctl->states = {{"New State", nullptr, 1.0f}, {"Come", nullptr, 1.0f}};
        ctl->transitions = {{-1, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f}};
        countAnim->controller = ctl;
    }
    count->SetActive(false);

    BuildInterfaceLook(w, c);

    GameObject* ms = Make(w, "MenuSystem", c);
    auto* menus = ms->AddComponent<MenuSystem>();
    menus->hud = hud->GetComponent<HUD>();
    return {menus, popup, fader, countAnim};
}

PlayerControl* BuildHero(World& w) {
    GameObject* hero = Make(w, "Player");
    hero->tag = "Player";
    // The free outfit, with its animator, thrusters and vehicle pivot, is what he wears until he picks
    // another.
    GameObject* model = look::BuildOutfit(hero->transform(), look::OutfitNames()[0]).model;
    model->name = "Bexo";
    model->SetActive(true);
    Make(w, "SpeedTrail", hero->transform());
    auto* pc = hero->AddComponent<PlayerControl>();
    pc->shipModel = model;
    pc->speedTrail = hero->transform()->Find("SpeedTrail")->gameObject();
    pc->playerHalfWidth = 0.15f;
    hero->AddComponent<DriveButtons>();
    BuildHeroEffects(pc);
    Make(w, "SwipeManager")->AddComponent<SwipeManager>();
    return pc;
}

look::Theme LookOf(int theme) {
    switch (theme) {
        case 2:
            return look::Theme::Canyon;
        case 3:
            return look::Theme::Forest;
        case 4:
            return look::Theme::NeonNight;
        default:
            return look::Theme::City;
    }
}

/// The theme of an ordinary section: the tutorial stretch first, then the themes in bands of ten.
int ThemeOfSection(int section) {
    return section < 10 ? 0 : 1 + (section / 10) % (kThemeCount - 1);
}

const char* const kThemeGroups[kThemeCount] = {"Tutorial", "City", "Canyon", "Forest", "Neon"};

/// A section's own blocks stand in their theme's group until the road first takes them.
std::vector<Ref<GameObject>> MakeBlocks(World& w, Transform* group, const std::string& prefix,
                                        look::Theme theme, uint32_t seed) {
    std::vector<Ref<GameObject>> blocks;
    for (int b = 0; b < kBlocksPerSection; ++b) {
        std::string name = prefix + "_Block" + std::to_string(b);
        GameObject* block = Make(w, name.c_str(), group);
        block->AddComponent<ThemePieceInfo>();
        AddPowerupSpawnPoints(block->transform());
        look::BuildRoadBlock(block->transform(), theme, seed * 16u + static_cast<uint32_t>(b));
        block->SetActive(false);
        blocks.emplace_back(block);
    }
    return blocks;
}

LevelManager* BuildTrack(World& w, const PickupContent& pickups) {
    // The warm-up wakes every theme piece once behind the cover, then puts the groups to sleep; from
    // then on "Themes" is asleep and retired blocks rest there.
    GameObject* themes = Make(w, "Themes");
    Transform* groups[kThemeCount];
    for (int t = 0; t < kThemeCount; ++t)
        groups[t] = Make(w, kThemeGroups[t], themes->transform())->transform();
    GameObject* themesAdv = Make(w, "ThemesAdv");
    Transform* bossGroup = Make(w, "BossTerritories", themesAdv->transform())->transform();

    GameObject* level = Make(w, "LevelManager");
    level->SetActive(false);  // sections first, then the streamer wakes and collects them
    std::vector<Ref<LevelSection>> starting;
    for (int i = 0; i < kSectionCount; ++i) {
        std::string name = "Section" + std::to_string(i);
        GameObject* s = Make(w, name.c_str(), level->transform());
        auto* section = s->AddComponent<RandomSection>();
        int theme = ThemeOfSection(i);
        section->blocks = MakeBlocks(w, groups[theme], name, LookOf(theme), static_cast<uint32_t>(i));
        section->length = i < 10 ? 6 : 10;
        s->AddComponent<ObstaclePatternManager>();
        SetUpPowerupSpawner(*s->AddComponent<PowerupSpawner>(), pickups);
        if (i % 5 == 2) s->AddComponent<SpeedIncreaser>();  // now and then a section opens faster
        if (i == 10 || i == 15 || i == 20 || i == 25 || i == 30 || i == 35 || i == 40 || i == 51 || i == 60)
            starting.emplace_back(section);
    }
    auto* lm = level->AddComponent<LevelManager>();
    lm->themesRoot = themes->transform();
    lm->startingSections = starting;
    // The horizon stays within the four blocks the streamer keeps: rows are one block wide.
    lm->kBlockSize = 35.0f;
    lm->horizonWidth = 35.0f;
    lm->horizonDist = 100.0f;
    lm->horizonMenuDist = 50.0f;
    BuildBossTerritories(w, lm, bossGroup);
    level->SetActive(true);
    themes->transform()->ReserveChildren(static_cast<size_t>(kSectionCount + 6) * kBlocksPerSection + 8);
    themes->AddComponent<ThemeMerges>();
    themesAdv->AddComponent<ThemeMerges>()->SetEnabled(false);
    return lm;
}

/// What a run would otherwise set up the first time it wakes a pooled object is done now, while the
/// game loads: animators bind their clips, effects make room for their particles, coin heaps merge
/// their meshes, traffic-clear banners are written, coin rows keep room for their placement, and the pivots
/// of side-street cars for their trigger.
void PrimeForPlay(World& w) {
    std::vector<Animator*> animators;
    std::vector<coinsmerge*> heaps;
    std::vector<TrafficClear*> clears;
    std::vector<CoinSection*> rows;
    std::vector<ParticleSystem*> effects;
    std::vector<ObstacleActivator*> activators;
    for (Transform* root : w.roots()) {
        GameObject* go = root->gameObject();
        go->GetComponentsInChildren(animators, true);
        go->GetComponentsInChildren(heaps, true);
        go->GetComponentsInChildren(clears, true);
        go->GetComponentsInChildren(rows, true);
        go->GetComponentsInChildren(effects, true);
        go->GetComponentsInChildren(activators, true);
    }
    for (ParticleSystem* e : effects)
        e->EnsureCapacity();
    for (Animator* a : animators)
        a->EnsureBound();
    for (coinsmerge* h : heaps)
        h->Merge(true);
    for (TrafficClear* t : clears)
        t->PrepareBanner();
    for (CoinSection* r : rows)
        r->transform()->ReserveChildren(static_cast<size_t>(r->transform()->childCount()) + 1);
    // A side-street car's trigger joins the car's pivot when it sets the car off.
    for (ObstacleActivator* a : activators)
        if (ObstacleAnimator* mover = a->obstacleAnimator.get())
            if (Transform* pivot = mover->transform()->parent())
                pivot->ReserveChildren(static_cast<size_t>(pivot->childCount()) + 1);
}

/// The mission keeper, with the current mission on a card at the left of the home screen, clear of the
/// title, the Play button and the hero.
void BuildMissions(World& w, Transform* canvas) {
    GameObject* go = Make(w, "MissionControl");
    go->SetActive(false);
    auto* missions = go->AddComponent<MissionControl>();
    std::string why;
    if (!LoadMissionData(AssetDataDir() / "missions.json", missions->missionData, &why))
        Debug::LogError("no missions this session: " + why);
    Transform* home = canvas->Find("MainMenu");
    if (!home) {
        go->SetActive(true);
        return;
    }
    GameObject* card = Make(w, "Mission", home);
    auto* rt = card->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.5f};
    rt->anchoredPosition = {28.0f, 0.0f};
    rt->sizeDelta = {300.0f, 132.0f};
    auto* panel = card->AddComponent<Image>();
    panel->color = Color::Hex(0x141b36, 0.62f);
    panel->cornerRadius = 24.0f;
    panel->raycastTarget = false;
    auto label = [&](const char* name, float top, float height, float size, Color c, FontStyle style) {
        GameObject* t = Make(w, name, card->transform());
        auto* r = t->AddComponent<RectTransform>();
        r->anchorMin = {0.0f, 1.0f};
        r->anchorMax = {1.0f, 1.0f};
        r->pivot = {0.5f, 1.0f};
        r->anchoredPosition = {0.0f, -top};
        r->sizeDelta = {-40.0f, height};
        auto* text = t->AddComponent<Text>();
        text->fontSize = size;
        text->color = c;
        text->fontStyle = style;
        text->alignment = TextAnchor::UpperLeft;
        return text;
    };
    label("Caption", 16, 28, 22, Color::Hex(0xffd35c), FontStyle::Bold)->SetText("MISSION");
    Text* description = label("Description", 48, 72, 26, Color::white(), FontStyle::Regular);
    description->wrap = true;
    description->text.reserve(96);
    missions->missionText = description;
    go->SetActive(true);
}

}  // namespace

// What one step leaves for the next ones.
struct MainSceneBuild::Parts {
    Interface ui;
    PlayerControl* hero = nullptr;
    PickupContent pickups;
    LevelManager* track = nullptr;
    PatternContent traffic;
    BoostControl* boosts = nullptr;
};

MainSceneBuild::MainSceneBuild(World& world) : w_(world), parts_(std::make_unique<Parts>()) {}
MainSceneBuild::~MainSceneBuild() = default;

bool MainSceneBuild::Step() {
    if (finished()) return false;
    World& w = w_;
    Parts& p = *parts_;
    World::CurrentScope scope(&w);
    switch (done_) {
        case 0:
            BuildStartUp(w);
            BuildPools(w);
            BuildCameraRig(w);
            break;
        case 1:
            p.ui = BuildInterface(w);
            break;
        case 2:
            p.hero = BuildHero(w);
            break;
        case 3:
            p.pickups = BuildPickups(w, p.hero->transform());
            break;
        case 4:
            p.track = BuildTrack(w, p.pickups);
            break;
        case 5:
            BuildPatternsAndTraffic(w, p.traffic, nullptr, look::BuildCarLook);
            BuildRoamingVillains(w);
            GiveVorkanHisReach(w);
            break;
        case 6:
            BuildBossContent(w, p.hero, p.track, p.ui.menus->transform()->parent());
            break;
        case 7: {
            Make(w, "IntroVillains")->AddComponent<IntroVillains>();
            p.boosts = Make(w, "BoostControl")->AddComponent<BoostControl>();
            BuildBoostPanel(w, p.ui.menus->transform()->parent(), p.boosts);
            Make(w, "PowerupManager")->AddComponent<PowerupManager>();
            Make(w, "AdsManager")->AddComponent<AdsManager>();
            BuildMissions(w, p.ui.menus->transform()->parent());
            GameObject* sound = Make(w, "SoundManager");
            LoadGameClips(*sound->AddComponent<SoundManager>());
            break;
        }
        case 8: {
            GameObject* session = Make(w, "GameManager");
            session->SetActive(false);
            auto* gm = session->AddComponent<GameManager>();
            gm->player = p.hero;
            gm->levelManager = p.track;
            gm->menuSystem = p.ui.menus;
            gm->boostControl = p.boosts;
            gm->infoPopup = p.ui.info;
            gm->screenFade = p.ui.fader;
            gm->countDownAnim = p.ui.countDown;
            gm->canvasGo = p.ui.menus->transform()->parent()->gameObject();
            gm->countDownSource = session->AddComponent<AudioSource>();
            session->SetActive(true);
            WirePatternContent(w, p.traffic);
            PrimeForPlay(w);
            parts_.reset();  // the scene holds all it needs now
            break;
        }
        default:
            return false;
    }
    ++done_;
    return done_ < kSteps;
}

void BuildMainScene(World& w) {
    MainSceneBuild build(w);
    while (build.Step()) {
    }
}

}  // namespace bexo::content
