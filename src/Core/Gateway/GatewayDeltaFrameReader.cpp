/*
 * Parses a frame with simdjson, checks that it is a chat event in the delta state, and copies the
 * wanted fields into Qt strings. An empty result at any step hands the frame back to the caller.
 * The parsed values point into the parser's own buffers, which the next parse reuses, so
 * everything returned must be copied before read ends.
 */
#include "GatewayDeltaFrameReader.h"

#include <simdjson.h>

#include <array>
#include <string_view>

using simdjson::dom::element;
using simdjson::dom::object;

namespace {

// The named keys' values. A repeated one gives up: the general reader keeps
// the last, and such frames are not worth matching.
template<std::size_t N>
std::optional<std::array<std::optional<element>, N>> fields(const object &from, const std::array<std::string_view, N> &keys)
{
    // Results keep the order of the keys passed in, so callers address them by index, and a
    // missing key leaves its slot empty without failing the call.
    std::array<std::optional<element>, N> found;
    for (const auto field : from) {
        for (std::size_t i = 0; i < N; ++i) {
            if (field.key != keys[i])
                continue;
            if (found[i])
                return std::nullopt;
            found[i] = field.value;
        }
    }
    return found;
}

std::optional<std::string_view> stringOf(const std::optional<element> &value)
{
    std::string_view text;
    // In simdjson, get returns an error code, so a true value here means that the element is not a
    // string.
    if (!value || value->get(text))
        return std::nullopt;
    return text;
}

QString qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<double> numberOf(const element &value)
{
    double number = 0;
    if (!value.is_number() || value.get(number))
        return std::nullopt;
    return number;
}

// The text parts joined; nothing for the text when a part is not an object,
// and nothing at all when a part repeats a key.
struct PartsText
{
    // Two kinds of failure are kept apart: readable without text lets messageText try its other
    // sources, while not readable abandons the whole frame.
    bool readable = true;
    std::optional<QString> text;
};

PartsText textOfParts(const simdjson::dom::array &parts)
{
    QString text;
    for (const element part : parts) {
        object partObject;
        if (part.get(partObject))
            return {};
        const auto found = fields<2>(partObject, {"type", "text"});
        if (!found)
            return {false, std::nullopt};
        const auto type = stringOf((*found)[0]);
        const auto partText = stringOf((*found)[1]);
        // Parts of other types are skipped, not refused: "Hel", an image part and "lo" give
        // "Hello". An absent type compares unequal to "text".
        if (type == "text" && partText)
            text += qstring(*partText);
    }
    return {true, text};
}

// What the general reader takes as a message's text.
std::optional<QString> messageText(const std::optional<element> &message)
{
    // A missing message is a delta with empty text, not a failure. An empty optional is kept for
    // repeated keys.
    if (!message)
        return QString();
    if (const auto text = stringOf(message))
        return qstring(*text);
    object messageObject;
    if (message->get(messageObject))
        return QString();
    const auto found = fields<2>(messageObject, {"content", "text"});
    if (!found)
        return std::nullopt;
    const auto &content = (*found)[0];
    simdjson::dom::array parts;
    if (content && !content->get(parts)) {
        const PartsText fromParts = textOfParts(parts);
        if (!fromParts.readable)
            return std::nullopt;
        // An array without text parts still gives an empty string here, so the "text" key is not
        // consulted. Only an array holding something other than an object falls through to it.
        if (fromParts.text)
            return fromParts.text;
    }
    if (const auto text = stringOf(content))
        return qstring(*text);
    return qstring(stringOf((*found)[1]).value_or(std::string_view()));
}

} // namespace

struct GatewayDeltaFrameReader::Parser
{
    // Kept between calls so that its buffers are reused for successive frames. This also means
    // that one reader must not be used by two threads at once.
    simdjson::dom::parser parser;
};

GatewayDeltaFrameReader::GatewayDeltaFrameReader(std::size_t largestFrameBytes)
    : m_largestFrameBytes(largestFrameBytes)
    , m_parser(std::make_unique<Parser>(simdjson::dom::parser{largestFrameBytes}))
{
}

GatewayDeltaFrameReader::~GatewayDeltaFrameReader() = default;

std::optional<GatewayDeltaFrameReader::Delta> GatewayDeltaFrameReader::read(const QByteArray &utf8)
{
    if (std::size_t(utf8.size()) > m_largestFrameBytes)
        return std::nullopt;
    object frame;
    // The last argument lets simdjson copy the input into a padded buffer, since it reads beyond
    // the end of the data and a QByteArray does not promise that much room.
    if (m_parser->parser.parse(utf8.constData(), std::size_t(utf8.size()), true).get(frame))
        return std::nullopt;
    const auto envelope = fields<3>(frame, {"type", "event", "payload"});
    object payload;
    if (!envelope || stringOf((*envelope)[0]) != "event" || stringOf((*envelope)[1]) != "chat" || !(*envelope)[2]
        || (*envelope)[2]->get(payload))
        return std::nullopt;
    const auto found = fields<6>(payload, {"state", "runId", "idempotencyKey", "sessionKey", "seq", "message"});
    if (!found || stringOf((*found)[0]) != "delta")
        return std::nullopt;
    const auto runId = stringOf((*found)[1]);
    const auto idempotencyKey = stringOf((*found)[2]);
    const auto sessionKey = stringOf((*found)[3]);
    // A session key is required, along with at least one of the two ids.
    if ((!runId && !idempotencyKey) || !sessionKey)
        return std::nullopt;
    std::optional<QString> text = messageText((*found)[5]);
    if (!text)
        return std::nullopt;
    Delta delta;
    delta.idempotencyKey = idempotencyKey ? std::optional(qstring(*idempotencyKey)) : std::nullopt;
    // Relies on the check above: without a run id the idempotency key is present, and it has to be
    // assigned first.
    delta.runId = runId ? qstring(*runId) : *delta.idempotencyKey;
    delta.sessionKey = qstring(*sessionKey);
    // A sequence that is not a number is dropped, but the delta is still delivered.
    delta.sequence = (*found)[4] ? numberOf(*(*found)[4]) : std::nullopt;
    delta.text = *std::move(text);
    return delta;
}
