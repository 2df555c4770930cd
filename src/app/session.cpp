#include "app/session.h"

#include <algorithm>
#include <iostream>

#include "content/look/outfit_look.h"
#include "content/main_scene.h"
#include "content/patterns_assets.h"
#include "engine/audio/audio.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/settings_store.h"
#include "game/missions/mission_control.h"
#include "game/player/player_control.h"
#include "game/store/date_time_manager.h"
#include "game/track/difficulty_data.h"

namespace bexo {

namespace {

// The developer's --outfit: its model waits inactive on a shelf of its own, and a copy goes on the hero.
void WearOutfit(World& w, std::string_view name) {
    World::CurrentScope scope(&w);
    GameObject* shelf = w.CreateObject("OutfitTemplates");
    shelf->SetActive(false);
    const bool isSkin =
        std::find(look::SkinIds().begin(), look::SkinIds().end(), name) != look::SkinIds().end();
    look::OutfitModel m =
        isSkin ? look::BuildSkin(shelf->transform(), name) : look::BuildOutfit(shelf->transform(), name);
    if (PlayerControl* hero = PlayerControl::instance) hero->SetShipModel(m.model);
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Create(const Options& options, bool withAudioDevice,
                                                 std::string* error) {
    std::unique_ptr<GameSession> s = Open(options, withAudioDevice, error);
    if (s) {
        content::BuildMainScene(*s->world_);
        s->SceneBuilt();
    }
    return s;
}

std::unique_ptr<GameSession> GameSession::Open(const Options& options, bool withAudioDevice,
                                               std::string* error) {
    std::filesystem::path dir =
        options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    if (!PrepareDataDir(dir, error)) return nullptr;
    DifficultyData::SetDataFolder(dir);
    MissionControl::SetDataFolder(dir);
    {
        // A broken table in the game's own data stops the start with the file and field named.
        content::PatternAssets check;
        if (!content::LoadPatternAssets(content::AssetDataDir(), check, error)) return nullptr;
    }
    std::unique_ptr<GameSession> s(new GameSession());
    s->settings_ = SettingsStore::Open(dir / kSettingsFileName, error);
    if (!s->settings_) return nullptr;
    PlayerPrefs::Bind(s->settings_.get());
    Audio::Init(withAudioDevice ? AudioBackendKind::Device : AudioBackendKind::Null);
    s->world_ = std::make_unique<World>();
    s->world_->rng.Seed(options.seed);
    s->outfit_ = options.outfit;
    return s;
}

void GameSession::SceneBuilt() {
    if (!outfit_.empty()) WearOutfit(*world_, outfit_);
}

GameSession::~GameSession() {
    world_.reset();
    if (settings_) {
        DateTimeManager::SetLastDate();  // the session's end is the game's last use today
        // The last chance to save; what still fails is said on the way out, even in a quiet headless run,
        // since the player would otherwise find it missing on the next start.
        settings_->Save();
        const std::string unsaved = settings_->UnsavedSummary();
        if (!unsaved.empty()) std::cerr << "bexo: " << unsaved << "\n";
    }
    PlayerPrefs::Bind(nullptr);
    Audio::Shutdown();
}

void GameSession::Frame(double realSeconds) {
    realTime_ += realSeconds;
    world_->Step(realSeconds);
    settings_->Tick(realTime_);
}

}  // namespace bexo
