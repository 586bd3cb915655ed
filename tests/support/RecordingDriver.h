#pragma once

#include "db/Session.h"

#include <memory>
#include <string>
#include <vector>

// Decorates a driver: every statement its sessions run or prepare is logged, in order, and so is
// every run of a prepared statement with its values, a batch's rows each as a run; then each is
// passed on.
class RecordingDriver : public db::Driver {
public:
    explicit RecordingDriver(db::Driver& inner) : inner_(inner) {}

    std::unique_ptr<db::Session> connect(const std::string& connectString, int loginTimeout) override {
        return std::make_unique<Session>(inner_.connect(connectString, loginTimeout), *this);
    }

    struct Execution {
        std::string sql;  // the prepared text
        std::vector<db::Value> values;
        friend bool operator==(const Execution&, const Execution&) = default;
    };

    std::vector<std::string> statements;  // texts run, and texts prepared
    std::vector<Execution> executions;    // runs of prepared statements
    std::vector<std::size_t> batches;     // the rows of each batch, in order

private:
    class Prepared : public db::PreparedStatement {
    public:
        Prepared(std::unique_ptr<db::PreparedStatement> inner, std::string sql, RecordingDriver& log)
            : inner_(std::move(inner)), sql_(std::move(sql)), log_(log) {}
        long long execute(const std::vector<db::Value>& values) override {
            log_.executions.push_back({sql_, values});
            return inner_->execute(values);
        }
        long long executeBatch(const db::ParameterRows& rows, const db::BatchProgress& progress) override {
            for (const auto& values : rows) log_.executions.push_back({sql_, values});
            log_.batches.push_back(rows.size());
            return inner_->executeBatch(rows, progress);
        }

    private:
        std::unique_ptr<db::PreparedStatement> inner_;
        std::string sql_;
        RecordingDriver& log_;
    };

    class Session : public db::Session {
    public:
        Session(std::unique_ptr<db::Session> inner, RecordingDriver& log) : inner_(std::move(inner)), log_(log) {}
        db::RecordSet query(std::string_view sql) override {
            log_.statements.emplace_back(sql);
            return inner_->query(sql);
        }
        long long execute(std::string_view sql) override {
            log_.statements.emplace_back(sql);
            return inner_->execute(sql);
        }
        std::unique_ptr<db::ResultReader> openReader(std::string_view sql) override {
            log_.statements.emplace_back(sql);
            auto reader = inner_->openReader(sql);
            // Run as the caller will run it when the backend cannot leave it arriving.
            if (!reader) log_.statements.pop_back();
            return reader;
        }
        std::unique_ptr<db::PreparedStatement> prepare(std::string_view sql) override {
            log_.statements.emplace_back(sql);
            return std::make_unique<Prepared>(inner_->prepare(sql), std::string(sql), log_);
        }
        void setQueryTimeout(int seconds) override { inner_->setQueryTimeout(seconds); }

    private:
        std::unique_ptr<db::Session> inner_;
        RecordingDriver& log_;
    };

    db::Driver& inner_;
};
