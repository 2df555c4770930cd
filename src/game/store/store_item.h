// One outfit of the store's carousel: rented for a number of runs with coins or by watching a video,
// free and unlimited for the default outfit, and shown on the hero while it is the one selected.
#pragma once

#include <array>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"

namespace bexo {

class Button;
class Image;
class Text;

/// The five action buttons of an outfit; at most one of them shows (two for play).
struct StoreButton {
    Ref<GameObject> playButton, playTiltButton, adButton, coinRentButton, noInternet;
    /// In this order: play, ad, coin rent, no internet, play tilt (any may be null).
    std::array<GameObject*, 5> GetButtons() const;
};

/// The coin price button of an outfit: bright while the balance covers the price, dimmed otherwise.
class BuyButton : public Component {
public:
    Ref<Button> button;
    Ref<Image> buttonImage, imageCoin;
    Ref<Text> priceText;
    void Activate();
    void Deactivate();
};

class StoreItem : public Component {
public:
    std::string objectName;
    bool isDefault = false;
    /// The hero-and-vehicle model put on the player while this outfit is shown.
    Ref<GameObject> bexoModel;
    int maximumUses = 5;
    int price = 1000;
    Ref<Text> textUsesLeft, textPrice;
    Ref<BuyButton> buyButton;
    TextureHandle vehicleThumb;
    StoreButton activeButton;
    int usesLeft = 0;
    /// Gifted as the day's bonus in this launch; lives in memory only.
    bool isThisBonusCar = false;

    static constexpr Color hasColor{157 / 255.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color hasNotColor{1.0f, 1.0f, 1.0f, 1.0f};

    const std::string& ObjectName() const { return objectName; }
    int GetMaximumUses() const { return maximumUses; }
    /// objectName + "_Uses_Left"; empty for an outfit without a name, which then has no saved uses.
    const std::string& UsesKey();

    void OnEnable() override;
    /// Reads the saved uses into usesLeft: a rental's value below 0 or above its rent length reads as 0,
    /// with one warning; the default outfit's count means nothing and is read as it is.
    int GetUsesLeft();
    /// Stores a value read as something else, then writes the labels and dims the buy button when the
    /// balance is short of the price.
    void UpdateUsesLeft();
    void ShowAppropriateButton();
    void ShowDemo();
    /// The coin button: with uses left it selects the outfit, otherwise it buys a rent if the coins cover it.
    void ButtonMakeActive();
    /// The ad button: asks the ad layer for a video whose reward rents this outfit.
    void WatchVideoToRent();
    /// The video's reward: a full rent, and the run starts.
    void RentThisBexo();
    void BonusGiftBexo();
    void MakeThisBonusCar();
    void ForceShowPlayButton();
    void ShowNoInternet();
    void ExitStoreAndStartGame();

private:
    void MakeActive(GameObject* button);
    void MakeDeactive(GameObject* button);
    void PurchaseThisBexo();
    void RecordActive();
    void SetUses(int uses);
    std::string usesKey_;
    bool warned_ = false;
};

/// Puts a copy of `model` on the player in place of the one he wears (nothing when he already wears a copy
/// of it): shown at once, and animated by the hero's animator controller when it brings none of its own.
void WearModel(const GameObject* model);

}  // namespace bexo
