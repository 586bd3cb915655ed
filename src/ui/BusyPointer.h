#pragma once

#include "ui/Dialogs.h"

namespace ui {

// The hourglass for the life of a server call; the default pointer comes back however the call
// ends.
class BusyPointer {
public:
    BusyPointer() { Dialogs::instance().setBusy(true); }
    ~BusyPointer() { Dialogs::instance().setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace ui
