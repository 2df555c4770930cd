/*
 * Builds the canvas contents in code: HUD, information pop-up, menu screens and boost panel, plus
 * small components that keep their words and colours in step with the game. BuildInterfaceLook
 * looks each screen up by name and skips the missing ones, then a builder fills it through shared
 * helpers for nodes, panels, labels and buttons. Button presses reach the game through singletons
 * read at press time. Object names matter, since other code finds some of these nodes by path.
 * BuildBoostPanel is a second entry point, which wires its widgets into a BoostControl.
 */
#include "content/interface_look.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "content/look/outfit_look.h"
#include "content/patterns_assets.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/enemies/villain_manager.h"
#include "game/missions/mission_control.h"
#include "game/pickups/boost_control.h"
#include "game/pickups/coins.h"
#include "game/player/player_control.h"
#include "game/store/select_item.h"
#include "game/store/store_item.h"
#include "game/store/store_menu.h"
#include "game/store/store_values.h"
#include "game/track/level_manager.h"
#include "game/ui/hud.h"
#include "game/ui/menu_system.h"
#include "game/ui/restart_menu.h"

namespace bexo::content {

namespace {

// ---- palette ------------------------------------------------------------------------------------

const Color kInk = Color::Hex(0x1b2340);           // dark text on light buttons
const Color kPanel = Color::Hex(0x141b36, 0.95f);  // the card behind a screen's contents
const Color kPill = Color::Hex(0x141b36, 0.62f);   // the HUD's read-outs
const Color kDim = Color::Hex(0x05070f, 0.45f);    // over the world behind a modal screen
const Color kAmber = Color::Hex(0xffb320);         // the main action
const Color kLight = Color::Hex(0xf4f1ea);         // other actions
const Color kTeal = Color::Hex(0x3fd3b0);          // the revive offer
const Color kCoin = Color::Hex(0xffcf3a);
const Color kShadow = Color::Hex(0x000000, 0.35f);
const Color kTitleShadow = Color::Hex(0x0b1230, 0.55f);

// ---- building blocks ----------------------------------------------------------------------------------

RectTransform* RectOf(GameObject* go) {
    // Adds a RectTransform only where there is none, so the helpers can call this repeatedly on
    // one node and get the same component back.
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

// The node has a place but no graphic, so it draws nothing and takes no clicks until Panel or
// Label gives it one.
GameObject* Node(World& w, const char* name, Transform* parent) {
    GameObject* go = w.CreateObject(name, parent);
    RectOf(go);
    return go;
}

/// Anchored at one point of the parent (and pivoting there), `pos` from it, `size` big.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
    RectTransform* rt = RectOf(go);
    // Since one value serves as both anchors and the pivot, offsets are measured from the matching
    // corner or edge of the node itself. With anchor {1, 1} and pos {-28, -28}, the node's top
    // right corner lies 28 left of and 28 below the parent's; offsets from the right or top edge
    // are therefore negative.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// A radius of half the height gives a pill shape. The image keeps its default raycastTarget, so
// callers that only decorate a button or toggle turn it off, or the decoration would take the
// press meant for the control beneath it.
Image* Panel(GameObject* go, Color c, float radius, bool shadow = false) {
    auto* img = go->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    if (shadow) img->shadowColor = kShadow;
    return img;
}

// Kept out of line: inlined into the long screen builders, GCC 12 takes the caption's copy for an
// overlapping one (-Wrestrict).
[[gnu::noinline]] Text* Label(World& w, const char* name, Transform* parent, std::string_view s, float size,
                              Color c, TextAnchor align = TextAnchor::MiddleCenter,
                              FontStyle style = FontStyle::Bold) {
    GameObject* go = Node(w, name, parent);
    // Fills the parent to begin with, which is all a button caption needs. Titles and other
    // free-standing texts call Place or Stretch on the result, which replaces this layout.
    RectOf(go)->Stretch();
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    t->fontStyle = style;
    return t;
}

// The defaults are the light button for secondary actions; the main action of a screen passes
// kAmber. Call sites fill it by position, as in {kAmber, kInk, 58}, so the order of the members
// must stay as it is.
struct ButtonStyle {
    Color fill = kLight;
    Color text = kInk;
    float fontSize = 34.0f;
};

// The radius is half the height, so a button 104 high gets 52 and fully round ends. An empty
// caption creates no "Text" child at all, which leaves that name free for callers that lay out
// their own words, such as the rent and revive buttons.
Button* MakeButton(World& w, const char* name, Transform* parent, std::string_view caption, Vector2 anchor,
                   Vector2 pos, Vector2 size, ButtonStyle style = {}) {
    GameObject* go = Node(w, name, parent);
    Place(go, anchor, pos, size);
    Panel(go, style.fill, size.y * 0.5f, true);
    auto* b = go->AddComponent<Button>();
    if (!caption.empty()) Label(w, "Text", go->transform(), caption, style.fontSize, style.text);
    return b;
}

/// A round gold coin, for the coin counts.
void CoinIcon(World& w, Transform* parent, Vector2 anchor, Vector2 pos, float size) {
    GameObject* coin = Node(w, "CoinIcon", parent);
    Place(coin, anchor, pos, {size, size});
    Panel(coin, kCoin, size * 0.5f)->raycastTarget = false;
    GameObject* rim = Node(w, "Rim", coin->transform());
    // The rim keeps its proportions at any size. For a 40 unit coin the inset is 6.4 on each side,
    // which leaves 27.2 across, and the radius 13.6 is exactly half of that, so the ring stays a
    // circle. Changing 0.16 means changing 0.34 with it.
    RectOf(rim)->Stretch(size * 0.16f, size * 0.16f, size * 0.16f, size * 0.16f);
    Image* ring = Panel(rim, Color::Hex(0xc98a12, 0.9f), size * 0.34f);
    ring->borderWidth = size * 0.07f;
    ring->raycastTarget = false;
}

/// A screen object the menu system shows and hides: it covers the canvas.
GameObject* ScreenRoot(Transform* canvas, const char* name) {
    // Looks the screen up and never creates it; a null result tells BuildInterfaceLook to leave
    // that screen out.
    Transform* t = canvas->Find(name);
    if (!t) return nullptr;
    RectOf(t->gameObject())->Stretch();
    return t->gameObject();
}

// Read afresh at each press or frame instead of being captured while the screens are built. It can
// be null, so each caller tests it first.
GameManager* Game() {
    return GameManager::instance;
}

// ---- live parts ----------------------------------------------------------------------------------

/// The HUD's read-outs: the run's coins and its distance in whole metres, written only when they change.
class HudLook : public Component {
public:
    Ref<Text> coins, distance;

    void LateUpdate() override {
        const GameManager* gm = Game();
        const LevelManager* lm = LevelManager::instance;
        const int c = gm ? gm->creditsThisRace : 0;
        // Rounded down, so 12.9 metres reads "12 m"; the record on the home screen is rounded up
        // instead.
        const long long d = lm ? static_cast<long long>(std::floor(lm->totalDistance)) : 0;
        // The assignment sits inside the call, so shownCoins_ moves on only when there is a text
        // to take the number. While the label is missing the values stay unequal, and the number
        // is written as soon as one is set. The distance below works the same way.
        if (c != shownCoins_)
            if (Text* t = coins.get()) t->SetNumber(shownCoins_ = c);
        if (d != shownDistance_)
            if (Text* t = distance.get()) t->SetNumber(shownDistance_ = d, " m");
    }

private:
    // No count in normal play equals -1, so the first frame writes the real number even when it is
    // 0.
    int shownCoins_ = -1;
    long long shownDistance_ = -1;
};

/// The message of the information pop-up ("Oh No...", "HEADSTART"), while it has one.
class InfoLook : public Component {
public:
    Ref<Text> label;

    void LateUpdate() override {
        const InfoPopup* p = InfoPopup::instance;
        Text* t = label.get();
        if (!t) return;
        // Without a pop-up the message counts as empty, which clears the label. The view only
        // points into the pop-up's own message, so comparing it each frame copies nothing.
        const std::string_view msg = p ? std::string_view(p->message) : std::string_view();
        if (t->text != msg) t->SetText(msg);
    }
};

/// The home screen's record and coin balance, read each time it shows, and the settings store's word about
/// a file it had to move aside, shown from the first visit until the player dismisses it.
class HomeLook : public Component {
public:
    Ref<Text> best, balance, noticeText;
    Ref<GameObject> notice;

    void OnEnable() override {
        // Rounded up, so a record of 120.2 reads "121 m", while the HUD would show 120 for the
        // same distance.
        if (Text* t = best.get())
            t->SetNumber(static_cast<long long>(std::ceil(GameManager::RecordDistance())), " m");
        if (Text* t = balance.get()) t->SetNumber(GameManager::TotalCredits());
        const std::string message = PlayerPrefs::Store()->TakeRecoveryNotice();
        // With no message the method returns without touching the notice, so one still open from
        // an earlier visit stays up until OK is pressed.
        if (message.empty()) return;
        if (Text* t = noticeText.get()) t->SetText(message);
        if (GameObject* n = notice.get()) n->SetActive(true);
    }
};

/// The game-over screen's headline (the hero's word on the defeat) and the revive window's coin button,
/// usable only while the coins cover the price.
class RestartLook : public Component {
public:
    Ref<Text> headline, retryPrice;
    Ref<Button> retryCoins;

    void LateUpdate() override {
        const RestartMenu* rm = RestartMenu::instance;
        // Polled each frame, so the button follows a change of the balance or price while the
        // window is open. With no RestartMenu it stays disabled.
        if (Button* b = retryCoins.get()) b->interactable = rm && rm->CanReviveWithCoins();
        // The price label of the retry window is kept up to date here, because that window has no
        // ReviveCoinCost of its own as the first offer has. The text is rewritten only when the
        // amount differs from the one last shown.
        if (Text* t = retryPrice.get(); t && shownPrice_ != ReviveCoinCost::Amount())
            t->SetNumber(shownPrice_ = ReviveCoinCost::Amount(), " coins");
        if (Text* t = headline.get()) {
            const PlayerControl* p = PlayerControl::instance;
            const std::string_view msg =
                p && !p->defeatMessage.empty() ? std::string_view(p->defeatMessage) : "CRASH!";
            // "CRASH!" stands in both when there is no hero and when he has left no message. The
            // comparison avoids setting the same text every frame.
            if (t->text != msg) t->SetText(msg);
        }
    }

private:
    int shownPrice_ = -1;
};

/// The missions screen: the current mission and how many of the list are met, read each time it shows.
class MissionsLook : public Component {
public:
    Ref<Text> current, count;

    void OnEnable() override {
        const MissionControl* mc = MissionControl::instance;
        const Mission* m = mc ? mc->CurrentMission() : nullptr;
        if (Text* t = current.get()) t->SetText(m ? std::string_view(m->description) : "No mission today");
        if (Text* t = count.get()) {
            int met = 0;
            // Without a MissionControl the total is 0, so the loop below never runs and never
            // touches the null pointer; the line then reads "0 of 0 missions met".
            const int all = mc ? static_cast<int>(mc->missionData.missions.size()) : 0;
            for (int i = 0; i < all; ++i)
                if (mc->IsCompleted(i)) ++met;
            // The fixed words take 17 characters and two ints at most 11 each, so the longest line
            // needs 40 bytes with its terminator.
            char line[64];
            std::snprintf(line, sizeof line, "%d of %d missions met", met, all);
            t->SetText(line);
        }
    }
};

/// A switch's ON and OFF words, the one that holds shown.
class SwitchLook : public Component {
public:
    Ref<Toggle> toggle;
    Ref<Text> on, off;

    void LateUpdate() override {
        const Toggle* t = toggle.get();
        // A missing toggle counts as off, so the OFF word shows.
        const bool isOn = t && t->isOn();
        if (Text* x = on.get(); x && x->enabled() != isOn) x->SetEnabled(isOn);
        // OFF has to be the opposite of the switch, so being equal to isOn is the mismatch that
        // needs a write. With the switch on and OFF still enabled, true equals true and the word
        // is turned off.
        if (Text* x = off.get(); x && x->enabled() == isOn) x->SetEnabled(!isOn);
    }
};

/// The settings screen's input-mode buttons: the one in use is lit.
class InputModeLook : public Component {
public:
    // fills and modes are parallel: the image at index i belongs to the button that selects
    // modes[i]. BuildSettings fills both in the same loop.
    std::array<Ref<Image>, 4> fills;
    std::array<MobileInputMode, 4> modes{};

    void LateUpdate() override {
        const PlayerControl* p = PlayerControl::instance;
        // Exactly the buttons whose mode matches the hero's turn amber; with no hero all of them
        // stay light. Since the colour is derived from the hero each frame, a press needs no extra
        // code here to move the highlight.
        for (size_t i = 0; i < fills.size(); ++i)
            if (Image* img = fills[i].get()) img->color = p && p->inputMode == modes[i] ? kAmber : kLight;
    }
};

// ---- screens ------------------------------------------------------------------------------------

void BuildHome(World& w, GameObject* screen) {
    Transform* s = screen->transform();
    Text* title = Label(w, "Title", s, "Valiant Bexo", 112, Color::white());
    // Replaces the stretch that Label applied. Positions and sizes in the builders are in units of
    // the 1280 by 720 reference resolution set in BuildInterfaceLook.
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -70}, {1100, 170});
    title->shadowColor = kTitleShadow;
    title->shadowOffset = {5, -6};
    Text* tag = Label(w, "Tagline", s, "Ride on. Dodge the traffic. Grab the coins.", 30,
                      Color::Hex(0xffffff, 0.92f), TextAnchor::MiddleCenter, FontStyle::Regular);
    Place(tag->gameObject(), {0.5f, 1.0f}, {0, -238}, {1100, 50});
    tag->shadowColor = kTitleShadow;

