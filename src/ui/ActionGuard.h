#pragma once

#include <QString>

#include <functional>

namespace ui {

// A caption as it reads: without the marks of its mnemonic ("&Close" reads "Close", "A&&B" "A&B").
QString plainCaption(const QString& caption);

// Runs one user action, named by the caption of what started it. A failure that the action leaves uncaught
// shows its message text in a box titled with the action's plain caption, brings the normal pointer back and
// writes one line to the standard error; the window stays usable, and what the server completed stays in
// effect. Returns false when the action failed.
bool guarded(const QString& action, const std::function<void()>& body);

}  // namespace ui
