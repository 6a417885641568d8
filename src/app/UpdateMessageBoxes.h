#pragma once

#include "services/update/UpdateAlert.h"

// The updater's alerts as message boxes over the window in front. Each box is opened, not run: the task waits
// for its answer while the application's event loop goes on.
class UpdateMessageBoxes final : public UpdateAlerts
{
public:
    QCoro::Task<std::optional<int>> show(UpdateAlert alert) override;
};
