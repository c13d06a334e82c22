#include "ostrelkit/detection/rules/DetectorScan.h"

#include <array>

namespace ostrel {
namespace {

struct Row {
    SecretCategory category;
    bool (*gate)(const DetectorScan&);
    void (DetectorScan::*run)();
};

// The gates read only the precomputed profile, so a text that cannot hold a finding of a
// row never reaches its expressions. An ungated profile has every count at its maximum
// and passes them all.
const std::array<Row, 9> rules{{
    {SecretCategory::creditCard, [](const DetectorScan& s) { return s.profile.digits >= 12; }, &DetectorScan::cards},
    {SecretCategory::ssn, [](const DetectorScan& s) { return s.profile.digits >= 9; }, &DetectorScan::ssns},
    {SecretCategory::bankAccount, [](const DetectorScan& s) { return s.profile.digits >= 6; }, &DetectorScan::bank},
    {SecretCategory::idNumber, [](const DetectorScan& s) { return s.profile.digits >= 4; }, &DetectorScan::ids},
    {SecretCategory::password, [](const DetectorScan&) { return true; }, &DetectorScan::passwords},
    {SecretCategory::apiKey,
     [](const DetectorScan& s) {
         // A long token, or the start of a PEM begin marker line.
         return s.profile.longestToken >= 12 || s.profile.open || s.profile.has("-----begin");
     },
     &DetectorScan::keys},
    {SecretCategory::recoveryKey,
     [](const DetectorScan& s) {
         if (s.profile.digits >= 4 || s.profile.longestToken >= 16)
             return true;
         if (s.profile.digits < 1 || s.profile.digits > 3)
             return false;
         return s.profile.hasAny(DetectorScan::authenticatorWords) ||
                (s.contextProfile && s.contextProfile->hasAny(DetectorScan::authenticatorWords));
     },
     &DetectorScan::recoveryKeys},
    {SecretCategory::seedPhrase, [](const DetectorScan& s) { return s.profile.bipRun >= 10; }, &DetectorScan::seeds},
    {SecretCategory::standingCode, [](const DetectorScan& s) { return s.profile.digits >= 3; },
     &DetectorScan::standingCodes},
}};

}  // namespace

void DetectorScan::run()
{
    if (enabled.isEmpty())
        return;
    for (const Row& row : rules) {
        if (!enabled.contains(row.category) || !row.gate(*this))
            continue;
        (this->*row.run)();
    }
}

}  // namespace ostrel
