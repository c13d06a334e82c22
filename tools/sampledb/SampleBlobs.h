#pragma once

// A mix of the archived blobs Messages stores, written by the project's writers: the
// seeds of the fuzz targets and the workload of the benchmarks.

#include "tools/sampledb/Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::sample {

struct SampleBlob {
    std::string name;
    Blob bytes;
};

// Typical attributedBody blobs: short and long texts, emoji and other non-BMP text,
// attachment marks, voice transcriptions, several parts; deterministic for a seed.
std::vector<SampleBlob> typicalBodies(size_t count, uint32_t seed = 1);

// App-message payloads of each kind: apps with and without details, payments, Check In,
// polls with votes, link previews.
std::vector<SampleBlob> typicalPayloads();

}  // namespace ostrel::sample