    // Under the mission card on the left, clear of the hero, who fills the lower middle of the menu's view.
    Button* play =
        MakeButton(w, "ButtonPlay", s, "PLAY", {0.0f, 0.0f}, {28, 184}, {300, 104}, {kAmber, kInk, 58});
    play->selectFirst = true;
    // Play calls the intro villains and does not start the run in this handler. The hidden
    // PlayButtonDrive in the store makes the same call, so a change to one belongs in the other as
    // well.
    play->onClick.AddListener([] {
        if (IntroVillains::instance) IntroVillains::instance->VillainCome();
    });

    // The other ways out of the home screen, in a column on the right; the mission card has the left.
    struct Entry {
        const char* name;
        const char* caption;
        void (*press)();
    };
    // Lambdas without captures convert to plain function pointers, which is what lets the table be
    // constexpr. An entry that needs state of its own cannot be written here and would have to be
    // added as a separate listener.
    static constexpr Entry kEntries[] = {
        {"ButtonStore", "STORE",
         [] {
             if (GameManager* gm = Game()) gm->OnShowStorePressed();
         }},
        {"ButtonMissions", "MISSIONS",
         [] {
             if (MenuSystem* ms = MenuSystem::instance) ms->ShowScreen(ms->GetScreen("MissionsMenu"), 0.3f);
         }},
        {"ButtonSettings", "SETTINGS",
         [] {
             if (MenuSystem* ms = MenuSystem::instance) ms->ShowScreen(ms->GetScreen("SettingsMenu"), 0.3f);
         }},
        {"ButtonQuit", "QUIT",
         [] {
             if (World* world = World::current()) world->quitRequested = true;
         }},
    };
    // Measured from the middle of the right edge. The four buttons land at 50, -30, -110 and -190;
    // each is 66 high, so a step of 80 leaves gaps of 14.
    float y = 50;
    for (const Entry& e : kEntries) {
        Button* b =
            MakeButton(w, e.name, s, e.caption, {1.0f, 0.5f}, {-28, y}, {240, 66}, {kLight, kInk, 28});
        b->onClick.AddListener(e.press);
        y -= 80;
    }

    // The record and the balance, in the top corners.
    GameObject* bestPill = Node(w, "Best", s);
    Place(bestPill, {0, 1}, {28, -28}, {250, 64});
    Panel(bestPill, kPill, 32)->raycastTarget = false;
    Text* bestCaption =
        Label(w, "Caption", bestPill->transform(), "BEST", 22, Color::Hex(0xffd35c), TextAnchor::MiddleLeft);
    // An inset of 26 keeps the caption off the pill's rounded left end; the value below takes the
    // same inset on the right, so the two share the pill from opposite sides.
    RectOf(bestCaption->gameObject())->Stretch(26, 0, 0, 0);
    Text* best = Label(w, "Value", bestPill->transform(), "0 m", 32, Color::white(), TextAnchor::MiddleRight);
    RectOf(best->gameObject())->Stretch(0, 0, 26, 0);

    GameObject* bank = Node(w, "Balance", s);
    Place(bank, {1, 1}, {-28, -28}, {230, 64});
    Panel(bank, kPill, 32)->raycastTarget = false;
    CoinIcon(w, bank->transform(), {0, 0.5f}, {14, 0}, 40);
    Text* balance = Label(w, "Value", bank->transform(), "0", 32, Color::white(), TextAnchor::MiddleRight);
    RectOf(balance->gameObject())->Stretch(0, 0, 26, 0);

    Text* hint = Label(w, "Keys", s, "Click or tap  \u2022  Arrows and Enter  \u2022  Gamepad", 22,
                       Color::Hex(0xffffff, 0.75f), TextAnchor::MiddleCenter, FontStyle::Regular);
    Place(hint->gameObject(), {0.5f, 0.0f}, {0, 14}, {900, 36});
    hint->shadowColor = kTitleShadow;

    // What became of a damaged or foreign settings file, over the lower part of the screen until dismissed.
    GameObject* notice = Node(w, "Notice", s);
    // Created after the other contents of the screen, so it is drawn over them and its panel takes
    // the clicks in the area it covers.
    Place(notice, {0.5f, 0.0f}, {0, 62}, {1120, 104});
    Panel(notice, kPanel, 22, true);
    Text* noticeText = Label(w, "Text", notice->transform(), "", 22, Color::white(), TextAnchor::MiddleLeft,
                             FontStyle::Regular);
    // The right inset of 150 clears the OK button, which takes 110 plus a margin of 22, and leaves
    // a gap of 18. Longer messages wrap within what remains.
    RectOf(noticeText->gameObject())->Stretch(26, 8, 150, 8);
    noticeText->wrap = true;
    Button* ok = MakeButton(w, "ButtonOk", notice->transform(), "OK", {1.0f, 0.5f}, {-22, 0}, {110, 64},
                            {kAmber, kInk, 32});
    // Holds a Ref and checks it when pressed, so the listener does nothing once the notice object
    // is gone.
    ok->onClick.AddListener([n = Ref<GameObject>(notice)] {
        if (GameObject* go = n.get()) go->SetActive(false);
    });
    // Hidden until HomeLook receives a message from the settings store and switches it on.
    notice->SetActive(false);

    auto* look = screen->AddComponent<HomeLook>();
    look->best = best;
    look->balance = balance;
    look->notice = notice;
    look->noticeText = noticeText;
}

/// A dark card in the middle of a dimmed screen, for the modal screens.
Transform* Card(World& w, GameObject* screen, Vector2 size) {
    Panel(screen, kDim, 0);  // the dim also keeps clicks off the HUD underneath
    GameObject* card = Node(w, "Card", screen->transform());
    Place(card, {0.5f, 0.5f}, {0, 0}, size);
    Panel(card, kPanel, 34, true);
    // Most builders hang their contents on the returned card. BuildRestart ignores it and lays its
    // windows over the card, as children of the screen.
    return card->transform();
}

void BuildDailyBonus(World& w, GameObject* screen) {
    Transform* card = Card(w, screen, {560, 300});
    Text* title = Label(w, "Title", card, "Daily bonus", 56, Color::white());
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -34}, {500, 80});
    Button* ok = MakeButton(w, "ButtonContinue", card, "CONTINUE", {0.5f, 0.0f}, {0, 44}, {300, 92},
                            {kAmber, kInk, 38});
    // The only control on this screen, so it is also the one selected when the screen opens.
    ok->selectFirst = true;
    ok->onClick.AddListener([] {
        if (GameManager* gm = Game()) gm->OnEnterStateMenus();  // as the back key does on this screen
    });
}

/// The pause screen's reminder of the run's mission, read each time the screen shows.
class PauseMissionLook : public Component {
public:
    Ref<Text> text;

    void OnEnable() override {
        const MissionControl* mc = MissionControl::instance;
        // Both the control and its current mission may be missing; either way the text falls back
        // to the same words as on the missions screen.
        const Mission* m = mc ? mc->CurrentMission() : nullptr;
        if (Text* t = text.get()) t->SetText(m ? std::string_view(m->description) : "No mission today");
    }
};

void BuildPause(World& w, GameObject* screen) {
    Transform* card = Card(w, screen, {560, 470});
    Text* title = Label(w, "Title", card, "Paused", 64, Color::white());
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -30}, {460, 86});
    Text* missionCaption = Label(w, "MissionCaption", card, "MISSION", 22, Color::Hex(0xffd35c));
    Place(missionCaption->gameObject(), {0.5f, 1.0f}, {0, -118}, {480, 28});
    Text* mission =
        Label(w, "Mission", card, "", 24, Color::white(), TextAnchor::UpperCenter, FontStyle::Regular);
    Place(mission->gameObject(), {0.5f, 1.0f}, {0, -150}, {480, 64});
    mission->wrap = true;
    // Descriptions of up to 96 characters fit without the string growing when the player pauses.
    mission->text.reserve(96);
    screen->AddComponent<PauseMissionLook>()->text = mission;
    // Anchored at the foot of the card, so heights count upwards: Home covers 44 to 124 and Resume
    // 140 to 230. The mission text ends 214 below the top of the 470 high card, which is 256 from
    // its foot, so 26 units stay free above Resume.
    Button* resume =
        MakeButton(w, "ButtonResume", card, "RESUME", {0.5f, 0.0f}, {0, 140}, {320, 90}, {kAmber, kInk, 38});
    resume->selectFirst = true;
    resume->onClick.AddListener([] {
        if (GameManager* gm = Game()) gm->ResumeGame();
    });
    Button* home = MakeButton(w, "ButtonHome", card, "HOME", {0.5f, 0.0f}, {0, 44}, {320, 80});
    // The run ends where it stands, then the way home every screen takes.
    home->onClick.AddListener([] {
        if (GameManager* gm = Game()) {
            gm->GamePauseHome();
            gm->OnShowMainMenu();
        }
    });
}

