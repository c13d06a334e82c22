/*
 * Builds the table of functions that make the paper illustrations and update the answer on one of
 * them. They all share the caller's scheduler.
 */
#include "app/setup/SetupServices.h"

#include "app/paper/LockScene.h"
#include "app/paper/SetupScenes.h"
#include "app/paper/TrayScenes.h"

namespace ostrel {

SetupScenes SetupScenes::paper(Scheduler& scheduler, std::function<void()> drip)
{
    // The lambdas keep a reference to the scheduler, which must therefore outlive the returned
    // value and its copies. No parent is passed to the scenes, so the caller has to give each one
    // a parent or delete it.
    return SetupScenes{
        .welcome = [&scheduler](int height) -> QWidget* { return new WelcomeScene(scheduler, height); },
        .ask = [&scheduler](int height, const std::optional<std::string>& choice) -> QWidget* {
            return new AskScene(scheduler, height,
                                choice ? std::optional<QString>(QString::fromStdString(*choice)) : std::nullopt);
        },
        .icloud = [&scheduler](int height) -> QWidget* { return new ICloudScene(scheduler, height); },
        .lock = [&scheduler, drip = std::move(drip)](int height, bool open, bool parallax) -> QWidget* {
            // The captured drip is const inside the lambda, so each scene receives a copy and the
            // factory can be called again.
            return new LockScene(scheduler, height, open, parallax, drip);
        },
        .empty = [&scheduler](int height, bool parallax) -> QWidget* {
            return new EmptyScene(scheduler, height, parallax);
        },
        .askChoice = [](QWidget* scene, const std::optional<std::string>& choice) {
            // A null pointer or a widget of another kind fails the cast and is left alone. No
            // choice is passed on as well, so an earlier answer can be cleared.
            if (auto* askScene = qobject_cast<AskScene*>(scene))
                askScene->setChoice(choice ? std::optional<QString>(QString::fromStdString(*choice)) : std::nullopt);
        },
    };
}

}  // namespace ostrel
