#pragma once

// Whether the guided tour shows a step now, for the views below the tour that behave
// differently meanwhile (menus disable their commands). The tour sets it.

namespace ostrel::TourActivity {

bool showsStep();
void setShowsStep(bool shows);

}  // namespace ostrel::TourActivity