/// A Back button at the foot of a card: the screen before this one comes back.
Button* BackButton(World& w, Transform* card) {
    // Returned so that the caller can choose whether it is selected first: the missions screen
    // does so, while the settings screen gives that to its sound switch.
    Button* back =
        MakeButton(w, "ButtonBack", card, "BACK", {0.5f, 0.0f}, {0, 36}, {280, 84}, {kAmber, kInk, 36});
    back->onClick.AddListener([] {
        if (MenuSystem* ms = MenuSystem::instance) ms->GoBack(0.3f);
    });
    return back;
}

// The width comes from the caller because the cards differ: 640 on the 700 wide missions card and
// 700 on the 760 wide settings card, which leaves 30 on each side.
Text* CardTitle(World& w, Transform* card, std::string_view title, float width) {
    Text* t = Label(w, "Title", card, title, 60, Color::white());
    Place(t->gameObject(), {0.5f, 1.0f}, {0, -30}, {width, 86});
    return t;
}

// ---- the store ------------------------------------------------------------------------------------

/// A player's name for a catalogue name.
std::string OutfitTitle(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {"RedBexoSkate", "Red Skate"},
        {"BlueBexoSkate", "Blue Skate"},
        {"PurpleBexoSkate", "Purple Skate"},
        {"RedBexoCraft", "Red Hover Craft"},
        {"BlueBexoCraft", "Blue Hover Craft"},
        {"PurpleBexoCraft", "Purple Hover Craft"},
        {"SpecialBexoCraft", "Special Craft"},
        {"VBRedSkate01_New_A", "Street Skate A"},
        {"VBRedSkate01_New_B", "Street Skate B"},
        {"VBRedSkate01_New_C", "Street Skate C"},
        {"VBRedSkate01_New_D", "Street Skate D"},
        {"VBRedSkate01_New_E", "Street Skate E"},
        {"Skate01", "Classic Board"},
        {"Skate02", "Flame Board"},
        {"Skate03", "Neon Board"},
        {"Craft01", "Classic Craft"},
        {"Craft02", "Storm Craft"},
        {"Craft03", "Gold Craft"},
        {"CreditMultiplier", "Double Coins"}};
    // Keys must match exactly. A name missing from the table is returned unchanged, so a new
    // catalogue entry works at once but shows its raw name until a title is added here.
    for (const auto& [key, title] : kTitles)
        if (key == name) return std::string(title);
    return std::string(name);
}

/// The colour an outfit's thumbnail stands in while it has no picture.
Color OutfitSwatch(std::string_view name) {
    // Chosen by the start of the name, and no two prefixes overlap, so the order of the tests does
    // not matter. Whatever matches none of them takes the red at the end: "BlueBexoCraft" is blue,
    // while "RedBexoCraft" and "Craft01" are both red.
    if (name.starts_with("Blue")) return Color::Hex(0x3f8cff);
    if (name.starts_with("Purple")) return Color::Hex(0x9a5cf0);
    if (name.starts_with("Special")) return Color::Hex(0x3fd3b0);
    if (name.starts_with("VB")) return Color::Hex(0xff7a3a);
    return Color::Hex(0xe8323c);
}

/// The carousel's neighbours: their pictures (or colours, while they have none) and names, rewritten only
/// when the carousel turns.
class CarouselLook : public Component {
public:
    Ref<SelectItem> carousel;
    Ref<Image> previousThumb, nextThumb;
    Ref<Text> previousName, nextName;

    // Forgets the last index, so the neighbours are written again after the carousel has been
    // hidden, even if the selection did not change.
    void OnEnable() override { shown_ = -1; }
    void LateUpdate() override {
        const SelectItem* s = carousel.get();
        // The starting value -1 doubles as "no selection": while the carousel's own index is -1 it
        // equals shown_ and nothing is drawn.
        if (!s || s->items.empty() || s->selectionIndex == shown_) return;
        shown_ = s->selectionIndex;
        const int n = static_cast<int>(s->items.size());
        // Both neighbours wrap around. Of 12 items, index 0 has 11 before it and 1 after it, and
        // index 11 has 10 before it and 0 after it. With a single item both neighbours are that
        // item itself.
        const int prev = shown_ <= 0 ? n - 1 : shown_ - 1;
        const int next = shown_ + 1 >= n ? 0 : shown_ + 1;
        Show(s->items[static_cast<size_t>(prev)].get(), previousThumb.get(), previousName.get());
        Show(s->items[static_cast<size_t>(next)].get(), nextThumb.get(), nextName.get());
    }

private:
    static void Show(const StoreItem* item, Image* thumb, Text* name) {
        if (!item) return;
        // Only the tint is set here; the same two images are given to SelectItem in BuildStore as
        // previousImage and nextImage. White shows a picture in its own colours, while an image
        // without one is filled with the outfit's swatch.
        if (thumb) thumb->color = thumb->sprite ? Color::white() : OutfitSwatch(item->objectName);
        if (name) name->SetText(OutfitTitle(item->objectName));
    }
    int shown_ = -1;
};

/// One outfit of the carousel: its name, uses, price and the action buttons, over the carousel's card.
StoreItem* BuildStoreItem(World& w, Transform* items, const std::string& name, int index,
                          const StoreCatalogue& catalogue, Transform* models) {
    GameObject* go = Node(w, ("Item_" + name).c_str(), items);
    RectOf(go)->Stretch();
    auto* item = go->AddComponent<StoreItem>();
    item->objectName = name;
    // The first name in look::OutfitNames() becomes the default outfit, so reordering that list
    // changes which one it is.
    item->isDefault = index == 0;
    // An outfit missing from the catalogue, or a catalogue that did not load, leaves price and
    // maximumUses as StoreItem initialises them. This has to come before the rent button is built,
    // because its price label is written once from item->price.
    if (const StoreItemData* d = catalogue.Item(name)) {
        item->price = d->price;
        item->maximumUses = d->maximumUses;
    }
    const look::OutfitModel model = look::BuildOutfit(models, name);
    item->bexoModel = model.model;
    item->vehicleThumb = model.thumbnail;

    // Between the carousel's arrows.
    Text* title = Label(w, "Name", go->transform(), OutfitTitle(name), 30, Color::white());
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -62}, {300, 56});
    Text* uses = Label(w, "UsesLeft", go->transform(), "", 24, Color::white());
    Place(uses->gameObject(), {0.5f, 1.0f}, {0, -250}, {440, 36});
    // Room for 40 characters, so ordinary updates of the line need not grow the string.
    uses->text.reserve(40);
    item->textUsesLeft = uses;

    GameObject* pricePill = Node(w, "Price", go->transform());
    Place(pricePill, {0.5f, 1.0f}, {0, -294}, {200, 48});
    Panel(pricePill, kPill, 24)->raycastTarget = false;
    CoinIcon(w, pricePill->transform(), {0, 0.5f}, {10, 0}, 32);
    Text* price = Label(w, "Value", pricePill->transform(), "", 28, Color::white(), TextAnchor::MiddleRight);
    RectOf(price->gameObject())->Stretch(0, 0, 22, 0);
    item->textPrice = price;

    // All four action buttons share one place and size. They are alternatives and would cover each
    // other if several were active, so whoever shows one has to hide the rest.
    const Vector2 at{0, 30}, size{340, 86};
    Button* play =
        MakeButton(w, "PlayButton", go->transform(), "PLAY", {0.5f, 0.0f}, at, size, {kAmber, kInk, 44});
    play->onClick.AddListener([item = Ref<StoreItem>(item)] {
        if (StoreItem* i = item.get()) i->ExitStoreAndStartGame();
    });
    // Built without a caption, since the button carries its own word on the left, a coin near the
    // middle and the price on the right.
    Button* rent =
        MakeButton(w, "CoinRentButton", go->transform(), "", {0.5f, 0.0f}, at, size, {kLight, kInk});
    Text* rentWord = Label(w, "Text", rent->transform(), "RENT", 36, Color::white(), TextAnchor::MiddleLeft);
    RectOf(rentWord->gameObject())->Stretch(40, 0, 0, 0);
    CoinIcon(w, rent->transform(), {0.5f, 0.5f}, {10, 0}, 36);
    Text* rentPrice =
        Label(w, "PriceText", rent->transform(), "", 34, Color::white(), TextAnchor::MiddleRight);
    RectOf(rentPrice->gameObject())->Stretch(0, 0, 40, 0);
    rentPrice->SetNumber(item->price);
    auto* buy = rent->gameObject()->AddComponent<BuyButton>();
    buy->button = rent;
    buy->buttonImage = rent->GetComponent<Image>();
    // Finds the coin that CoinIcon has just added to the button. The result is used without a
    // check, so the node name "CoinIcon" and the order of these calls must stay as they are.
    buy->imageCoin = rent->transform()->Find("CoinIcon")->gameObject()->GetComponent<Image>();
    buy->priceText = rentPrice;
    item->buyButton = buy;
    rent->onClick.AddListener([item = Ref<StoreItem>(item)] {
        if (StoreItem* i = item.get()) i->ButtonMakeActive();
    });
    Button* video = MakeButton(w, "AdButton", go->transform(), "WATCH TO RENT", {0.5f, 0.0f}, at, size,
                               {kTeal, kInk, 32});
    video->onClick.AddListener([item = Ref<StoreItem>(item)] {
        if (StoreItem* i = item.get()) i->WatchVideoToRent();
    });
    Button* noAd = MakeButton(w, "NoInternet", go->transform(), "NO AD AVAILABLE", {0.5f, 0.0f}, at, size,
                              {Color::Hex(0x5a6078), Color::white(), 28});
    // A notice in the shape of a button: it tells the player there is no ad and cannot be pressed.
    noAd->interactable = false;
    // The item receives all four objects, so it can switch between them without searching its
    // children.
    item->activeButton.playButton = play->gameObject();
    item->activeButton.coinRentButton = rent->gameObject();
    item->activeButton.adButton = video->gameObject();
    item->activeButton.noInternet = noAd->gameObject();
    // Play is left out of the list and stays active, so exactly one of the four shows at the
    // start. The item as a whole is then switched off, waiting for the carousel to show it.
    for (Button* b : {rent, video, noAd})
        b->gameObject()->SetActive(false);
    go->SetActive(false);
    return item;
}

// Declared ahead because the overload below calls it before its definition. The two differ in what
// they take: that one finds or makes the item's template, this one receives the template and
// builds the visible row.
ShopMenuItem* BuildShopRow(World& w, Transform* list, const ShopItemData& d, float y, GameObject* tpl);

