// The token forms of the services people most often paste keys of, with the prefixes,
// tags and hosts each vendor documents. All forms are one expression, alternatives in
// this order, run only inside the profile's long tokens.

#include "ostrelkit/detection/rules/DetectorScan.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

constexpr std::array<std::u16string_view, 41> vendorForms{
    // OpenAI project, service-account, admin and project-less keys.
    uR"re(\bsk-(?:proj|svcacct|admin|None)-[A-Za-z0-9_\-]{20,})re",
    // OpenAI user keys of the older form, with "OpenAI" in Base64 in the middle.
    uR"re(\bsk-[A-Za-z0-9]{20}T3BlbkFJ[A-Za-z0-9]{20}\b)re",
    uR"re(\bsk-[A-Za-z0-9]{48}\b)re",
    // Anthropic: kind and version ("api03", "admin01").
    uR"re(\bsk-ant-[a-z]{3,6}[0-9]{2}-[A-Za-z0-9_\-]{20,})re",
    // AWS access keys, temporary keys, groups, users, roles and managed policies.
    uR"re(\b(?:AKIA|ASIA|AGPA|AIDA|AROA|ANPA)[A-Z0-9]{16}\b)re",
    // GitHub personal, OAuth, user-to-server, server-to-server and refresh tokens.
    uR"re(\b(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{36}\b)re",
    uR"re(\bgithub_pat_[A-Za-z0-9_]{22,}\b)re",
    uR"re(\bglpat-[A-Za-z0-9_\-]{20,}\b)re",
    uR"re(\bnpm_[A-Za-z0-9]{36}\b)re",
    uR"re(\bhf_[A-Za-z0-9]{30,}\b)re",
    uR"re(\bSG\.[A-Za-z0-9_\-]{16,}\.[A-Za-z0-9_\-]{16,}\b)re",
    // Twilio API key identifiers.
    uR"re(\bSK[0-9a-fA-F]{32}\b)re",
    uR"re(\bAIza[A-Za-z0-9_\-]{35}\b)re",
    // Stripe secret and restricted keys, live or test mode.
    uR"re(\b(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{20,}\b)re",
    uR"re(\bwhsec_[A-Za-z0-9]{20,}\b)re",
    // Slack bot, user, workspace, refresh, session, legacy and rotating tokens.
    uR"re(\bxox[bpaesro]-[A-Za-z0-9\-]{10,})re",
    uR"re(\bxapp-[0-9]-[A-Za-z0-9\-]{10,})re",
    uR"re(https://hooks\.slack\.com/(?:services|workflows|triggers)/[A-Za-z0-9/_+\-]+)re",
    uR"re(https://(?:(?:canary|ptb)\.)?discord(?:app)?\.com/api/webhooks/[0-9]+/[A-Za-z0-9_\-]+)re",
    // JSON Web Tokens: the header starts with {" in Base64url.
    uR"re(\beyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{10,}\.[A-Za-z0-9_\-]{10,}\b)re",
    // Mailgun.
    uR"re(\bkey-[0-9a-f]{32}\b)re",
    // DigitalOcean personal, OAuth and refresh tokens.
    uR"re(\bdo[por]_v1_[0-9a-f]{64}\b)re",
    // Shopify access tokens, custom and private app tokens, shared secrets.
    uR"re(\b(?:shpat|shpca|shppa|shpss)_[0-9a-fA-F]{32}\b)re",
    // Square access tokens and application secrets.
    uR"re(\bsq0(?:atp|csp)-[A-Za-z0-9_\-]{22,43}\b)re",
    // Atlassian.
    uR"re(\bATATT[A-Za-z0-9_\-=]{50,}\b)re",
    uR"re(\blin_api_[A-Za-z0-9]{40}\b)re",
    // Notion integration tokens, current and older prefix.
    uR"re(\b(?:ntn_[A-Za-z0-9]{40,}|secret_[A-Za-z0-9]{43})\b)re",
    // Telegram bot tokens: the bot's id, then a secret that always begins with AA.
    uR"re(\b[0-9]{8,10}:AA[A-Za-z0-9_\-]{33}\b)re",
    uR"re(\bPMAK-[0-9a-f]{24}-[0-9a-f]{34}\b)re",
    // Supabase.
    uR"re(\bsbp_[0-9a-f]{40}\b)re",
    // Doppler personal, service, CLI and service-account tokens.
    uR"re(\bdp\.(?:pt|st|ct|sa)\.[A-Za-z0-9]{40,}\b)re",
    // Pulumi.
    uR"re(\bpul-[0-9a-f]{40}\b)re",
    // Groq.
    uR"re(\bgsk_[A-Za-z0-9]{48,}\b)re",
    // Replicate.
    uR"re(\br8_[A-Za-z0-9]{37}\b)re",
    // Perplexity.
    uR"re(\bpplx-[A-Za-z0-9]{48}\b)re",
    // xAI.
    uR"re(\bxai-[A-Za-z0-9]{70,}\b)re",
    // Google OAuth access tokens and client secrets.
    uR"re(\bya29\.[A-Za-z0-9_\-]{20,})re",
    uR"re(\bGOCSPX-[A-Za-z0-9_\-]{28}\b)re",
    // Azure Storage connection strings: the account key is 64 bytes in Base64.
    uR"re(\bAccountKey=[A-Za-z0-9+/]{86}==)re",
    // BIP-32 extended private keys of the main and test networks and their SegWit variants.
    uR"re(\b(?:xprv|yprv|zprv|tprv|uprv|vprv)[1-9A-HJ-NP-Za-km-z]{100,112}\b)re",
    // 1Password item shares and Bitwarden Sends carry their key in the fragment.
    uR"re(https://(?:share\.1password\.com/s#|send\.bitwarden\.com/#/)\S+)re",
};

