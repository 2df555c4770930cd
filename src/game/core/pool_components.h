// Components that build pools and send pooled objects home.
#pragma once

#include <vector>

#include "engine/scene/scene.h"
#include "game/core/pools.h"

namespace bexo {

/// Returns its object to the pool of its kind a while after it was enabled.
class PoolBackAfter : public Component {
public:
    ObjectType objectType = ObjectType::POWERUP;
    float poolBackAfter = 2.0f;
    void OnEnable() override;
    void PoolBack();
};

/// Makes the copies of a pool: poolNum[i] copies of poolObj[i], children of this object, named exactly
/// like their template.
class PoolReserve : public Component {
public:
    std::vector<Ref<GameObject>> poolObj;
    std::vector<int> poolNum;
    void GenPool();
};

/// Lets a pool object's parts initialise once, then puts it to sleep.
class EnableAfterOneFrame : public Component {
public:
    Ref<PoolReserve> callCom;
    void Start() override;
    Routine StartFrSkip();
    void StartFrSkipDis();

private:
    void EnableChildComponents();
};

}  // namespace bexo