/// One row of the shop: the item's name, its status and its cost, dimmed while it cannot be bought.
ShopMenuItem* BuildShopRow(World& w, Transform* list, const ShopItemData& d, float y, Transform* templates,
                           Transform* models) {
    // One template per item, shared by every row that sells it, so that one model stands for the skin.
    if (Transform* made = templates->Find(d.itemID)) return BuildShopRow(w, list, d, y, made->gameObject());
    // Named by the bare item ID directly under `templates`, which is what the lookup above
    // searches for. Find also accepts paths with slashes, so an ID must not contain one, or its
    // template would not be found again.
    GameObject* tpl = w.CreateObject(d.itemID, templates);
    tpl->SetActive(false);
    ShopItem* item = nullptr;
    // Every kind other than "multiplier" is treated as a skin and gets a model. The model is built
    // only here, when the template is first made, so a second row for the same item reuses it.
    if (d.kind == "multiplier") {
        item = tpl->AddComponent<CreditMultiplier>();
    } else {
        auto* s = tpl->AddComponent<ShipSkin>();
        s->modelTemplate = look::BuildSkin(models, d.itemID).model;
        item = s;
    }
    item->itemID = d.itemID;
    item->cost = d.cost;
    item->maxInventoryCount = d.maxInventoryCount;
    item->isConsumable = d.isConsumable;
    item->ownByDefault = d.ownByDefault;
    return BuildShopRow(w, list, d, y, tpl);
}

ShopMenuItem* BuildShopRow(World& w, Transform* list, const ShopItemData& d, float y, GameObject* tpl) {
    // Read from the template's component and not from d.kind, so a row agrees with the template it
    // sells even when another row created it.
    const bool skin = tpl->GetComponent<ShipSkin>() != nullptr;
    GameObject* row = Node(w, ("Row_" + d.itemID).c_str(), list);
    Place(row, {0.5f, 1.0f}, {0, y}, {400, 54});
    Panel(row, Color::Hex(0x26305a, 0.95f), 22);
    auto* button = row->AddComponent<Button>();
    ShopMenuItem* menuItem = skin ? static_cast<ShopMenuItem*>(row->AddComponent<ShipSkinMenuItem>())
                                  : row->AddComponent<ShopMenuItem>();
    menuItem->itemTemplate = tpl;
    button->onClick.AddListener([m = Ref<ShopMenuItem>(menuItem)] {
        if (ShopMenuItem* r = m.get()) r->OnPressed();
    });
    std::string title = OutfitTitle(d.itemID);
    // Added before the length is tested, so the suffix counts. "Double Coins" alone has 12
    // characters and would take size 20; with " (1 run)" it has 20 and takes size 17.
    if (d.isConsumable) title += " (1 run)";
    // The name over its status on the left, the cost on the right.
    // A long name takes a smaller size, so it stays clear of the cost on the right.
    const int nameSize = title.size() > 16 ? 17 : 20;
    Text* name = Label(w, "Name", row->transform(), title, nameSize, Color::white(), TextAnchor::MiddleLeft);
    // The insets run left, bottom, right, top. In the 54 high row the name gets a band 26 high (54
    // - 24 - 4) above the status, which gets 20 (54 - 5 - 29). The 150 kept free on the right
    // belongs to the cost.
    RectOf(name->gameObject())->Stretch(22, 24, 150, 4);
    Text* status = Label(w, "StatusText", row->transform(), "", 14, Color::white(), TextAnchor::MiddleLeft);
    RectOf(status->gameObject())->Stretch(22, 5, 150, 29);
    status->text.reserve(24);
    Text* costWord = Label(w, "CostText", row->transform(), "COST", 14, Color::white(),
                           TextAnchor::MiddleRight, FontStyle::Regular);
    RectOf(costWord->gameObject())->Stretch(0, 0, 110, 0);
    // From the right edge, the number ends at 18, the coin covers 78 to 100 and the word COST ends
    // at 110. That leaves the number 60 units, so a longer price would run into the coin.
    CoinIcon(w, row->transform(), {1.0f, 0.5f}, {-78, 0}, 22);
    Text* cost = Label(w, "CostNumber", row->transform(), "", 20, Color::white(), TextAnchor::MiddleRight);
    RectOf(cost->gameObject())->Stretch(0, 0, 18, 0);
    // Added last so that it lies over the row's texts and dims them all together. It ignores the
    // pointer, so a press on a dimmed row still reaches the row's button.
    GameObject* overlay = Node(w, "DisabledOverlay", row->transform());
    RectOf(overlay)->Stretch();
    Panel(overlay, Color::Hex(0x05070f, 0.45f), 22)->raycastTarget = false;
    overlay->SetActive(false);
    return menuItem;
}

void BuildStore(World& w, GameObject* screen) {
    Transform* s = screen->transform();
    Text* title = Label(w, "Title", s, "Store", 72, Color::white());
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -24}, {600, 100});
    title->shadowColor = kTitleShadow;
    title->shadowOffset = {4, -5};

    // The balance in the top right corner, where the home screen has it.
    GameObject* bank = Node(w, "ImageRCBG", s);
    Place(bank, {1, 1}, {-28, -28}, {230, 64});
    Panel(bank, kPill, 32)->raycastTarget = false;
    CoinIcon(w, bank->transform(), {0, 0.5f}, {14, 0}, 40);
    Text* balance =
        Label(w, "CreditText", bank->transform(), "0", 32, Color::white(), TextAnchor::MiddleRight);
    RectOf(balance->gameObject())->Stretch(0, 0, 26, 0);

    StoreCatalogue catalogue;
    std::string why;
    // A failed load does not stop the screen: the outfits come from look::OutfitNames() and are
    // built anyway, while the shop gets rows only for entries the catalogue holds.
    if (!LoadStoreCatalogue((AssetDataDir() / "store.json").string(), catalogue, &why))
        Debug::LogError("store: " + why + "; every price and row takes its default");

    // The models wait, asleep, for the carousel and the skins to put copies of them on the hero.
    GameObject* models = w.CreateObject("StoreModels");
    // Both holders are made at the root of the world, and BuildCustomise later finds them by name.
    // Renaming one here without changing it there would give that screen a second set of models or
    // templates.
    GameObject* templates = w.CreateObject("ShopTemplates");
    templates->SetActive(false);

    // ---- the outfit carousel, on the left; the hero wears the outfit shown, in the middle ----
    GameObject* card = Node(w, "Card", s);
    Place(card, {0.0f, 0.5f}, {28, -20}, {500, 470});
    Panel(card, kPanel, 34, true);
    GameObject* carouselGo = Node(w, "Carousel", card->transform());
    RectOf(carouselGo)->Stretch();
    carouselGo->AddComponent<CanvasGroup>();
    Text* caption = Label(w, "Caption", carouselGo->transform(), "OUTFITS", 22, Color::Hex(0xffd35c));
    Place(caption->gameObject(), {0.5f, 1.0f}, {0, -16}, {300, 30});
    GameObject* itemsGo = Node(w, "Items", carouselGo->transform());
    RectOf(itemsGo)->Stretch();
    auto* carousel = carouselGo->AddComponent<SelectItem>();
    int index = 0;
    // index++ numbers the outfits in list order and only the outfit at 0 becomes the default. The
    // items are appended in that order too, so it is also the order in which the carousel turns.
    for (std::string_view name : look::OutfitNames())
        carousel->items.emplace_back(BuildStoreItem(w, itemsGo->transform(), std::string(name), index++,
                                                    catalogue, models->transform()));
    // What the outfits' play buttons press once the carousel is put away: the home screen's Play.
    Button* drive = MakeButton(w, "PlayButtonDrive", itemsGo->transform(), "", {0.5f, 0.0f}, {0, 0}, {1, 1});
    drive->onClick.AddListener([] {
        if (IntroVillains::instance) IntroVillains::instance->VillainCome();
    });
    drive->gameObject()->SetActive(false);

    // Captures by reference, which holds because the lambda is called only while this function
    // runs. The listeners added to its buttons outlive the function and therefore carry their own
    // Ref.
    auto arrow = [&](const char* name, const char* glyph, float x, Vector2 anchor) {
        Button* b = MakeButton(w, name, carouselGo->transform(), glyph, anchor, {x, -62}, {64, 64},
                               {kLight, kInk, 40});
        return b;
    };
    Button* previous = arrow("ButtonPrevious", "<", 24, {0.0f, 1.0f});
    previous->onClick.AddListener([c = Ref<SelectItem>(carousel)] {
        if (SelectItem* x = c.get()) x->ButtonPrevious();
    });
    Button* next = arrow("ButtonNext", ">", -24, {1.0f, 1.0f});
    next->onClick.AddListener([c = Ref<SelectItem>(carousel)] {
        if (SelectItem* x = c.get()) x->ButtonNext();
    });
    next->selectFirst = true;

    auto* look = carouselGo->AddComponent<CarouselLook>();
    look->carousel = carousel;
    // Writes the new image and label into the references passed in, which are members of
    // CarouselLook, and returns the same image for SelectItem. Both components thus work on one
    // image, and CarouselLook controls its tint.
    auto thumb = [&](const char* name, float x, Vector2 anchor, Ref<Image>& image, Ref<Text>& label) {
        GameObject* t = Node(w, name, carouselGo->transform());
        Place(t, anchor, {x, -138}, {96, 96});
        Image* img = Panel(t, OutfitSwatch(""), 20);
        img->raycastTarget = false;
        image = img;
        Text* l = Label(w, "Name", t->transform(), "", 16, Color::Hex(0xffffff, 0.8f),
                        TextAnchor::UpperCenter, FontStyle::Regular);
        // Anchored and pivoted at the picture's lower edge and moved down by 26, so the 24 high
        // name hangs below it with a gap of 2. At 150 it is wider than the 96 wide picture, to
        // hold longer names.
        Place(l->gameObject(), {0.5f, 0.0f}, {0, -26}, {150, 24});
        l->text.reserve(24);
        label = l;
        return img;
    };
    carousel->previousImage =
        thumb("PreviousThumb", 40, {0.0f, 1.0f}, look->previousThumb, look->previousName);
    carousel->nextImage = thumb("NextThumb", -40, {1.0f, 1.0f}, look->nextThumb, look->nextName);

    // ---- the shop rows, on the right ----
    GameObject* shop = Node(w, "ShopItems", s);
    Place(shop, {1.0f, 0.5f}, {-28, -20}, {440, 470});
    Panel(shop, kPanel, 34, true);
    Text* shopCaption = Label(w, "Caption", shop->transform(), "SHOP", 22, Color::Hex(0xffd35c));
    Place(shopCaption->gameObject(), {0.5f, 1.0f}, {0, -16}, {300, 30});
    // Rows start at -58, below the caption, and follow every 58 units; each is 54 high, which
    // leaves gaps of 4. The seventh stands at -406 and ends at -460, inside the 470 high card. The
    // eighth would start at -464, so the test ends the loop there and later catalogue entries get
    // no row.
    float y = -58;
    for (const ShopItemData& d : catalogue.shop) {
        if (y < -460) break;  // room for no more rows
        BuildShopRow(w, shop->transform(), d, y, templates->transform(), models->transform());
        y -= 58;
    }
    // The shop card starts hidden, while the carousel beside it starts visible.
    shop->SetActive(false);

    Button* back =
        MakeButton(w, "BackButton", s, "BACK", {0.5f, 0.0f}, {0, 24}, {240, 76}, {kAmber, kInk, 36});
    // Leaves through StoreMenu and not through MenuSystem::GoBack as the other Back buttons do, so
    // the store can do its own closing work.
    back->onClick.AddListener([] {
        if (StoreMenu* m = StoreMenu::instance) m->ExitStore();
    });
    // The boards, crafts and hero looks have a screen of their own, under the shop's card.
    Button* customise = MakeButton(w, "ButtonCustomise", s, "CUSTOMISE", {1.0f, 0.0f}, {-28, 24}, {280, 76},
                                   {kLight, kInk, 32});
    customise->onClick.AddListener([] {
        SoundManager::PlaySfx("ButtonPress");
        if (MenuSystem* ms = MenuSystem::instance) ms->ShowScreen(ms->GetScreen("CustomiseMenu"), 0.3f);
    });
    // Side by side along the foot of the screen, whatever the shop's rows above them.
    back->selectOnRight = customise;
    customise->selectOnLeft = back;

    // StoreMenu is expected on the screen object already. Without one the carousel is built but
    // handed to nobody.
    if (auto* menu = screen->GetComponent<StoreMenu>()) menu->carousel = carouselGo;
}

