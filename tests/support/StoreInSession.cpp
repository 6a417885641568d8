/*
 * Puts a new store straight into the ready phase on the harness's backend, without running
 * bootstrap().
 */
#include "support/StoreInSession.h"

StoreInSession::StoreInSession(StoreHarness &harness)
    : AppStore(harness.environment())
{
    setService(harness.backend);
    setPhase(Phase::ready);
}
