/*
 * Turns requests and replies into compact JSON and back, and puts the length prefix before them.
 * Both fromJson methods parse through objectOf and then check each field's type, so a message is
 * taken whole or refused with nullopt. Optional keys are written only when they carry something
 * and read back as their defaults when absent.
 */
#include "app/platform/linux/InstanceMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <utility>

namespace ostrel {

namespace {

std::optional<QJsonObject> objectOf(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON is not enough: an array at the top level is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

}  // namespace

QByteArray InstanceRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("argv"), QJsonArray::fromStringList(argv)}, {QStringLiteral("cwd"), cwd}};
    if (!activationToken.isEmpty())
        object.insert(QStringLiteral("activationToken"), activationToken);
    if (!startupId.isEmpty())
        object.insert(QStringLiteral("startupId"), startupId);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstanceRequest> InstanceRequest::fromJson(const QByteArray& json)
{
    const auto object = objectOf(json);
    if (!object)
        return std::nullopt;
    const QJsonValue argv = object->value(QStringLiteral("argv"));
    const QJsonValue cwd = object->value(QStringLiteral("cwd"));
    // Both keys must be there, though argv may be an empty array. One entry that is not a string
    // refuses the whole request.
    if (!argv.isArray() || !cwd.isString())
        return std::nullopt;
    InstanceRequest request;
    for (const QJsonValue& value : argv.toArray()) {
        if (!value.isString())
            return std::nullopt;
        request.argv.append(value.toString());
    }
    request.cwd = cwd.toString();
    // Optional: an older `ostrel` sends neither.
    for (auto [key, field] : {std::pair{QStringLiteral("activationToken"), &request.activationToken},
                              std::pair{QStringLiteral("startupId"), &request.startupId}}) {
        const QJsonValue value = object->value(key);
        // A missing key leaves the field empty, which matches toJson leaving out empty values. A
        // key that is present with null is not undefined and is refused below.
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return request;
}

InstanceReply InstanceReply::quittingNow()
{
    // A status and streams as any reply has, for a reader that knows no "quitting".
    return InstanceReply{1, {}, QStringLiteral("ostrel: Ostrel is quitting. Try again.\n"), true};
}

QByteArray InstanceReply::toJson() const
{
    QJsonObject object{{QStringLiteral("status"), status}, {QStringLiteral("stdout"), out}, {QStringLiteral("stderr"), err}};
    if (quitting)
        object.insert(QStringLiteral("quitting"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstanceReply> InstanceReply::fromJson(const QByteArray& json)
{
    const auto object = objectOf(json);
    if (!object)
        return std::nullopt;
    const QJsonValue status = object->value(QStringLiteral("status"));
    const QJsonValue out = object->value(QStringLiteral("stdout"));
    const QJsonValue err = object->value(QStringLiteral("stderr"));
    if (!status.isDouble() || !out.isString() || !err.isString())
        return std::nullopt;
    const double number = status.toDouble();
    // JSON numbers arrive as doubles. 2.5 is refused because it differs from its whole part 2, and
    // 256 because an exit status ends at 255.
    if (number != static_cast<int>(number) || number < 0 || number > 255)
        return std::nullopt;
    const QJsonValue quitting = object->value(QStringLiteral("quitting"));
    // A reply without this key reads as not quitting, but a value of another type refuses the
    // reply.
    if (!quitting.isUndefined() && !quitting.isBool())
        return std::nullopt;
    return InstanceReply{static_cast<int>(number), out.toString(), err.toString(), quitting.toBool(false)};
}

QByteArray InstanceFrame::wrap(const QByteArray& payload)
{
    // The four bytes are made first and then overwritten in place: a payload of 258 bytes is
    // preceded by 00 00 01 02. The size is not compared with maxLength here; the reading ends do
    // that.
    QByteArray frame(4, '\0');
    qToBigEndian(static_cast<uint32_t>(payload.size()), frame.data());
    return frame + payload;
}

uint32_t InstanceFrame::length(const QByteArray& header)
{
    // Reads four bytes without looking at the size, so the caller must already hold that many.
    return qFromBigEndian<uint32_t>(header.constData());
}

}  // namespace ostrel