// ---- the customise screen -------------------------------------------------------------------------------

/// The category switches: exactly one is on, the one whose panel shows. Opening the screen starts on the
/// boards, as the category switch itself does.
class CategoryLook : public Component {
public:
    Ref<SelectItemType> type;
    std::array<Ref<Toggle>, 3> toggles;

    // Only moves the switches: Hold sets them without notifying, so no panel is changed from here.
    void OnEnable() override { Hold(0); }
    /// Bound to every switch: the one switched on takes the panel; pressing the one that is on leaves it on.
    void Changed(size_t which, bool on) {
        Toggle* t = toggles[which].get();
        if (!t) return;
        // A press on the lit switch arrives as "off" and is undone silently, so there is always a
        // category. An "off" for a switch that is not held needs no answer.
        if (!on) {
            if (held_ == which) t->SetIsOnWithoutNotify(true);
            return;
        }
        // The switches are settled before the panel changes. If 0 is held and switch 2 is pressed,
        // Changed(2, true) makes Hold clear switch 0 silently, and only then is OnToggleActive
        // called with switch 2.
        Hold(which);
        if (SelectItemType* s = type.get()) s->OnToggleActive(t);
    }

private:
    void Hold(size_t which) {
        held_ = which;
        // Setting without notification matters here: an ordinary change would call Changed again
        // from inside Changed, once for each switch that flips.
        for (size_t i = 0; i < toggles.size(); ++i)
            if (Toggle* t = toggles[i].get()) t->SetIsOnWithoutNotify(i == which);
    }
    size_t held_ = 0;
};

/// The board picker shows nothing the first time it is enabled; the screen then shows the saved board
/// itself, without saving it again.
class BoardPickerLook : public Component {
public:
    Ref<SelectedSkate> picker;

    void OnEnable() override {
        SelectedSkate* p = picker.get();
        if (!p) return;
        // An active row means the picker already shows a board, and that choice is kept. Without
        // this test each reopening would jump back to the saved board. Entries without a row are
        // passed over.
        for (const VehicleItem& v : p->items)
            if (v.coin && v.coin->activeSelf()) return;
        p->EnableItem(p->SavedIndex());
    }
};

/// The balance, written when its panel shows and after each sale on the screen (the screen's only way to
/// spend).
class CoinsLook : public Component {
public:
    Ref<Text> value;

    void OnEnable() override { Refresh(); }
    // Public because a press on any shop row of the screen calls it too. It keeps no copy of the
    // last number, unlike the HUD, since it runs on single events and not each frame.
    void Refresh() {
        if (Text* t = value.get()) t->SetNumber(GameManager::TotalCredits());
    }
};

/// The player's name for a skin worn as a hero look.
std::string HeroTitle(std::string_view id) {
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {"Skate01", "Classic Rider"}, {"Skate02", "Flame Rider"}, {"Skate03", "Neon Rider"},
        {"Craft01", "Classic Pilot"}, {"Craft02", "Storm Pilot"}, {"Craft03", "Gold Pilot"}};
    // Uses the same IDs as OutfitTitle with other words: "Skate01" is "Classic Board" among the
    // boards and "Classic Rider" among the hero looks. An unknown ID is returned unchanged.
    for (const auto& [key, title] : kTitles)
        if (key == id) return std::string(title);
    return std::string(id);
}

// Plain pointers, meant only for wiring while the screen is being built. The listeners that
// outlive the build take a Ref to the picker instead.
struct PickerPanel {
    GameObject* go;
    Button* previous;
    Button* next;
};

/// One of the four category panels: its arrows, either side of the picked item's picture.
PickerPanel BuildPickerPanel(World& w, Transform* card, const char* name) {
    GameObject* go = Node(w, name, card);
    RectOf(go)->Stretch();
    auto arrow = [&](const char* n, const char* glyph, float x, Vector2 anchor) {
        return MakeButton(w, n, go->transform(), glyph, anchor, {x, -132}, {64, 64}, {kLight, kInk, 40});
    };
    // A braced list is evaluated from left to right, so the previous arrow is created before the
    // next one and the order of the children is fixed.
    PickerPanel p{go, arrow("ButtonItemPrevious", "<", 24, {0.0f, 1.0f}),
                  arrow("ButtonItemNext", ">", -24, {1.0f, 1.0f})};
    p.next->selectFirst = true;
    return p;
}

/// One pick of a panel: the picture and name of a skin, and the shop row that sells it. The row's press
/// also rewrites the status of every row on the screen and its balance, which the store's own refresh does
/// not reach.
GameObject* BuildPick(World& w, Transform* panel, const ShopItemData& d, std::string_view title,
                      GameObject* screen, Transform* templates, Transform* models) {
    GameObject* go = Node(w, ("Item_" + d.itemID).c_str(), panel);
    RectOf(go)->Stretch();
    GameObject* thumb = Node(w, "Thumb", go->transform());
    Place(thumb, {0.5f, 1.0f}, {0, -96}, {128, 128});
    Image* picture = Panel(thumb, Color::white(), 20);
    picture->raycastTarget = false;
    // Only the picture is wanted here: the row builds the model the hero wears.
    const look::OutfitModel skin = look::BuildSkin(models, d.itemID);
    picture->sprite = skin.thumbnail;
    // Without a picture the white square takes the item's swatch, the same substitute the carousel
    // uses.
    if (!picture->sprite) picture->color = OutfitSwatch(d.itemID);
    // Building a skin always makes a model as well, and here it is surplus. It is destroyed at
    // once, before BuildShopRow may build the template's model under the same parent, so the two
    // do not stand side by side.
    w.DestroyImmediate(skin.model);
    Text* label = Label(w, "Name", go->transform(), title, 30, Color::white());
    Place(label->gameObject(), {0.5f, 1.0f}, {0, -230}, {300, 44});
    ShopMenuItem* row = BuildShopRow(w, go->transform(), d, -286, templates, models);
    // A second listener on the row's button; the first, added in BuildShopRow, calls OnPressed. It
    // is added afterwards so that the statuses and balances are read once the sale has gone
    // through.
    row->GetComponent<Button>()->onClick.AddListener([s = Ref<GameObject>(screen)] {
        GameObject* root = s.get();
        if (!root) return;
        std::vector<ShopMenuItem*> rows;
        root->GetComponentsInChildren(rows, false);
        for (ShopMenuItem* r : rows)
            r->UpdateStatus();
        // Each priced board has a balance line of its own, so there can be several. A line that is
        // hidden during the sale reads the balance again in its OnEnable.
        std::vector<CoinsLook*> balances;
        root->GetComponentsInChildren(balances, false);
        for (CoinsLook* b : balances)
            b->Refresh();
    });
    // Starts hidden, as does the balance line of a board; the panel's picker decides which pick
    // shows.
    go->SetActive(false);
    return go;
}

/// The second panel of a priced board: the balance, under the board's price.
GameObject* BuildCoinsLine(World& w, Transform* panel, const std::string& id) {
    GameObject* go = Node(w, ("Coins_" + id).c_str(), panel);
    // The row above starts at -286 and is 54 high, so it ends at -340 and this line follows after
    // a gap of 16.
    Place(go, {0.5f, 1.0f}, {0, -356}, {340, 44});
    Panel(go, kPill, 22)->raycastTarget = false;
    Text* caption =
        Label(w, "Caption", go->transform(), "COINS", 20, Color::Hex(0xffd35c), TextAnchor::MiddleLeft);
    RectOf(caption->gameObject())->Stretch(22, 0, 0, 0);
    CoinIcon(w, go->transform(), {1.0f, 0.5f}, {-140, 0}, 26);
    Text* value = Label(w, "Value", go->transform(), "0", 26, Color::white(), TextAnchor::MiddleRight);
    RectOf(value->gameObject())->Stretch(0, 0, 22, 0);
    go->AddComponent<CoinsLook>()->value = value;
    // Hidden once its label is set, so the next time the picker shows it, OnEnable has a text to
    // write the balance to.
    go->SetActive(false);
    return go;
}

