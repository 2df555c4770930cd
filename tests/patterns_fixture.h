// The game scene with its traffic content, a scratch folder and a log catcher, for the pattern and
// difficulty tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/patterns_content.h"
#include "engine/core/log.h"
#include "game/enemies/enemy_car_engine.h"
#include "game/track/level_section.h"
#include "game_fixture.h"

namespace bexo::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bexo-patterns-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path path_;
};

class LogCapture {
public:
    LogCapture() {
        Debug::SetSink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    ~LogCapture() { Debug::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Has(std::string_view part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

/// The game scene with the traffic content wired in, as the scene builder does.
class PatternsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!gm().difficultyData) {
            std::string error;
            ASSERT_TRUE(content::BuildPatternsAndTraffic(*world, built, &error)) << error;
            content::WirePatternContent(*world, built);
            gm().BuildDifficultyStages();
        }
    }

    /// An object anywhere in the scene, asleep or awake, by its path from a root ("CarTemplates/ParkedVan").
    Transform* FindAnywhere(std::string_view path) {
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (Transform* r : world->roots())
            if (r->gameObject()->name == rootName)
                return slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
        return nullptr;
    }
    GameObject* Template(std::string_view name) {
        Transform* t = FindAnywhere("CarTemplates/" + std::string(name));
        return t ? t->gameObject() : nullptr;
    }
    Transform* Pool() { return gm().obstaclesPool.get(); }
    int InPool(std::string_view name) {
        int n = 0;
        if (Transform* p = Pool())
            for (Transform* c : p->children())
                n += c->gameObject()->name == name;
        return n;
    }
    /// A fresh road block of our own at z, carrying its ThemePieceInfo.
    GameObject* Block(float z) {
        GameObject* b = world->CreateObject("TestBlock");
        b->AddComponent<ThemePieceInfo>();
        b->transform()->SetPosition({0.0f, 0.0f, z});
        return b;
    }
    /// The streamer stands still, so the tests lay every pattern themselves.
    void StopStreamer() { level().gameObject()->SetActive(false); }

    content::PatternContent built;
};

}  // namespace bexo::testing
