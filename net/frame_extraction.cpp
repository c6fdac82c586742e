/*
 * Splits a received byte stream into frames: extractFrames alternates scanFrame, which only looks,
 * with consumeFront, which removes what was handled.
 */
#include "net/frame_extraction.h"

#include "net/protocol.h"

#include <cstring>

namespace fbz
{

FrameView scanFrame(const std::uint8_t* buffer, int count, int highestKnownId)
{
    FrameView view;
    // A single buffered byte always waits: the id is its second byte.
    if (count <= kSenderByteSize)
        return view;
    view.id = buffer[kSenderByteSize];
    // The id has to pass before messageSize is asked for its length.
    if (view.id > highestKnownId || view.id >= kMessageKindCount) {
        view.scan = FrameScan::UnknownId;
        return view;
    }
    view.length = kSenderByteSize + messageSize(view.id);
    view.scan = count < view.length ? FrameScan::NeedMore : FrameScan::Complete;
    return view;
}

void consumeFront(std::uint8_t* buffer, int& count, int length)
{
    if (length >= count) {
        count = 0;
        return;
    }
    // The ranges may overlap, which memcpy does not allow: removing 20 of 50 bytes moves 30 down
    // by 20.
    std::memmove(buffer, buffer + length, static_cast<std::size_t>(count - length));
    count -= length;
}

} // namespace fbz