void BuildCustomise(World& w, GameObject* screen) {
    Transform* s = screen->transform();
    Text* title = Label(w, "Title", s, "Customise", 72, Color::white());
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -24}, {600, 100});
    title->shadowColor = kTitleShadow;
    title->shadowOffset = {4, -5};

    StoreCatalogue catalogue;
    std::string why;
    if (!LoadStoreCatalogue((AssetDataDir() / "store.json").string(), catalogue, &why))
        Debug::LogError("customise: " + why + "; every price takes its default");
    // The store's models and item templates, which the rows here share; made here when there is no store.
    GameObject* models = w.Find("StoreModels");
    if (!models) models = w.CreateObject("StoreModels");
    GameObject* templates = w.Find("ShopTemplates");
    if (!templates) {
        templates = w.CreateObject("ShopTemplates");
        // Needed only for a holder made here: the store has already put its own to sleep.
        templates->SetActive(false);
    }

    // On the left, as the store's carousel: the hero wears the pick in the middle of the screen.
    GameObject* card = Node(w, "Card", s);
    Place(card, {0.0f, 0.5f}, {28, -20}, {500, 470});
    Panel(card, kPanel, 34, true);

    auto* type = card->AddComponent<SelectItemType>();
    auto* switches = card->AddComponent<CategoryLook>();
    switches->type = type;
    struct Category {
        const char* name;
        const char* caption;
    };
    static constexpr Category kCategories[] = {
        {"ToggleSkateBoard", "BOARDS"}, {"ToggleSpaceCraft", "CRAFTS"}, {"ToggleCharacter", "HERO"}};
    for (size_t i = 0; i < std::size(kCategories); ++i) {
        GameObject* go = Node(w, kCategories[i].name, card->transform());
        // The switches stand at x 24, 176 and 328. Each is 148 wide, which leaves gaps of 4, and
        // the last ends at 476, as far from the right edge of the 500 wide card as the first is
        // from the left.
        Place(go, {0.0f, 1.0f}, {24 + 152.0f * static_cast<float>(i), -20}, {148, 56});
        Panel(go, kLight, 28, true);
        auto* toggle = go->AddComponent<Toggle>();
        GameObject* fill = Node(w, "On", go->transform());
        RectOf(fill)->Stretch(5, 5, 5, 5);
        Image* onFill = Panel(fill, kAmber, 23);
        onFill->raycastTarget = false;
        // The word ignores the pointer, as the fill does, so that a press anywhere on the switch
        // reaches the toggle on the parent.
        Label(w, "Text", go->transform(), kCategories[i].caption, 24, kInk)->raycastTarget = false;
        toggle->graphic = onFill;
        // The index is copied into the listener and is the same one used for switches->toggles, so
        // Changed can tell which switch spoke.
        toggle->onValueChanged.AddListener([look = Ref<CategoryLook>(switches), i](bool on) {
            if (CategoryLook* l = look.get()) l->Changed(i, on);
        });
        switches->toggles[i] = toggle;
    }

    // These point into catalogue.shop, so the catalogue must outlive both lists and must not grow
    // while they are in use. Both hold here: it is a local of this function, and the listeners
    // keep no pointer to its entries.
    std::vector<const ShopItemData*> boards, crafts;
    for (const ShopItemData& d : catalogue.shop) {
        if (d.kind != "skin") continue;
        // Skins are sorted by the start of their ID, and one that begins with neither prefix gets
        // no pick on this screen. The kind test before it keeps multipliers out, whatever their
        // ID.
        if (d.itemID.starts_with("Skate")) boards.push_back(&d);
        if (d.itemID.starts_with("Craft")) crafts.push_back(&d);
    }
    // Works through the Picker base, so the same wiring serves all four panels whatever their
    // concrete picker type is.
    auto arrows = [](const PickerPanel& p, Picker* picker) {
        p.previous->onClick.AddListener([r = Ref<Picker>(picker)] {
            if (Picker* x = r.get()) x->ButtonItemPrevious();
        });
        p.next->onClick.AddListener([r = Ref<Picker>(picker)] {
            if (Picker* x = r.get()) x->ButtonItemNext();
        });
    };

    // Boards: each board's row, and from the second board on the balance under it.
    PickerPanel boardPanel = BuildPickerPanel(w, card->transform(), "Boards");
    auto* boardPicker = boardPanel.go->AddComponent<SelectedSkate>();
    for (const ShopItemData* d : boards) {
        VehicleItem v;
        v.coin = BuildPick(w, boardPanel.go->transform(), *d, OutfitTitle(d->itemID), screen,
                           templates->transform(), models->transform());
        // The test runs before push_back, so the list is still empty for the first board, which
        // gets no balance line. With three boards, the second and third get one.
        if (!boardPicker->items.empty()) v.money = BuildCoinsLine(w, boardPanel.go->transform(), d->itemID);
        boardPicker->items.push_back(v);
    }
    boardPanel.go->AddComponent<BoardPickerLook>()->picker = boardPicker;
    arrows(boardPanel, boardPicker);

    // Crafts, then the hero looks that ride a board and those that fly a craft.
    auto panelOf = [&]<class P>(const char* name, const std::vector<const ShopItemData*>& skins,
                                bool heroes) {
        // The board panel is not built through here because its picker holds VehicleItem pairs,
        // while these pickers each take a plain object per skin.
        PickerPanel p = BuildPickerPanel(w, card->transform(), name);
        auto* picker = p.go->AddComponent<P>();
        for (const ShopItemData* d : skins)
            picker->items.emplace_back(BuildPick(w, p.go->transform(), *d,
                                                 heroes ? HeroTitle(d->itemID) : OutfitTitle(d->itemID),
                                                 screen, templates->transform(), models->transform()));
        arrows(p, picker);
        return p.go;
    };
    // There are three switches but four panels, in a fixed order: boards, crafts, board heroes,
    // craft heroes. The HERO switch covers the last two, and the choice between them is left to
    // SelectItemType, since CategoryLook passes on only the toggle.
    type->items[0] = boardPanel.go;
    // The picker type appears only as a template argument and cannot be deduced from the
    // parameters, so operator() is called by name to state it.
    type->items[1] = panelOf.operator()<SelectedCraft>("Crafts", crafts, false);
    // Uses the same board entries as the first panel under their rider names. Both picks of an ID
    // share one template, so they sell the same item.
    type->items[2] = panelOf.operator()<SelectedSkatePlayer>("BoardHeroes", boards, true);
    type->items[3] = panelOf.operator()<SelectedCraftPlayer>("CraftHeroes", crafts, true);
    for (const Ref<GameObject>& panel : type->items)
        panel->SetActive(false);

    Button* back =
        MakeButton(w, "BackButton", s, "BACK", {0.5f, 0.0f}, {0, 24}, {240, 76}, {kAmber, kInk, 36});
    back->onClick.AddListener([] {
        SoundManager::PlaySfx("ButtonPress");
        if (MenuSystem* ms = MenuSystem::instance) ms->GoBack(0.3f);
    });
}

void BuildMissionsScreen(World& w, GameObject* screen) {
    Transform* card = Card(w, screen, {700, 460});
    CardTitle(w, card, "Missions", 640);
    Text* caption = Label(w, "Caption", card, "THIS RUN'S MISSION", 22, Color::Hex(0xffd35c));
    Place(caption->gameObject(), {0.5f, 1.0f}, {0, -128}, {620, 32});
    Text* current =
        Label(w, "Current", card, "", 32, Color::white(), TextAnchor::MiddleCenter, FontStyle::Regular);
    Place(current->gameObject(), {0.5f, 1.0f}, {0, -166}, {620, 96});
    current->wrap = true;
    Text* count = Label(w, "Count", card, "", 28, kTeal);
    Place(count->gameObject(), {0.5f, 1.0f}, {0, -274}, {620, 44});
    // The two texts are created empty; MissionsLook fills them each time the screen is enabled.
    auto* look = screen->AddComponent<MissionsLook>();
    look->current = current;
    look->count = count;
    BackButton(w, card)->selectFirst = true;
}

void BuildSettings(World& w, GameObject* screen) {
    Transform* card = Card(w, screen, {760, 520});
    CardTitle(w, card, "Settings", 700);

    // Sound: a switch whose tick shows while it is on.
    Text* soundCaption = Label(w, "SoundCaption", card, "SOUND", 30, Color::white(), TextAnchor::MiddleLeft);
    Place(soundCaption->gameObject(), {0.0f, 1.0f}, {60, -132}, {300, 70});
    GameObject* sw = Node(w, "ToggleSound", card);
    Place(sw, {1.0f, 1.0f}, {-60, -132}, {200, 70});
    Panel(sw, kLight, 35, true);
    auto* toggle = sw->AddComponent<Toggle>();
    GameObject* tick = Node(w, "On", sw->transform());
    RectOf(tick)->Stretch(6, 6, 6, 6);
    Image* onFill = Panel(tick, kTeal, 29);
    onFill->raycastTarget = false;
    // The ON word is a child of the fill, so it is drawn over it and moves with it.
    Text* onText = Label(w, "Text", tick->transform(), "ON", 30, kInk);
    onText->raycastTarget = false;
    Text* offText = Label(w, "Off", sw->transform(), "OFF", 30, Color::Hex(0x1b2340, 0.6f));
    offText->raycastTarget = false;
    // Moves the OFF word behind the fill, so that while the switch is on the teal fill is drawn
    // over it.
    offText->transform()->SetAsFirstSibling();
    toggle->graphic = onFill;
    toggle->selectFirst = true;
    // The two values run in opposite senses: switching on stores 1 and sets pause to false,
    // switching off stores 0 and sets pause to true.
    toggle->onValueChanged.AddListener([](bool value) {
        PlayerPrefs::SetInt("Sound", value ? 1 : 0);
        AudioListener::pause = !value;
    });
    sw->AddComponent<InitSoundToggle>()->toggle = toggle;
    auto* words = sw->AddComponent<SwitchLook>();
    words->toggle = toggle;
    words->on = onText;
    words->off = offText;

    // How the hero is steered.
    Text* modeCaption =
        Label(w, "ControlsCaption", card, "CONTROLS", 30, Color::white(), TextAnchor::MiddleLeft);
    Place(modeCaption->gameObject(), {0.0f, 1.0f}, {60, -222}, {300, 56});
    struct Mode {
        const char* name;
        const char* caption;
        MobileInputMode mode;
        void (*press)();
    };
    // The mode and the press handler of an entry belong together. InputModeLook lights the button
    // whose mode equals the hero's current one, so a handler that set another mode would light the
    // wrong button.
    static constexpr Mode kModes[] = {
        {"ButtonTilt", "TILT", MobileInputMode::Accelerometer,
         [] {
             if (PlayerControl* p = PlayerControl::instance) p->BtnTiltInput();
         }},
        {"ButtonSwipe", "SWIPE", MobileInputMode::Touch,
         [] {
             if (PlayerControl* p = PlayerControl::instance) p->BtnTapInput();
         }},
        {"ButtonButtons", "BUTTONS", MobileInputMode::Drive,
         [] {
             if (PlayerControl* p = PlayerControl::instance) p->BtnDriveInput();
         }},
        {"ButtonKeys", "KEYS", MobileInputMode::Press,
         [] {
             if (PlayerControl* p = PlayerControl::instance) p->BtnPressInput();
         }},
    };
    auto* modes = screen->AddComponent<InputModeLook>();
    float x = 60;
    // The buttons stand at x 60, 222, 384 and 546, each 150 wide with gaps of 12, and the last
    // ends at 696 on the 760 wide card. The bound of 4 matches both the table and the arrays of
    // InputModeLook; a fifth mode means enlarging all of them.
    for (size_t i = 0; i < 4; ++i) {
        Button* b = MakeButton(w, kModes[i].name, card, kModes[i].caption, {0.0f, 1.0f}, {x, -290}, {150, 70},
                               {kLight, kInk, 26});
        b->onClick.AddListener(kModes[i].press);
        modes->fills[i] = b->GetComponent<Image>();
        modes->modes[i] = kModes[i].mode;
        x += 162;
    }
    BackButton(w, card);
}

