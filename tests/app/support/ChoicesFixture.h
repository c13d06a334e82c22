#pragma once

// A model over a generated home whose catalogue makes the choice of AI and plan decide whether
// a copy goes: the AI "Roomy" has a roomy plan and a tiny one, the AI "Tiny" only a tiny one.
// Two conversations, the first open on the roomy plan, their payloads known.

#include "app/support/AppTestSupport.h"

#include "ostrelkit/fit/TargetCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace ostrel::test {

class ChoicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog = TargetCatalog::decode(
            R"({"targets":[{"id":"roomy","name":"Roomy","apiContext":90000000,"pasteTiers":[)"
            R"({"plan":"Roomy","window":50000000},{"plan":"Tiny","window":10}]},)"
            R"({"id":"tiny","name":"Tiny","apiContext":90000000,"pasteTiers":[{"plan":"Only","window":10}]}]})");
        ASSERT_TRUE(catalog);
        home.catalog = &*catalog;
        home.generate();
        model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
        ASSERT_GE(model->conversations().size(), 2u);
        first = model->conversations().at(0).id;
        second = model->conversations().at(1).id;
        ASSERT_EQ(model->target().id, "roomy");
        model->setPlan(roomyPlan());
        model->select(second);
        home.settle();
        secondPayload = model->payloadText();
        ASSERT_FALSE(secondPayload.empty());
        model->select(first);
        home.settle();
        ASSERT_TRUE(model->isSettled());
        home.clipboard = MemoryClipboard();
        home.announcer.texts.clear();
    }

    PlanTier roomyPlan() const { return model->target().pasteTiers.front(); }

    // Declared first: the model keeps a pointer to it.
    std::optional<TargetCatalog> catalog;
    ModelHome home;
    std::unique_ptr<AppModel> model;
    std::string first;
    std::string second;
    std::string secondPayload;
};

}  // namespace ostrel::test
