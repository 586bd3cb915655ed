#pragma once

#include "db/Session.h"

#include <memory>
#include <string>
#include <vector>

// Decorates a driver: every statement its sessions run is logged, in order, then passed on.
class RecordingDriver : public db::Driver {
public:
    explicit RecordingDriver(db::Driver& inner) : inner_(inner) {}

    std::unique_ptr<db::Session> connect(const std::string& connectString, int loginTimeout) override {
        return std::make_unique<Session>(inner_.connect(connectString, loginTimeout), statements);
    }

    std::vector<std::string> statements;

private:
    class Session : public db::Session {
    public:
        Session(std::unique_ptr<db::Session> inner, std::vector<std::string>& log)
            : inner_(std::move(inner)), log_(log) {}
        db::RecordSet query(std::string_view sql) override {
            log_.emplace_back(sql);
            return inner_->query(sql);
        }
        long long execute(std::string_view sql) override {
            log_.emplace_back(sql);
            return inner_->execute(sql);
        }
        void setQueryTimeout(int seconds) override { inner_->setQueryTimeout(seconds); }

    private:
        std::unique_ptr<db::Session> inner_;
        std::vector<std::string>& log_;
    };

    db::Driver& inner_;
};
