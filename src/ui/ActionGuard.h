#pragma once

#include <QString>

#include <functional>

namespace ui {

// Runs one user action. A failure that the action leaves uncaught shows its message text in a
// box titled with the action, brings the normal pointer back and writes one line to the
// standard error; the window stays usable, and what the server completed stays in effect.
// Returns false when the action failed.
bool guarded(const QString& action, const std::function<void()>& body);

}  // namespace ui
