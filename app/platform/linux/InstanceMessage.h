#pragma once

// The messages between a second `ostrel` and the running one: a request (the arguments,
// working folder and launcher's activation of the second process) and its reply (exit status and output), each sent
// as a 4-byte big-endian length followed by that many bytes of JSON.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace ostrel {

struct InstanceRequest {
    QStringList argv;  // the arguments after the program name
    QString cwd;
    // What the desktop gave the later process to bring a window forward, for the window
    // its request shows: "activationToken" (XDG_ACTIVATION_TOKEN) and "startupId"
    // (DESKTOP_STARTUP_ID), left out when empty.
    QString activationToken;
    QString startupId;

    QByteArray toJson() const;
    // Nothing for bytes that are not such an object (wrong types included).
    static std::optional<InstanceRequest> fromJson(const QByteArray& json);
    bool operator==(const InstanceRequest&) const = default;
};

struct InstanceReply {
    int status = 0;
    QString out;  // "stdout"
    QString err;  // "stderr"
    // "quitting": the instance has decided to quit and carried nothing out; the request is
    // for a new instance to serve.
    bool quitting = false;

    static InstanceReply quittingNow();

    QByteArray toJson() const;
    static std::optional<InstanceReply> fromJson(const QByteArray& json);
    bool operator==(const InstanceReply&) const = default;
};

struct InstanceFrame {
    // The largest message either side accepts.
    static constexpr uint32_t maxLength = 1024 * 1024;
    // What a request larger than that is told, by the instance or before it is sent.
    static constexpr const char* tooLargeLine = "ostrel: the request is too large\n";

    static QByteArray wrap(const QByteArray& payload);
    // The length announced by the first four bytes of `header`.
    static uint32_t length(const QByteArray& header);
};

}  // namespace ostrel
