/*
 * Holds the model pointer and the window opener in function-local statics, shared process-wide and
 * built on first use.
 */
#include "app/intents/IntentHost.h"

#include "app/model/AppModel.h"

namespace ostrel {
namespace {

QPointer<AppModel>& heldModel()
{
    // QPointer goes null when the model is destroyed, so model() then returns null.
    static QPointer<AppModel> model;
    return model;
}

std::function<void()>& heldOpener()
{
    static std::function<void()> open;
    return open;
}

}  // namespace

AppModel* IntentHost::model()
{
    return heldModel().data();
}

void IntentHost::setModel(AppModel* model)
{
    heldModel() = model;
}

void IntentHost::openOstrel()
{
    if (heldOpener())
        heldOpener()();
}

void IntentHost::setOpenOstrel(std::function<void()> open)
{
    heldOpener() = std::move(open);
}

}  // namespace ostrel
