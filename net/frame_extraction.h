#pragma once

#include <cstdint>

namespace fbz
{

// What the front of a receive buffer holds.
enum class FrameScan {
    NeedMore,  // fewer than two bytes, or a partial frame: wait for more bytes
    Complete,  // a whole frame of `length` bytes (sender byte included)
    UnknownId, // an id this side does not know: the stream cannot be split any more
};

struct FrameView {
    FrameScan scan = FrameScan::NeedMore;
    int length = 0;
    std::uint8_t id = 0;
};

// Looks at the frame at the front of `buffer`, which holds `count` bytes; ids above
// `highestKnownId` (the server knows 21, the client 20) are unknown.
FrameView scanFrame(const std::uint8_t* buffer, int count, int highestKnownId);

// Removes the first `length` bytes; the rest moves to the front.
void consumeFront(std::uint8_t* buffer, int& count, int length);

enum class ExtractionEnd { NeedMore, UnknownId, Stopped };

// Hands every complete frame at the front of the buffer to `handle(frame, length)`, oldest
// first, and removes it once handled. `handle` returns false to stop; that frame stays.
template <typename Handler>
ExtractionEnd extractFrames(std::uint8_t* buffer, int& count, int highestKnownId, Handler&& handle)
{
    for (;;) {
        const FrameView frame = scanFrame(buffer, count, highestKnownId);
        if (frame.scan == FrameScan::NeedMore)
            return ExtractionEnd::NeedMore;
        if (frame.scan == FrameScan::UnknownId)
            return ExtractionEnd::UnknownId;
        if (!handle(static_cast<const std::uint8_t*>(buffer), frame.length))
            return ExtractionEnd::Stopped;
        consumeFront(buffer, count, frame.length);
    }
}

} // namespace fbz
