// Helpers of the frame-source and animation tests: the log in a scratch file, files of
// bytes, small DDS pictures, and textures of the real device.
#pragma once
#include "core/globals.h"
#include "platform/d3d8/d3d8.h"
#include "../../support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace videotest {

using Bytes = std::vector<std::uint8_t>;

// Sends WriteLog into a file of its own for the lifetime of the object.
class LogCapture {
public:
    LogCapture() : path_(dir_ / "dump.log")
    {
        std::memcpy(saved_, Glb::LogFileName, sizeof saved_);
        std::snprintf(Glb::LogFileName, sizeof Glb::LogFileName, "%s", path_.c_str());
    }
    ~LogCapture() { std::memcpy(Glb::LogFileName, saved_, sizeof saved_); }
    // The log's lines end in "\r\n" on disk; here in "\n", as they were written.
    std::string Text() const
    {
        std::string text = PathExists(path_) ? ReadWholeFile(path_) : std::string();
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
        return out;
    }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    TempDir dir_;
    std::string path_;
    char saved_[256];
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
int RunCommand(const std::string& command);

// An uncompressed 32-bit DDS picture (A8R8G8B8, top row first) of 4 + 124 + 4 w h bytes.
Bytes Dds(int w, int h, const std::vector<std::uint32_t>& argb);

// A texture of the real device; null (with a failure) when there is none.
IDirect3DTexture8* NewTexture(UINT w, UINT h, D3DFORMAT format);
// The A8R8G8B8 words of level 0, top row first.
std::vector<std::uint32_t> Pixels(IDirect3DTexture8* texture);
void Fill(IDirect3DTexture8* texture, std::uint32_t value);

}  // namespace videotest
