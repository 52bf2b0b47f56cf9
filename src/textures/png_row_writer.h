// A PNG file written row by row, for pictures that are decoded a few rows at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvox {

class PngRowWriter {
  public:
    PngRowWriter(std::uint32_t width, std::uint32_t height);
    ~PngRowWriter();
    PngRowWriter(const PngRowWriter&) = delete;
    PngRowWriter& operator=(const PngRowWriter&) = delete;

    bool Start(std::string& why);
    // The next row from the top: width RGBA pixels.
    bool Row(const std::uint8_t* rgba, std::string& why);
    // After the last row: the file's bytes.
    bool Finish(std::vector<std::uint8_t>& png, std::string& why);

    struct State;

  private:
    State* state_;  // owned
    std::uint32_t width_;
    std::uint32_t height_;
};

}  // namespace tarvox
