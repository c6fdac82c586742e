#pragma once

namespace fbz::sound
{

// Result of every sound-system call. 0 and 23 keep their meaning for callers (success and
// "file not found", which the game treats as silent); the other numbers are this library's own.
enum Result : int {
    kResultOk = 0,
    kResultBadParameter = 1,
    kResultInvalidHandle = 2,
    kResultUninitialized = 3,
    kResultInitialized = 4,
    kResultOutputInit = 5,
    kResultOutput = 6,
    kResultChannelAlloc = 7,
    kResultFileBad = 8,
    kResultFormat = 9,
    kResultMemory = 10,
    kResultFileRead = 11,
    kResultNoDriver = 12,
    kResultFileNotFound = 23,
};

// The text for a result code; never null (unknown codes get a text of their own).
const char* errorString(int result);

} // namespace fbz::sound
