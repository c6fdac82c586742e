#pragma once

// A piece of a sound file played at another speed with its pitch kept. A worker thread
// decodes the piece, stretches it with Rubber Band in its offline mode (which gives the
// result an exact start and length) and appends the result block by block; the stream that
// plays it reads what is ready. The whole result is kept, so that playing the piece again
// starts at once and stretches nothing again.

#include "platform/sound/sound_result.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fbz::sound
{

class OggDecoder;

class StretchedSource
{
  public:
    StretchedSource();
    // Stops the worker where it is and joins it.
    ~StretchedSource();
    StretchedSource(const StretchedSource&) = delete;
    StretchedSource& operator=(const StretchedSource&) = delete;

    // Opens `path` and starts the worker on [startSeconds, startSeconds + lengthSeconds) of
    // it at `speed` (0.5 takes twice as long; 0.1 to 1.0). Before the file's start and past
    // its end the piece is silence. Main thread; once.
    Result open(const char* path, double startSeconds, double lengthSeconds, double speed);

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Frames the stretched piece has when the worker is done: the piece's frames / speed.
    std::int64_t totalFrames() const { return totalFrames_; }

    // Copies up to `maxFrames` frames from frame `frame` of the stretched piece into `out`
    // (room for maxFrames * channels() samples); 0 when none is ready there yet, or at the
    // end. Any thread.
    std::size_t read(std::int64_t frame, std::int16_t* out, std::size_t maxFrames) const;
    // Frames made so far.
    std::int64_t readyFrames() const;
    // The worker is done: every frame there will be is ready.
    bool complete() const;
    // Waits until `frames` frames are ready or the worker is done.
    void waitFor(std::int64_t frames) const;

  private:
    // The worker thread: the only one to write output_ after open(), under lock_.
    void run(double speed);
    // Decodes the piece to one float buffer per channel.
    void decodePiece(std::vector<std::vector<float>>& planes);
    void append(const std::vector<std::vector<float>>& planes, std::size_t frames);
    void finish();

    std::unique_ptr<OggDecoder> decoder_;
    int channels_ = 0;
    int rate_ = 0;
    std::int64_t startFrame_ = 0; // of the file; negative before its start
    std::int64_t pieceFrames_ = 0;
    std::int64_t totalFrames_ = 0;

    mutable std::mutex lock_;
    mutable std::condition_variable grown_;
    std::vector<std::int16_t> output_; // interleaved, under lock_
    bool done_ = false;                // under lock_
    std::atomic<bool> stopRequested_{false};
    std::thread worker_;
};

} // namespace fbz::sound
