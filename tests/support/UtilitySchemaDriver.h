#pragma once

#include "server/EmbeddedServer.h"
#include "server/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Opens sessions on the utility database of the embedded server in a folder, under a schema of
// the test's own: the server's, with the views and procedures the test replaces or removes.
class UtilitySchemaDriver : public db::Driver {
public:
    explicit UtilitySchemaDriver(std::filesystem::path folder)
        : schema(server::utilitySchema()), folder_(std::move(folder)) {}

    std::unique_ptr<db::Session> connect(const std::string&, int) override {
        return std::make_unique<server::EmbeddedSession>(folder_, server::DatabaseId::Utility, schema);
    }

    void replaceView(std::string_view name, std::string select) {
        const auto v = findView(name);
        if (v != schema.views.end()) v->select = std::move(select);
    }
    void removeView(std::string_view name) {
        const auto v = findView(name);
        if (v != schema.views.end()) schema.views.erase(v);
    }
    void removeProcedure(std::string_view name) {
        EXPECT_NE(schema.procedures.find(name), nullptr) << "no procedure " << name;
        schema.procedures.remove(name);
    }

    server::DatabaseSchema schema;

private:
    std::vector<server::ViewDef>::iterator findView(std::string_view name) {
        const auto v = std::find_if(schema.views.begin(), schema.views.end(),
                                    [&](const server::ViewDef& d) { return d.name == name; });
        EXPECT_NE(v, schema.views.end()) << "no view " << name;
        return v;
    }

    std::filesystem::path folder_;
};
