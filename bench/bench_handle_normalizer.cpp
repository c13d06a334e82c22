// Handle normalization and contact reading at the sizes of a large Messages history:
// tens of thousands of handles, a few thousand contact cards.

#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/HandleNormalizer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> sampleHandles(size_t count)
{
    std::vector<std::string> handles;
    for (size_t i = 0; i < count; ++i) {
        // The remainder is taken before the addition, so the sum stays between 2000000000 and
        // 2999999998: ten digits for every i, as the substr cuts need. For i = 1 it is 2000007919,
        // which case 1 writes as "(200) 000-7919".
        const std::string digits = std::to_string(2000000000 + i * 7919 % 999999999);
        // The shapes take turns, so 50000 handles hold 12500 of each.
        switch (i % 4) {
        case 0: handles.push_back("+1" + digits); break;
        case 1: handles.push_back("(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6)); break;
        case 2: handles.push_back("Person" + std::to_string(i) + "@Example.com"); break;
        default: handles.push_back("+44 " + digits); break;
        }
    }
    return handles;
}

std::string sampleVCards(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const std::string digits = std::to_string(2000000000 + i * 7919 % 999999999);
        // The cards share one FN but differ in N, phone and e-mail. The photo adds 400 characters
        // to each, bulk that the reader has to get through.
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" + std::to_string(i) + ";Given;;;\r\nFN:Given Family\r\n"
                "TEL;type=CELL:(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6) +
                "\r\nEMAIL:Person" + std::to_string(i) + "@Example.com\r\nPHOTO;ENCODING=b:" +
                std::string(400, 'Q') + "\r\nEND:VCARD\r\n";
    }
    return text;
}

void normalizeHandles(benchmark::State& state)
{
    const auto handles = sampleHandles(static_cast<size_t>(state.range(0)));
    // Made once before the loop, so the time covers the calls and not the construction.
    const ostrel::HandleNormalizer normalize{"US"};
    for (auto _ : state)
        for (const auto& handle : handles)
            benchmark::DoNotOptimize(normalize(handle));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(normalizeHandles)->Arg(50000)->Unit(benchmark::kMillisecond);

void resolveHandles(benchmark::State& state)
{
    const auto handles = sampleHandles(static_cast<size_t>(state.range(0)));
    std::map<int64_t, std::string> labels;
    std::map<std::string, std::string> contacts;
    for (size_t i = 0; i < handles.size(); ++i) {
        labels[static_cast<int64_t>(i)] = handles[i];
        // Every third handle gets a contact, 16667 of 50000. As 3 and 4 share no factor, these
        // fall on all four shapes.
        if (i % 3 == 0)
            contacts[ostrel::ContactsMap::normalizeHandle(handles[i], "GB")] = "Name " + std::to_string(i);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::ContactsMap::resolve(labels, contacts, "US"));
}
BENCHMARK(resolveHandles)->Arg(50000)->Unit(benchmark::kMillisecond);

void buildContactInfo(benchmark::State& state)
{
    const std::string text = sampleVCards(static_cast<size_t>(state.range(0)));
    // The span only points into text, which must therefore stay alive and unchanged through the
    // loop.
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrel::ContactsMap::buildContactInfo(bytes, "US"));
    // The byte rate counts whole cards, photo data included.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(buildContactInfo)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
