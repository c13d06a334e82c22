#include "app/tourcore/TourActivity.h"

namespace ostrel::TourActivity {

namespace {
bool shows = false;  // main thread only
}

bool showsStep()
{
    return shows;
}

void setShowsStep(bool value)
{
    shows = value;
}

}  // namespace ostrel::TourActivity