void BuildRestart(World& w, GameObject* screen) {
    // The windows take the same size as the card behind them, so offsets inside a window can be
    // read as offsets on the card.
    const Vector2 card{720, 540};
    Card(w, screen, card);
    auto* look = screen->AddComponent<RestartLook>();
    // The windows lie over the card, at the paths the game and the hero know them by.
    auto window = [&](const char* name, Transform* parent, Vector2 size) {
        GameObject* g = Node(w, name, parent);
        Place(g, {0.5f, 0.5f}, {0, 0}, size);
        return g->transform();
    };
    auto stat = [&](const char* name, Transform* parent, float y) {
        // window() centres the row first, and the Place that follows moves it to its height below
        // the top edge.
        Transform* row = window(name, parent, {600, 66});
        Place(row->gameObject(), {0.5f, 1.0f}, {0, y}, {600, 66});
        Panel(row->gameObject(), kPill, 33)->raycastTarget = false;
        return row;
    };
    auto valueText = [&](const char* name, Transform* row) {
        Text* t = Label(w, name, row, "0", 40, Color::white(), TextAnchor::MiddleRight);
        RectOf(t->gameObject())->Stretch(0, 0, 30, 0);
        return t;
    };
    auto caption = [&](Transform* row, const char* text) {
        Text* c = Label(w, "Caption", row, text, 22, Color::Hex(0xffd35c), TextAnchor::MiddleLeft);
        RectOf(c->gameObject())->Stretch(30, 0, 0, 0);
    };

    // ---- the crash window: the run summed up ----
    Transform* crash = window("Crash", screen->transform(), card);
    Text* headline = Label(w, "Headline", crash, "CRASH!", 72, kAmber);
    Place(headline->gameObject(), {0.5f, 1.0f}, {0, -24}, {660, 96});
    headline->shadowColor = kShadow;
    look->headline = headline;

    // The three rows stand at -124, -198 and -272; each is 66 high, so a step of 74 leaves gaps of
    // 8.
    Transform* normal = stat("NormalScreen", crash, -124);
    normal->gameObject()->AddComponent<CanvasGroup>();
    caption(normal, "DISTANCE");
    valueText("DistanceMeters", normal);
    Transform* record = window("NewRecordScreen", crash, {600, 66});
    // Hidden through its transparency and not by switching the object off, so it stays active and
    // can be found and faded. Nothing is drawn in it here.
    record->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
    Transform* run = stat("ImageCurrentScoreBG", crash, -198);
    caption(run, "COINS THIS RUN");
    valueText("TextCoinCollected", run);
    Transform* bank = stat("ImageRCBG", crash, -272);
    caption(bank, "YOUR COINS");
    CoinIcon(w, bank, {1, 0.5f}, {-24, 0}, 38);
    Text* balance = valueText("CreditScore", bank);
    // Widens the right inset from the 30 set by valueText. The coin takes 38 plus a margin of 24,
    // so 76 leaves 14 between the number and the coin.
    RectOf(balance->gameObject())->Stretch(0, 0, 76, 0);

    // A met mission, celebrated between the numbers and the buttons.
    GameObject* met = Node(w, "MissionMet", crash);
    // Fits the strip between rows and buttons: it ends 408 below the top, and the buttons reach up
    // to 124 from the foot, which is 416 below the top of the 540 high window.
    Place(met, {0.5f, 1.0f}, {0, -350}, {600, 58});
    Panel(met, kTeal, 29)->raycastTarget = false;
    Text* metCaption =
        Label(w, "Caption", met->transform(), "MISSION COMPLETE!", 22, kInk, TextAnchor::MiddleLeft);
    RectOf(metCaption->gameObject())->Stretch(26, 0, 0, 0);
    Text* metText =
        Label(w, "Text", met->transform(), "", 22, kInk, TextAnchor::MiddleRight, FontStyle::Regular);
    // The left inset of 260 keeps the mission's text clear of the caption in the same bar.
    RectOf(metText->gameObject())->Stretch(260, 0, 26, 0);
    met->SetActive(false);

    // Play again or go home; the hero hides the home button after a defeat by shots. Restart is held back
    // for a moment, so a tap meant for the road does not start the next run.
    Button* restart =
        MakeButton(w, "ButtonRestart", crash, "RESTART", {0, 0}, {50, 36}, {290, 88}, {kAmber, kInk, 38});
    restart->selectFirst = true;
    restart->onClick.AddListener([] {
        if (RestartMenu* rm = RestartMenu::instance) rm->RestartPressed();
    });
    crash->gameObject()->AddComponent<ForcedAdToRestart>()->forcedAdButton = restart;
    Button* home = MakeButton(w, "ButtonHome", crash, "HOME", {1, 0}, {-50, 36}, {290, 88});
    home->onClick.AddListener([] {
        if (RestartMenu* rm = RestartMenu::instance) rm->HomePressed();
    });
    crash->gameObject()->AddComponent<DisplayCount>();  // no friends to free on the road yet: heads unset

    auto decline = [&](Transform* parent) {
        // Called once for each revive window. The two buttons carry the same name under different
        // parents and do the same thing, so declining closes either window.
        Button* no = MakeButton(w, "ButtonNoThanks", parent, "NO THANKS", {0.5f, 0.0f}, {0, 36}, {300, 80},
                                {kLight, kInk, 30});
        no->onClick.AddListener([] {
            if (RestartMenu* rm = RestartMenu::instance) rm->ButtonCloseReviveWindow();
        });
        return no;
    };
    auto reviveButton = [&](const char* name, Transform* parent, Vector2 anchor, Vector2 pos,
                            const char* small) {
        // Returns the button together with its second line, so the caller can attach a live price
        // to that line. The word takes the upper 52 units of the 104 high button (104 - 44 - 8)
        // and the line the lower 36 (104 - 12 - 56).
        Button* b = MakeButton(w, name, parent, "", anchor, pos, {290, 104}, {kTeal, kInk, 30});
        Text* big = Label(w, "Text", b->transform(), "REVIVE", 34, kInk);
        RectOf(big->gameObject())->Stretch(0, 44, 0, 8);
        Text* line =
            Label(w, "Price", b->transform(), small, 22, kInk, TextAnchor::MiddleCenter, FontStyle::Regular);
        RectOf(line->gameObject())->Stretch(0, 12, 0, 56);
        return std::pair{b, line};
    };

    // ---- the revive offer: for coins, or for watching a video ----
    Transform* offer = window("Revive", screen->transform(), card);
    Text* offerTitle = Label(w, "Title", offer, "Keep going?", 64, Color::white());
    Place(offerTitle->gameObject(), {0.5f, 1.0f}, {0, -40}, {660, 90});
    Text* offerNote = Label(w, "Note", offer, "Pick up where you crashed, coins and distance kept.", 26,
                            Color::Hex(0xffffff, 0.85f), TextAnchor::MiddleCenter, FontStyle::Regular);
    Place(offerNote->gameObject(), {0.5f, 1.0f}, {0, -136}, {640, 44});
    Transform* group = window("ButtonGRP", offer, card);
    // Stretched over the whole offer, so positions inside the group mean the same as positions in
    // the offer. That is why the coin button in the group and the video button outside it line up,
    // both at height 168.
    RectOf(group->gameObject())->Stretch();
    auto [byCoins, cost] = reviveButton("ButtonReviveCoin", group, {0, 0}, {50, 168}, "500 coins");
    byCoins->onClick.AddListener([] {
        if (RestartMenu* rm = RestartMenu::instance) rm->ReviveCoinsPressed();
    });
    // "500 coins" is only the opening caption: the label is handed to ReviveCoinCost here, and in
    // the retry window RestartLook rewrites it from the current amount.
    byCoins->gameObject()->AddComponent<ReviveCoinCost>()->valueText = cost;
    auto [byVideo, watch] = reviveButton("ButtonRevive", offer, {1, 0}, {-50, 168}, "watch a video");
    (void)watch;
    byVideo->selectFirst = true;
    byVideo->onClick.AddListener([] {
        if (RestartMenu* rm = RestartMenu::instance) rm->ReviveVideoPressed();
    });
    decline(offer);

    // ---- the revive window, after a video that did not play: coins or decline ----
    Transform* retry = window("ReviveRetry", screen->transform(), card);
    Text* retryTitle = Label(w, "Title", retry, "No video this time", 56, Color::white());
    Place(retryTitle->gameObject(), {0.5f, 1.0f}, {0, -40}, {660, 90});
    auto [retryCoins, retryPrice] = reviveButton("ButtonReviveCoin", retry, {0.5f, 0}, {0, 168}, "500 coins");
    retryCoins->selectFirst = true;
    retryCoins->onClick.AddListener([] {
        if (RestartMenu* rm = RestartMenu::instance) rm->ReviveCoinsPressed();
    });
    // Only the retry window's button goes to RestartLook, so the coin button of the first offer is
    // not enabled or disabled from there.
    look->retryCoins = retryCoins;
    look->retryPrice = retryPrice;
    decline(retry);
    // Both revive windows start hidden and the crash window stays active. They share its place, so
    // showing one puts it over the summary, being later among the children.
    offer->gameObject()->SetActive(false);
    retry->gameObject()->SetActive(false);
}

void BuildHud(World& w, Transform* canvas) {
    Transform* hudT = canvas->Find("HUD");
    if (!hudT) return;
    GameObject* hud = hudT->gameObject();
    RectOf(hud)->Stretch();
    hudT->SetAsFirstSibling();  // under every screen: the pause and game-over screens dim it
    auto* look = hud->AddComponent<HudLook>();

    // Each read-out is optional. If its node is missing, the matching Ref in HudLook stays empty
    // and its LateUpdate skips that number.
    if (Transform* d = hudT->Find("Distance")) {
        Place(d->gameObject(), {0, 1}, {28, -28}, {260, 68});
        Panel(d->gameObject(), kPill, 34)->raycastTarget = false;
        Text* t = Label(w, "DistanceMeters", d, "0 m", 40, Color::white());
        look->distance = t;
    }
    if (Transform* c = hudT->Find("Coins")) {
        // Sits left of the pause button, which covers 28 to 96 from the right edge, so 116 leaves
        // a gap of 20.
        Place(c->gameObject(), {1, 1}, {-116, -28}, {190, 68});
        Panel(c->gameObject(), kPill, 34)->raycastTarget = false;
        CoinIcon(w, c, {0, 0.5f}, {14, 0}, 44);
        Text* t = Label(w, "CoinText", c, "0", 40, Color::white(), TextAnchor::MiddleRight);
        RectOf(t->gameObject())->Stretch(0, 0, 28, 0);
        look->coins = t;
    }
    // The pause button shows with the HUD; the keys never select it, since in play they steer and jump.
    GameObject* pause = Node(w, "ButtonPause", hudT);
    pause->SetActive(false);
    Place(pause, {1, 1}, {-28, -28}, {68, 68});
    Panel(pause, kPill, 34);
    auto* b = pause->AddComponent<Button>();
    b->navigation = NavigationMode::None;
    b->onClick.AddListener([] {
        if (GameManager* gm = Game()) gm->PauseGame();
    });
    // Draws the pause sign as two bars 10 wide, covering -14 to -4 and 4 to 14 with a gap of 8.
    // They ignore the pointer, so a press on a bar still reaches the button.
    for (float x : {-9.0f, 9.0f}) {
        GameObject* bar = Node(w, "Bar", pause->transform());
        Place(bar, {0.5f, 0.5f}, {x, 0}, {10, 30});
        Panel(bar, Color::white(), 3)->raycastTarget = false;
    }
}

