// How the binary writer lays out a file: its time stamp and array compression.
#pragma once

namespace tarvox::fbx {

// A calendar time (UTC). All zero means "now" at the time of writing.
struct FbxDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

struct FbxWriteOptions {
    FbxDateTime creationTime;  // injectable so that equal scenes give equal bytes
    int compressionLevel = 1;  // 0 stores arrays uncompressed
    int threads = 0;           // array compression threads; 0 = every lane of the shared pool
    // Lanes of the shared pool left idle meanwhile also compress arrays; the bytes stay those of
    // `threads` threads.
    bool idleLanesHelp = false;
};

}  // namespace tarvox::fbx
