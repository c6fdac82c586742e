/*
 * Feeds bytes to extractFrames and scanFrame and checks where they cut the stream into frames. A
 * frame is one leading byte followed by a message whose first byte is its id, so the id sits at
 * index 1 and fixes the length. Receiver plays the part of a connection: its leftover bytes and
 * count carry over from one feed to the next, which is how a frame split across reads gets
 * completed.
 */
#include "net/frame_extraction.h"
#include "net/messages.h"
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// A receive buffer fed in chunks, recording every frame handed out.
struct Receiver {
    std::uint8_t buffer[kRecvBufferSize] = {};
    int count = 0;
    int highestId = kServerHighestMessageId;
    std::vector<std::vector<std::uint8_t>> frames;

    // Appends behind what the last call left, then extractFrames lowers count by what it consumed.
    // The caller must keep count + length within kRecvBufferSize.
    ExtractionEnd feed(const std::uint8_t* bytes, int length)
    {
        std::memcpy(buffer + count, bytes, static_cast<std::size_t>(length));
        count += length;
        return extractFrames(buffer, count, highestId, [this](const std::uint8_t* frame, int size) {
            frames.emplace_back(frame, frame + size);
            return true;
        });
    }
};

TEST(FrameExtraction, FrameSplitAcrossReadsIsHandledOnceAfterTheSecond)
{
    Message text;
    makeText(text, std::string(500, 'q'));
    // One leading byte, one id byte and 500 characters make 502.
    const std::vector<std::uint8_t> frame = frameOf(3, text);
    ASSERT_EQ(frame.size(), 502u);

    Receiver receiver;
    EXPECT_EQ(receiver.feed(frame.data(), 300), ExtractionEnd::NeedMore);
    EXPECT_TRUE(receiver.frames.empty());
    EXPECT_EQ(receiver.count, 300);
    EXPECT_EQ(receiver.feed(frame.data() + 300, 202), ExtractionEnd::NeedMore);
    ASSERT_EQ(receiver.frames.size(), 1u);
    EXPECT_EQ(receiver.frames[0], frame);
    EXPECT_EQ(receiver.count, 0);
}

TEST(FrameExtraction, SeveralFramesInOneReadInOrderWithPartialTailKept)
{
    Message ready, mode, version;
    makeByteMessage(ready, MessageId::Ready, 1);
    makeIntMessage(mode, MessageId::GameMode, 1);
    makeVersion(version, "Ann");
    std::vector<std::uint8_t> stream;
    for (const auto& f : {frameOf(1, ready), frameOf(1, mode), frameOf(1, version)})
        stream.insert(stream.end(), f.begin(), f.end());
    const int partial = 10;

    Receiver receiver;
    // The version frame is 134 bytes, 1 + 133, so leaving out 124 delivers just its first 10
    // bytes.
    receiver.feed(stream.data(), static_cast<int>(stream.size()) - (134 - partial));
    ASSERT_EQ(receiver.frames.size(), 2u);
    EXPECT_EQ(receiver.frames[0], frameOf(1, ready));
    EXPECT_EQ(receiver.frames[1], frameOf(1, mode));
    EXPECT_EQ(receiver.count, partial);
    EXPECT_EQ(receiver.buffer[1], 5) << "the partial frame moved to the front";
}

TEST(FrameExtraction, OneBufferedByteWaitsWhateverItIs)
{
    // With one byte the id has not arrived yet, so even 22 and 255, which are no known ids, must
    // not be reported.
    for (int value : {0, 5, 21, 22, 255}) {
        Receiver receiver;
        const std::uint8_t byte = static_cast<std::uint8_t>(value);
        EXPECT_EQ(receiver.feed(&byte, 1), ExtractionEnd::NeedMore) << value;
        EXPECT_EQ(receiver.count, 1);
    }
}

TEST(FrameExtraction, UnknownIdsDependOnTheSide)
{
    struct Case {
        int highestId;
        std::uint8_t id;
        ExtractionEnd expected;
    };
    // Known ids give NeedMore here because two bytes are too short for them: id 21 needs 3 and id
    // 18 needs 6. Id 21 is within the server limit and beyond the client one.
    const Case cases[] = {
        {kServerHighestMessageId, 21, ExtractionEnd::NeedMore},
        {kServerHighestMessageId, 22, ExtractionEnd::UnknownId},
        {kServerHighestMessageId, 255, ExtractionEnd::UnknownId},
        {kClientHighestMessageId, 18, ExtractionEnd::NeedMore},
        {kClientHighestMessageId, 21, ExtractionEnd::UnknownId},
    };
    for (const Case& c : cases) {
        Receiver receiver;
        receiver.highestId = c.highestId;
        const std::uint8_t bytes[2] = {0, c.id};
        EXPECT_EQ(receiver.feed(bytes, 2), c.expected) << int(c.id) << " on side " << c.highestId;
        EXPECT_EQ(receiver.count, 2) << "nothing is consumed at an unknown id or a short frame";
    }
}

TEST(FrameExtraction, HandlerThatStopsLeavesItsFrameAtTheFront)
{
    // Ids 19 and 20 carry no value, so each frame is two bytes. The first is consumed, the second
    // refused and kept, the third not visited: 6 - 2 = 4 bytes remain.
    const std::uint8_t stream[] = {1, 19, 1, 20, 1, 19};
    std::uint8_t buffer[kRecvBufferSize];
    std::memcpy(buffer, stream, sizeof stream);
    int count = sizeof stream;
    int handled = 0;
    const ExtractionEnd end =
        extractFrames(buffer, count, kServerHighestMessageId, [&](const std::uint8_t* frame, int) {
            ++handled;
            return frame[1] != 20;
        });
    EXPECT_EQ(end, ExtractionEnd::Stopped);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(buffer[1], 20);
}

TEST(FrameExtraction, ScanReportsTheLengthOfEveryKnownKind)
{
    for (int id = 0; id < kMessageKindCount; ++id) {
        std::uint8_t buffer[kMaxFrameSize] = {0, static_cast<std::uint8_t>(id)};
        const FrameView view = scanFrame(buffer, kMaxFrameSize, kServerHighestMessageId);
        EXPECT_EQ(view.scan, FrameScan::Complete) << id;
        // MessageSize counts the id but not the leading byte, hence the 1.
        EXPECT_EQ(view.length, 1 + MessageSize[id]) << id;
        EXPECT_EQ(scanFrame(buffer, view.length - 1, kServerHighestMessageId).scan,
                  FrameScan::NeedMore)
            << id;
    }
}

} // namespace
} // namespace fbz
