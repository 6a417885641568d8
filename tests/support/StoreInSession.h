#pragma once

#include "store/AppStore.h"
#include "support/StoreHarness.h"

// A store whose session runs on the harness's scripted backend, as the activation of a backend leaves it,
// without the loads activation starts: each test starts exactly the loads it looks at. Also reaches the
// store's protected session steps.
class StoreInSession : public AppStore
{
public:
    explicit StoreInSession(StoreHarness &harness);

    using AppStore::resetData;
    using AppStore::setIsDemo;
    using AppStore::setMe;
    using AppStore::setPhase;
    using AppStore::setService;
};
