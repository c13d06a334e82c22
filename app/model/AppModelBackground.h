#pragma once

// How the model's operations run work off the main thread and take its outcome back.

#include "app/model/AppModel.h"

namespace ostrel {

template <class Work, class Apply>
void AppModel::inBackground(Pools::Priority priority, Work work, Apply apply)
{
    using T = std::invoke_result_t<Work&>;
    Pools* pools = &pools_;
    pools->run(priority, [pools, self = QPointer<AppModel>(this), work = std::move(work),
                          apply = std::move(apply)]() mutable {
        auto outcome = std::make_shared<Outcome<T>>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        pools->post(nullptr, [self, outcome, apply = std::move(apply)]() mutable {
            if (self)
                apply(std::move(*outcome));
        });
    });
}

}  // namespace ostrel