U16String joinedForms()
{
    U16String joined;
    for (const std::u16string_view form : vendorForms) {
        if (!joined.empty())
            joined += u'|';
        joined += u"(?:";
        joined += form;
        joined += u')';
    }
    return joined;
}

// Every token of every form holds one of these pieces, lower-cased: the fixed prefix, tag,
// marker or host it is made of. A long token (a link, a long word) that holds none of
// them is not searched with the forty-one alternatives at every position.
constexpr std::string_view vendorMarkers[] = {
    "sk",    "akia",   "asia",     "agpa",   "aida",   "aroa",   "anpa",   "ghp_",        "gho_",
    "ghu_",  "ghs_",   "ghr_",     "github_pat_",      "glpat-", "npm_",   "hf_",         "sg.",
    "aiza",  "_live_", "_test_",   "whsec_", "xox",    "xapp-",  "hooks.slack.com", "/api/webhooks/",
    "eyj",   "key-",   "_v1_",     "shp",    "sq0",    "atatt",  "lin_api_", "ntn_",      "secret_",
    ":aa",   "pmak-",  "sbp_",     "dp.",    "pul-",   "r8_",    "pplx-",  "xai-",        "ya29.",
    "gocspx-", "accountkey=", "prv", "1password.com/s#", "bitwarden.com/#/",
};

// The expression keeps a view of its pattern, which therefore lives as long as it does.
const U16String vendorKeySource = joinedForms();
const DetectorRegex vendorKey(vendorKeySource);

}  // namespace

void DetectorScan::vendorKeys()
{
    for (const IntRange token : profile.longTokens) {
        if (!profile.open) {
            const std::string_view lower = std::string_view(profile.lower).substr(
                static_cast<size_t>(token.lower), static_cast<size_t>(token.length()));
            const bool marked = std::any_of(std::begin(vendorMarkers), std::end(vendorMarkers),
                                            [&](std::string_view marker) { return lower.find(marker) != lower.npos; });
            if (!marked)
                continue;
        }
        for (const RegexMatch& match : vendorKey.matches(ns, token.lower, token.upper))
            report(match.range(), SecretCategory::apiKey);
    }
}

std::span<const std::u16string_view> DetectorScan::vendorKeyForms()
{
    return vendorForms;
}

}  // namespace ostrel
