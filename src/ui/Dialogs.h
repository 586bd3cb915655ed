#pragma once

#include <QString>

namespace ui {

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

// The one way windows talk to the user outside their own controls: message boxes, the busy
// pointer and letting pending events run. Tests install a scripted double.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty title shows the application's own title. defaultButton counts from 1.
    virtual Answer message(const QString& prompt, const QString& title, Buttons buttons,
                           int defaultButton) = 0;
    // Asks where to save a file, starting from `suggested`; empty when the user cancels. A name
    // typed without a suffix gets `suffix`.
    virtual QString saveFileName(const QString& title, const QString& suggested, const QString& filter,
                                 const QString& suffix) = 0;
    // The busy pointer is a state, not a count: setting it twice needs one reset.
    virtual void setBusy(bool busy) = 0;
    virtual void processEvents() = 0;

    static Dialogs& instance();
    // Installs d (not owned) and returns the previous service.
    static Dialogs* install(Dialogs* d);
};

// The service over Qt's message boxes and override cursor.
class QtDialogs : public Dialogs {
public:
    Answer message(const QString& prompt, const QString& title, Buttons buttons, int defaultButton) override;
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter,
                         const QString& suffix) override;
    void setBusy(bool busy) override;
    void processEvents() override;

private:
    bool busy_ = false;
};

// Shows an OK-only box.
inline void inform(const QString& prompt, const QString& title) {
    Dialogs::instance().message(prompt, title, Buttons::Ok, 1);
}

}  // namespace ui
