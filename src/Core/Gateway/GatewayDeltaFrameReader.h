#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

#include <memory>
#include <optional>

// Reads a streamed chat delta straight from a frame's bytes, without building
// a JSON tree: deltas are most of what the gateway sends while a reply streams.
// Any other frame, and any delta it cannot read exactly as the general reader
// would, is left to the general reader.
class GatewayDeltaFrameReader
{
public:
    struct Delta
    {
        QString runId; // the run id, else the idempotency key
        std::optional<QString> idempotencyKey;
        QString sessionKey;
        std::optional<double> sequence;
        QString text;
    };

    // Longer frames go to the general reader, so the parser never holds more.
    static constexpr std::size_t defaultLargestFrameBytes = 1 << 20;

    explicit GatewayDeltaFrameReader(std::size_t largestFrameBytes = defaultLargestFrameBytes);
    ~GatewayDeltaFrameReader();
    GatewayDeltaFrameReader(const GatewayDeltaFrameReader &) = delete;
    GatewayDeltaFrameReader &operator=(const GatewayDeltaFrameReader &) = delete;

    std::optional<Delta> read(const QByteArray &utf8);

private:
    struct Parser;
    std::size_t m_largestFrameBytes;
    std::unique_ptr<Parser> m_parser;
};
