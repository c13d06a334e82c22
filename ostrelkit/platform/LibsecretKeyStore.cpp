#include "ostrelkit/platform/LibsecretKeyStore.h"

#include <libsecret/secret.h>

#include <cerrno>
#include <memory>

namespace ostrel {
namespace {

// Items are matched by their attributes only, whatever schema name stored them, so an
// item made with secret-tool under the same service and account is found too.
const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

struct Lookup {
    ValuePtr value;
    ErrorPtr error;
};

Lookup lookup(const std::string& service, const std::string& account)
{
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(keySchema(), nullptr, &error, "service", service.c_str(),
                                                            "account", account.c_str(), nullptr);
    return {ValuePtr(value), ErrorPtr(error)};
}

}  // namespace

LibsecretKeyStore::LibsecretKeyStore(std::string service, std::string account, std::string label)
    : service_(std::move(service)), account_(std::move(account)), label_(std::move(label))
{
}

std::optional<std::vector<uint8_t>> LibsecretKeyStore::read()
{
    const Lookup found = lookup(service_, account_);
    if (found.error || !found.value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(found.value.get(), &length);
    const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(begin, begin + length);
}

SecretKeyStore::AddResult LibsecretKeyStore::add(std::span<const uint8_t> secret)
{
    // The Secret Service replaces an item with the same attributes; an existing item,
    // even one this system cannot use, is someone's data and is left as it is.
    const Lookup existing = lookup(service_, account_);
    if (existing.error)
        return {AddOutcome::failed, existing.error->code};
    if (existing.value)
        return {AddOutcome::alreadyExists, EEXIST};

    const ValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                          static_cast<gssize>(secret.size()), "application/octet-stream"));
    GError* rawError = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(keySchema(), SECRET_COLLECTION_DEFAULT, label_.c_str(), value.get(), nullptr,
                                          &rawError, "service", service_.c_str(), "account", account_.c_str(), nullptr);
    const ErrorPtr error(rawError);
    if (!stored)
        return {AddOutcome::failed, error ? error->code : -1};
    return {AddOutcome::added, 0};
}

}  // namespace ostrel