void BuildInfo(World& w, Transform* canvas) {
    Transform* infoT = canvas->Find("InfoPopup");
    if (!infoT) return;
    Place(infoT->gameObject(), {0.5f, 1.0f}, {0, -120}, {1000, 90});
    // Index 1 counts on the HUD having moved itself to the front of the children, so BuildHud has
    // to run before this.
    infoT->SetSiblingIndex(1);  // over the HUD, under the screens
    Text* t = Label(w, "Message", infoT, "", 52, Color::white());
    t->text.reserve(127);  // the pop-up's messages are copied in place, never reallocated in play
    t->shadowColor = kTitleShadow;
    t->shadowOffset = {3, -4};
    infoT->gameObject()->AddComponent<InfoLook>()->label = t;
}

/// The owned count on each boost button, written only when it changes.
class BoostCountLook : public Component {
public:
    Ref<BoostControl> control;
    std::array<Ref<Text>, BoostControl::kBoostCount> counts;

    void LateUpdate() override {
        const BoostControl* bc = control.get();
        // Nothing is compared or written while the boosts are not on show; the first frame in
        // which they are catches up.
        if (!bc || !bc->boostsShown) return;
        for (size_t i = 0; i < counts.size(); ++i) {
            const int n = bc->ownedShown[i];
            if (n == shown_[i]) continue;
            shown_[i] = n;
            // An owned count of 3 reads "3", while 0 reads "AD" instead of a nought.
            if (Text* t = counts[i].get()) t->SetText(n > 0 ? std::to_string(n) : std::string("AD"));
        }
    }

private:
    // -1 forces a first write for each boost, even at a count of 0. The list names three entries,
    // and further ones would start at 0; if kBoostCount grows, add a -1 here, or a new boost with
    // none owned would never get its "AD".
    std::array<int, BoostControl::kBoostCount> shown_{-1, -1, -1};
};

/// The drawn sign on a boost button: a helmet, a rocket arrow, or Tiko's face.
void BoostSign(World& w, Transform* button, int kind) {
    // Parts are drawn in the order they are added, later ones on top. They all ignore the pointer,
    // so the button beneath keeps taking the presses.
    auto part = [&](const char* name, Vector2 pos, Vector2 size, Color c, float radius) {
        GameObject* go = Node(w, name, button);
        Place(go, {0.5f, 0.5f}, pos, size);
        Panel(go, c, radius)->raycastTarget = false;
    };
    if (kind == 0) {  // the golden helmet: a dome, its rim and a visor
        part("Dome", {0, 12}, {64, 56}, Color::Hex(0xf0b92a), 28);
        part("Rim", {0, -10}, {76, 14}, Color::Hex(0xc98a12), 7);
        part("Visor", {0, 8}, {44, 14}, Color::Hex(0x1b2340), 7);
    } else if (kind == 1) {  // the head start: a rocket pointing up the road
        part("Body", {0, 8}, {28, 56}, Color::Hex(0xe8323c), 14);
        part("Window", {0, 16}, {14, 14}, Color::Hex(0xdff3ff), 7);
        part("FinL", {-18, -14}, {12, 22}, Color::Hex(0x1b2340), 5);
        part("FinR", {18, -14}, {12, 22}, Color::Hex(0x1b2340), 5);
        part("Flame", {0, -28}, {16, 18}, Color::Hex(0xffb320), 8);
    } else {  // Tiko: a round purple face, tall ears and big eyes
        // The ears reach from 9 to 43 above the centre and the face up to 29, so the face must
        // come after them to cover their lower ends. Any kind other than 0 or 1 ends up in this
        // branch.
        part("EarL", {-18, 26}, {16, 34}, Color::Hex(0x8f6ad8), 8);
        part("EarR", {18, 26}, {16, 34}, Color::Hex(0x8f6ad8), 8);
        part("Face", {0, 0}, {64, 58}, Color::Hex(0x8f6ad8), 29);
        part("EyeL", {-13, 4}, {16, 18}, Color::white(), 8);
        part("EyeR", {13, 4}, {16, 18}, Color::white(), 8);
        // Both pupils sit 1 to the right of and 2 below the centre of their eye, which is why the
        // two x values are not mirror images.
        part("PupilL", {-12, 2}, {8, 9}, Color::Hex(0x1d1530), 4);
        part("PupilR", {14, 2}, {8, 9}, Color::Hex(0x1d1530), 4);
    }
}

}  // namespace

void BuildBoostPanel(World& w, Transform* canvas, BoostControl* control) {
    if (!canvas || !control) return;
    // Over every screen, along the bottom edge: offered at a restart and on the pause screen.
    GameObject* panel = Node(w, "BoostPanel", canvas);
    // Created as the newest child of the canvas, which puts it over the screens only if they exist
    // already, so call this after they do.
    RectOf(panel)->Stretch();
    GameObject* buttons = Node(w, "Buttons", panel->transform());
    Place(buttons, {0.5f, 0.0f}, {0, 28}, {560, 176});
    Panel(buttons, kPill, 30)->raycastTarget = false;
    Text* title = Label(w, "Title", buttons->transform(), "BOOSTS", 24, kCoin);
    Place(title->gameObject(), {0.5f, 1.0f}, {0, -4}, {300, 30});
    static const char* kCaptions[] = {"HELMET", "HEAD START", "TIKO"};
    auto* counts = panel->AddComponent<BoostCountLook>();
    counts->control = control;
    // The button list is appended to below, so it is emptied first; the faces and rings are
    // written by index and need no clearing.
    control->boostButtons.clear();
    // One index ties together the name, the caption, the drawn sign, the count and the number
    // passed to PressBoost: 0 is the helmet, 1 the head start, 2 Tiko. A change of order has to be
    // made in all of them.
    for (int i = 0; i < BoostControl::kBoostCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Gives -180, 0 and 180. Buttons 150 wide then have gaps of 30, and the outer ones end 25
        // short of the edges of the 560 wide bar.
        const float x = -180.0f + 180.0f * static_cast<float>(i);
        GameObject* b = Node(w, BoostControl::kBoostNames[k], buttons->transform());
        Place(b, {0.5f, 0.0f}, {x, 14}, {150, 128});
        Image* face = Panel(b, kLight, 22, true);
        auto* button = b->AddComponent<Button>();
        button->navigation = NavigationMode::None;  // the keys steer in play; the panel is for the finger
        // Starts disabled; the control receives the button below and has to enable it before a
        // press counts.
        button->interactable = false;
        // The captured pointer is only compared and never followed. A press acts through the
        // current instance, and only if that is still the control this panel was built for.
        button->onClick.AddListener([control, i] {
            if (BoostControl* bc = BoostControl::instance; bc && bc == control) bc->PressBoost(i);
        });
        BoostSign(w, b->transform(), i);
        Text* caption = Label(w, "Caption", b->transform(), kCaptions[k], 20, kInk);
        Place(caption->gameObject(), {0.5f, 0.0f}, {0, 4}, {150, 26});
        GameObject* badge = Node(w, "Count", b->transform());
        Place(badge, {1.0f, 1.0f}, {6, 6}, {46, 32});
        Panel(badge, kTeal, 16)->raycastTarget = false;
        counts->counts[k] = Label(w, "Text", badge->transform(), "", 20, kInk);
        // The ring lit while the boost is selected.
        GameObject* ring = Node(w, "Selected", b->transform());
        // Negative insets push the ring 6 units beyond the button on each side, which is just the
        // width of its border, so it frames the face without covering it.
        RectOf(ring)->Stretch(-6, -6, -6, -6);
        // White with zero alpha: the ring is there but invisible, and lighting it means raising
        // the alpha.
        Image* lit = Panel(ring, Color(1, 1, 1, 0), 26);
        lit->borderWidth = 6;
        lit->raycastTarget = false;
        control->boostButtons.emplace_back(button);
        control->boostFaces[k] = face;
        control->activeBoostImages[k] = lit;
    }
    // Each clip holds a single key that sets the Active state of "Buttons", 0 in one and 1 in the
    // other. Only that child is switched: the panel itself stays active, because the Animator and
    // BoostCountLook sit on it.
    auto hidden = std::make_shared<AnimationClip>();
    hidden->name = "New State";
    hidden->tracks = {{"Buttons", AnimProperty::Active, {{0.0f, 0.0f}}}};
    auto shown = std::make_shared<AnimationClip>();
    shown->name = "Come";
    shown->tracks = {{"Buttons", AnimProperty::Active, {{0.0f, 1.0f}}}};
    auto ctl = std::make_shared<AnimatorController>();
    ctl->parameters = {{"COME", AnimParamType::Bool, 0.0f}};
    ctl->states = {{"New State", hidden, 1.0f}, {"Come", shown, 1.0f}};
    // The first two numbers are positions in ctl->states. State 0 goes to state 1 when COME is
    // set, and 1 goes back to 0 when it is cleared, so reordering the states means renumbering
    // these.
    ctl->transitions = {{0, 1, {{"COME", AnimCondition::Mode::If, 0}}, false, 1.0f},
                        {1, 0, {{"COME", AnimCondition::Mode::IfNot, 0}}, false, 1.0f}};
    auto* anim = panel->AddComponent<Animator>();
    anim->controller = ctl;
    control->boostAnim = anim;
    // Matches the first state of the controller, so the buttons are not seen before COME is first
    // set.
    buttons->SetActive(false);
}

// `canvas` must not be null. The order of the calls carries meaning: the HUD takes the first place
// among the children before the pop-up takes the second, and the store is built before the
// customise screen, which looks for its models and templates.
void BuildInterfaceLook(World& w, Transform* canvas) {
    auto* c = canvas->gameObject()->AddComponent<Canvas>();
    // The layout numbers in the builders are written for this size, so changing it would shift
    // everything placed by them.
    c->referenceResolution = {1280, 720};
    RectOf(canvas->gameObject());
    w.CreateObject("EventSystem")->AddComponent<EventSystem>();

    BuildHud(w, canvas);
    BuildInfo(w, canvas);
    if (GameObject* s = ScreenRoot(canvas, "MainMenu")) BuildHome(w, s);
    if (GameObject* s = ScreenRoot(canvas, "DailyBonusGRP")) BuildDailyBonus(w, s);
    if (GameObject* s = ScreenRoot(canvas, "PauseMenu")) BuildPause(w, s);
    if (GameObject* s = ScreenRoot(canvas, "RestartMenu")) BuildRestart(w, s);
    if (GameObject* s = ScreenRoot(canvas, "StoreMenu")) BuildStore(w, s);
    if (GameObject* s = ScreenRoot(canvas, "CustomiseMenu")) BuildCustomise(w, s);
    if (GameObject* s = ScreenRoot(canvas, "MissionsMenu")) BuildMissionsScreen(w, s);
    if (GameObject* s = ScreenRoot(canvas, "SettingsMenu")) BuildSettings(w, s);
    // Only stretched over the canvas; no contents are added to this screen here, so the returned
    // object is not needed.
    ScreenRoot(canvas, "DaySelectionMenu");
}

}  // namespace bexo::content
