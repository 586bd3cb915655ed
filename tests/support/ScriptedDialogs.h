#pragma once

#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QString>

#include <deque>
#include <vector>

// The dialogs double: records every box and answers as scripted. An unscripted box answers with
// its default button, as Enter would.
class ScriptedDialogs : public ui::Dialogs {
public:
    struct Box {
        QString prompt;
        QString title;
        ui::Buttons buttons;
        int defaultButton;
        bool busyWhenShown;
    };

    ScriptedDialogs() : previous_(install(this)) {}
    ~ScriptedDialogs() override { install(previous_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ui::Answer message(const QString& prompt, const QString& title, ui::Buttons buttons,
                       int defaultButton) override {
        boxes.push_back({prompt, title, buttons, defaultButton, busy});
        if (!answers.empty()) {
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == ui::Buttons::OkCancel && defaultButton == 2 ? ui::Answer::Cancel : ui::Answer::Ok;
    }
    void setBusy(bool b) override {
        if (b != busy) ++busyChanges;
        busy = b;
    }
    void processEvents() override {
        ++eventRuns;
        QCoreApplication::processEvents();
    }

    std::vector<Box> boxes;
    std::deque<ui::Answer> answers;
    bool busy = false;
    int busyChanges = 0;
    int eventRuns = 0;

private:
    ui::Dialogs* previous_;
};
