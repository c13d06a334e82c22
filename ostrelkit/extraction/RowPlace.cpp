#include "ostrelkit/extraction/RowPlace.h"

#include <algorithm>

namespace ostrel {

void orderPlaces(std::vector<RowPlace>& places)
{
    std::vector<RowPlace> aside;
    std::vector<size_t> bounds{0};  // where each run starts in places[0, kept)
    size_t kept = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        const RowPlace place = places[i];
        if (kept == bounds.back() || places[kept - 1] < place) {
            places[kept++] = place;
            continue;
        }
        if (kept - bounds.back() >= 2 && places[kept - 2] < place) {
            aside.push_back(places[kept - 1]);  // the one before rose above its neighbours
            places[kept - 1] = place;
        } else if (i + 1 < places.size() && places[kept - 1] < places[i + 1]) {
            aside.push_back(place);  // this one fell below its neighbours
        } else {
            if (bounds.size() > places.size() / 64 + 1) {
                std::copy(aside.begin(), aside.end(), places.begin() + static_cast<ptrdiff_t>(kept));
                std::sort(places.begin(), places.end());  // the rows not taken aside are still there
                return;
            }
            bounds.push_back(kept);
            places[kept++] = place;
        }
    }
    if (bounds.size() == 1 && aside.empty())
        return;
    std::sort(aside.begin(), aside.end());
    std::copy(aside.begin(), aside.end(), places.begin() + static_cast<ptrdiff_t>(kept));
    if (!aside.empty())
        bounds.push_back(kept);
    bounds.push_back(places.size());
    std::vector<RowPlace> other(places.size());
    std::vector<RowPlace>* from = &places;
    std::vector<RowPlace>* to = &other;
    // Where run `run` starts in `list`; past the last run, the end.
    const auto at = [&](std::vector<RowPlace>* list, size_t run) {
        return list->begin() + static_cast<ptrdiff_t>(bounds[std::min(run, bounds.size() - 1)]);
    };
    while (bounds.size() > 2) {
        // Runs 2k and 2k + 1 become run k; an odd last run is copied as it is.
        std::vector<size_t> merged;
        for (size_t run = 0; run + 1 < bounds.size(); run += 2) {
            std::merge(at(from, run), at(from, run + 1), at(from, run + 1), at(from, run + 2), at(to, run));
            merged.push_back(bounds[run]);
        }
        merged.push_back(places.size());
        bounds = std::move(merged);
        std::swap(from, to);
    }
    if (from != &places)
        places = std::move(other);
}

std::vector<RowPlace> mergedPlaces(std::vector<std::vector<RowPlace>>& parts)
{
    size_t total = 0;
    for (const std::vector<RowPlace>& part : parts)
        total += part.size();
    std::vector<RowPlace> places;
    places.reserve(total);
    for (std::vector<RowPlace>& part : parts) {
        const auto middle = places.insert(places.end(), part.begin(), part.end());
        std::inplace_merge(places.begin(), middle, places.end());
        part = {};
    }
    return places;
}

}  // namespace ostrel
