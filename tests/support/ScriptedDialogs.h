#pragma once

#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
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
    // Answers with the next scripted file name; unscripted, the user cancels.
    QString saveFileName(const QString& title, const QString& suggested, const QString&,
                         const QString&) override {
        fileQuestions.push_back({title, suggested});
        if (fileNames.empty()) return {};
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
    void setBusy(bool b) override {
        if (b != busy) ++busyChanges;
        busy = b;
    }
    void processEvents() override {
        ++eventRuns;
        QCoreApplication::processEvents();
    }

    struct FileQuestion {
        QString title;
        QString suggested;
    };

    std::vector<Box> boxes;
    std::deque<ui::Answer> answers;
    std::vector<FileQuestion> fileQuestions;
    std::deque<QString> fileNames;
    bool busy = false;
    int busyChanges = 0;
    int eventRuns = 0;

private:
    ui::Dialogs* previous_;
};

// For the tests of the real message boxes: acts once on the first message box that is up, however
// long it takes to show, looking again every few milliseconds while this object lives. A box
// that never showed is a failure when it ends, so a test neither hangs nor passes without it.
class WhenBoxShows {
public:
    explicit WhenBoxShows(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
    }
    ~WhenBoxShows() {
        if (!acted_) ADD_FAILURE() << "no message box showed";
    }
    WhenBoxShows(const WhenBoxShows&) = delete;
    WhenBoxShows& operator=(const WhenBoxShows&) = delete;

private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            poll_.stop();
            acted_ = true;
            act_(*box);
            return;
        }
    }

    std::function<void(QMessageBox&)> act_;
    QTimer poll_;
    bool acted_ = false;
};
